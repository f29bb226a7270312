// The response dialog's handlers: every change goes into the MIDI settings at once.
#include "midi/response_dialog.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "midi/response_tables.h"

namespace morsello {

namespace {

constexpr uint32_t kFromBits = 0x7F00;
constexpr uint32_t kToBits = 0x7F;
constexpr uint32_t kParamRowBits = 0xF0000;

// Which row, 1 to 6, a control of the kind starting at first belongs to; 0 for none.
int RowOf(int controlId, int first) {
    const int row = controlId - first;
    return row >= 1 && row <= kExpressionRows ? row : 0;
}

uint32_t FromOf(uint32_t entry) { return (entry >> 8) & 0x7F; }
uint32_t ToOf(uint32_t entry) { return entry & kToBits; }

// An edit box's text as an unsigned number limited to 0 .. kMaxPercent; text that is not a
// number reads as 0.
int32_t PercentOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return 0;
    int32_t number = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        number = std::min(number * 10 + (text[i] - '0'), kMaxPercent + 1);
    }
    return std::min(number, kMaxPercent);
}

std::vector<std::string> SourceNames() {
    std::vector<std::string> names;
    for (const ResponseSource& source : ResponseSources) names.emplace_back(source.name);
    return names;
}

std::vector<std::string> ParamNames() {
    std::vector<std::string> names;
    for (const ResponseParam& param : ResponseParams) names.emplace_back(param.name);
    return names;
}

// The list entry for a row number kept in an entry; a number beyond the list selects nothing.
int ListIndex(uint32_t row, int rows) { return row < static_cast<uint32_t>(rows) ? static_cast<int>(row) : -1; }

void ShowBendRange(const MidiSettings& settings, const PlatformSeam& controls) {
    SetControlText(controls, kBendRangeText, BendRangeText(settings.bendRange));
}

// The radios follow note to pitch: with it the stop is at the note off and cannot be chosen.
void ShowStopMode(const MidiSettings& settings, const PlatformSeam& controls) {
    SetControlCheck(controls, kStopAtNewNoteRadio, settings.stopMode == kStopAtNewNote);
    SetControlCheck(controls, kStopAtNoteOffRadio, settings.stopMode != kStopAtNewNote);
    SetControlEnabled(controls, kStopAtNewNoteRadio, !settings.noteToPitch);
    SetControlEnabled(controls, kStopAtNoteOffRadio, !settings.noteToPitch);
}

// The check box mirrors note to pitch, so a click has just turned it to the other state.
void NoteToPitchClicked(MidiSettings& settings, const PlatformSeam& controls) {
    const bool checked = !settings.noteToPitch;
    settings.noteToPitch = checked ? kNoteToPitch : 0;
    settings.stopMode = checked ? kStopAtNoteOff : kStopAtNewNote;
    ShowStopMode(settings, controls);
}

// A reset on a tied note is only possible together with a reset on a new note.
void ResetOnNewNoteClicked(MidiSettings& settings, const PlatformSeam& controls) {
    settings.resetOnNewNote = settings.resetOnNewNote ? 0 : kResetOnNewNote;
    settings.resetOnTiedNote = 0;
    SetControlCheck(controls, kResetOnTiedNoteBox, false);
    SetControlEnabled(controls, kResetOnTiedNoteBox, settings.resetOnNewNote != 0);
}

// Keeps the complete entries 1 to 6 in their order in the lowest slots; the rest become 0.
void CompactExpressions(MidiResponse& response) {
    MidiResponse kept{};
    kept[0] = response[0];
    int next = kFirstExpression;
    for (int i = kFirstExpression; i < kResponseEntries; ++i) {
        const uint32_t entry = response[i];
        const bool complete = (entry & 0xFF000000u) != 0 && (entry & kParamRowBits) != 0 && FromOf(entry) != ToOf(entry);
        if (complete) kept[next++] = entry;
    }
    response = kept;
}

void SourceSelected(MidiSettings& settings, int row, int selected) {
    if (selected < 0 || selected >= kResponseSourceRows) return;
    uint32_t& entry = settings.response[row];
    // Bits 24 to 31 take the new source bits and the row; From, To and the parameter stay.
    entry = ResponseSources[selected].bits + (entry & 0xFFFFFF) + static_cast<uint32_t>(selected) * 0x10000000u;
}

void ParamSelected(MidiSettings& settings, int row, int selected) {
    if (selected < 0 || selected >= kResponseParamRows) return;
    uint32_t& entry = settings.response[row];
    entry = (entry & 0xFF00FFFF) + (static_cast<uint32_t>(selected) & 15) * 0x10000;
}

