// The one seam between the core and the desktop: message boxes, window messages, controls, keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morsello {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Key { Shift, Q };

// Status bar panes that carry text; pane 0 is an empty spacer.
constexpr int kMessagePane = 1;  // help texts and status messages
constexpr int kValuePane = 2;    // a parameter's own value
constexpr int kFigurePane = 3;   // a figure derived from several parameters
constexpr int kLoadPane = 4;     // the render load and the underruns while playing

struct FileChoice {
    std::string title;
    std::string filter;          // e.g. "Wave files (*.wav)"
    std::string initialDirectory;
    bool save = false;
};

// Filled by the Qt shell, by the headless renderer and by tests. An empty entry does nothing
// (a message box then answers Ok, a file choice is cancelled, no key is down). postMessage may be
// called from the audio and MIDI threads; every other entry only from the main thread.
struct PlatformSeam {
    std::function<Answer(std::string_view title, std::string_view text, MessageButtons buttons)> messageBox;
    std::function<void(int message, intptr_t wParam, intptr_t lParam)> postMessage;
    std::function<void(int controlId, std::string_view text)> setControlText;
    std::function<std::string(int controlId)> controlText;  // a text control's text
    std::function<void(int controlId, bool checked)> setControlCheck;
    std::function<void(int controlId, bool enabled)> setControlEnabled;
    // Gives a text control the keyboard focus and selects all its text.
    std::function<void(int controlId)> selectAllText;
    // Puts text in place of a text control's selected text (nothing selected: inserts it at the cursor).
    std::function<void(int controlId, std::string_view text)> replaceSelectedText;
    std::function<void(int pane, std::string_view text)> setStatusText;
    std::function<void(int controlId, int32_t position)> setSliderPosition;  // a position it can draw
    // A drop-down list's entries, and the entry selected in it (-1: none).
    std::function<void(int controlId, const std::vector<std::string>& items)> setListItems;
    std::function<void(int controlId, int index)> setListSelection;
    std::function<std::optional<std::string>(const FileChoice& choice)> chooseFile;
    std::function<bool(Key key)> isKeyDown;
    std::function<void(int result)> endProgram;  // ends the main window with this result
    std::function<int64_t()> monotonicNanoseconds;  // a steady clock, for the render load
};

Answer ShowMessage(const PlatformSeam& seam, std::string_view title, std::string_view text,
                   MessageButtons buttons = MessageButtons::Ok);
void PostWindowMessage(const PlatformSeam& seam, int message, intptr_t wParam = 0, intptr_t lParam = 0);
void SetControlText(const PlatformSeam& seam, int controlId, std::string_view text);
void SetControlCheck(const PlatformSeam& seam, int controlId, bool checked);
void SetControlEnabled(const PlatformSeam& seam, int controlId, bool enabled);
std::string ControlText(const PlatformSeam& seam, int controlId);
void SelectAllText(const PlatformSeam& seam, int controlId);
void ReplaceSelectedText(const PlatformSeam& seam, int controlId, std::string_view text);
void SetStatusText(const PlatformSeam& seam, int pane, std::string_view text);
void SetSliderPosition(const PlatformSeam& seam, int controlId, int32_t position);
void SetListItems(const PlatformSeam& seam, int controlId, const std::vector<std::string>& items);
void SetListSelection(const PlatformSeam& seam, int controlId, int index);
std::optional<std::string> ChooseFile(const PlatformSeam& seam, const FileChoice& choice);
bool IsKeyDown(const PlatformSeam& seam, Key key);
void EndProgram(const PlatformSeam& seam, int result);
int64_t MonotonicNanoseconds(const PlatformSeam& seam);  // 0 without a clock

}  // namespace morsello
