// Calls through the platform seam, doing nothing where the seam has no entry.
#include "app/platform_seam.h"

namespace morsello {

// Passes each request from the core to the matching entry of the platform seam, after testing that
// the entry is there. Where it is missing, actions do nothing and queries return a neutral value,
// so the core runs with a seam that is only partly filled. A message box that cannot be shown
// answers Ok, whichever buttons were asked for.
Answer ShowMessage(const PlatformSeam& seam, std::string_view title, std::string_view text,
                   MessageButtons buttons) {
    return seam.messageBox ? seam.messageBox(title, text, buttons) : Answer::Ok;
}

// Without an entry the message is dropped, not kept for later.
void PostWindowMessage(const PlatformSeam& seam, int message, intptr_t wParam, intptr_t lParam) {
    if (seam.postMessage) seam.postMessage(message, wParam, lParam);
}

void SetControlText(const PlatformSeam& seam, int controlId, std::string_view text) {
    if (seam.setControlText) seam.setControlText(controlId, text);
}

void SetControlCheck(const PlatformSeam& seam, int controlId, bool checked) {
    if (seam.setControlCheck) seam.setControlCheck(controlId, checked);
}

void SetControlEnabled(const PlatformSeam& seam, int controlId, bool enabled) {
    if (seam.setControlEnabled) seam.setControlEnabled(controlId, enabled);
}

// Without a clock every reading is 0, so the time between two readings is 0 as well.
int64_t MonotonicNanoseconds(const PlatformSeam& seam) {
    return seam.monotonicNanoseconds ? seam.monotonicNanoseconds() : 0;
}

void SetStatusText(const PlatformSeam& seam, int pane, std::string_view text) {
    if (seam.setStatusText) seam.setStatusText(pane, text);
}

void SetSliderPosition(const PlatformSeam& seam, int controlId, int32_t position) {
    if (seam.setSliderPosition) seam.setSliderPosition(controlId, position);
}

void SetListItems(const PlatformSeam& seam, int controlId, const std::vector<std::string>& items) {
    if (seam.setListItems) seam.setListItems(controlId, items);
}

void SetListSelection(const PlatformSeam& seam, int controlId, int index) {
    if (seam.setListSelection) seam.setListSelection(controlId, index);
}

// An empty result does not tell an empty control from a missing entry.
std::string ControlText(const PlatformSeam& seam, int controlId) {
    return seam.controlText ? seam.controlText(controlId) : std::string();
}

void SelectAllText(const PlatformSeam& seam, int controlId) {
    if (seam.selectAllText) seam.selectAllText(controlId);
}

void ReplaceSelectedText(const PlatformSeam& seam, int controlId, std::string_view text) {
    if (seam.replaceSelectedText) seam.replaceSelectedText(controlId, text);
}

// A missing dialog looks like one where no file was chosen, and LoadSoundCommand then loads
// nothing.
std::optional<std::string> ChooseFile(const PlatformSeam& seam, const FileChoice& choice) {
    return seam.chooseFile ? seam.chooseFile(choice) : std::nullopt;
}

// Without an entry every key reads as up.
bool IsKeyDown(const PlatformSeam& seam, Key key) {
    return seam.isKeyDown ? seam.isKeyDown(key) : false;
}

// This may return to its caller: the main window's handler records the result, hides the window
// and returns. Code after the call must therefore cope with an engine already shut down, as
// ExitCommand does by calling it last.
void EndProgram(const PlatformSeam& seam, int result) {
    if (seam.endProgram) seam.endProgram(result);
}

}  // namespace morsello