// Limits the typed number, shows it and stores it as From or To.
void PercentLeft(MidiSettings& settings, const PlatformSeam& controls, int controlId, int row, bool from) {
    const int32_t percent = PercentOf(ControlText(controls, controlId));
    SetControlText(controls, controlId, std::to_string(percent));
    uint32_t& entry = settings.response[row];
    const auto value = static_cast<uint32_t>(percent);
    entry = from ? (entry & ~kFromBits) | (value << 8) : (entry & ~kToBits) | value;
}

bool Clicked(ResponseDialog& dialog, MidiSettings& settings, const PlatformSeam& controls, int controlId) {
    switch (controlId) {
    case kNoteToPitchBox: NoteToPitchClicked(settings, controls); return false;
    // A click checks the radio it is on.
    case kStopAtNewNoteRadio: settings.stopMode = kStopAtNewNote; return false;
    case kStopAtNoteOffRadio: settings.stopMode = kStopAtNoteOff; return false;
    case kResetOnTiedNoteBox: settings.resetOnTiedNote = settings.resetOnTiedNote ? 0 : kResetOnTiedNote; return false;
    case kResetOnNewNoteBox: ResetOnNewNoteClicked(settings, controls); return false;
    case kOkButton:
        settings.response[0] = EncodeNoteResponse(settings);
        CompactExpressions(settings.response);
        return true;
    case kCancelButton:
        settings = dialog.snapshot;
        settings.bendRange = static_cast<int32_t>((settings.response[0] >> 8) & 31);
        return true;
    default: return false;
    }
}

}  // namespace

std::string BendRangeText(int32_t range) { return range == 0 ? "None" : std::to_string(range) + " notes"; }

void OpenResponseDialog(ResponseDialog& dialog, MidiSettings& settings, const PlatformSeam& controls) {
    dialog.snapshot = settings;

    // Note options.
    if (settings.noteToPitch) settings.stopMode = kStopAtNoteOff;
    SetControlCheck(controls, kNoteToPitchBox, settings.noteToPitch != 0);
    ShowStopMode(settings, controls);
    SetControlCheck(controls, kResetOnNewNoteBox, settings.resetOnNewNote != 0);
    if (!settings.resetOnNewNote) settings.resetOnTiedNote = 0;
    SetControlCheck(controls, kResetOnTiedNoteBox, settings.resetOnTiedNote != 0);
    SetControlEnabled(controls, kResetOnTiedNoteBox, settings.resetOnNewNote != 0);
    SetSliderPosition(controls, kBendRangeTrackbar, settings.bendRange);
    ShowBendRange(settings, controls);

    // Expression rows.
    const std::vector<std::string> sources = SourceNames();
    const std::vector<std::string> params = ParamNames();
    for (int r = 1; r <= kExpressionRows; ++r) {
        const uint32_t entry = settings.response[r];
        SetListItems(controls, kFirstSourceList + r, sources);
        SetListItems(controls, kFirstParamList + r, params);
        SetListSelection(controls, kFirstSourceList + r, ListIndex((entry >> 28) & 15, kResponseSourceRows));
        SetListSelection(controls, kFirstParamList + r, ListIndex((entry >> 16) & 15, kResponseParamRows));
        SetControlText(controls, kFirstFromEdit + r, std::to_string(FromOf(entry)));
        SetControlText(controls, kFirstToEdit + r, std::to_string(ToOf(entry)));
    }
}

bool OnResponseControl(ResponseDialog& dialog, MidiSettings& settings, const PlatformSeam& controls, int controlId,
                       ResponseNotification notification, int selected) {
    switch (notification) {
    case ResponseNotification::Clicked: return Clicked(dialog, settings, controls, controlId);
    case ResponseNotification::SelectionMade:
        if (const int row = RowOf(controlId, kFirstSourceList)) SourceSelected(settings, row, selected);
        if (const int row = RowOf(controlId, kFirstParamList)) ParamSelected(settings, row, selected);
        return false;
    case ResponseNotification::FocusLost:
        if (const int row = RowOf(controlId, kFirstFromEdit)) PercentLeft(settings, controls, controlId, row, true);
        if (const int row = RowOf(controlId, kFirstToEdit)) PercentLeft(settings, controls, controlId, row, false);
        return false;
    }
    return false;
}

void OnBendRangeScroll(MidiSettings& settings, const PlatformSeam& controls, ScrollCode code, int32_t position) {
    switch (code) {
    case ScrollCode::LineUp:
    case ScrollCode::LineDown:
    case ScrollCode::PageUp:
    case ScrollCode::PageDown:
    case ScrollCode::ThumbTrack:
        settings.bendRange = position;
        ShowBendRange(settings, controls);
        return;
    default: return;  // the thumb's final position, top, bottom and the end of tracking
    }
}

}  // namespace morsello
