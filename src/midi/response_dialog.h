// The logic of the "Configure MIDI Response Options" dialog: handlers addressed by control id
// that edit the MIDI settings at once, so incoming MIDI already follows the changes.
//
// The widgets are the desktop's: it builds them from the ids and texts below, with the two group
// boxes in the bold font, the up-down boxes (kFirstFromUpDown + r, kFirstToUpDown + r) attached to
// their edit boxes with the range 0 to kMaxPercent, and the trackbar (no tick marks) with the
// range 0 to kMaxBendRange. The handlers talk to the widgets only through the seam they are given,
// addressing the dialog's own controls: setControlCheck, setControlEnabled, setControlText and
// controlText (edit boxes and the bend-range text), setSliderPosition (the trackbar),
// setListItems and setListSelection (the drop-down lists).
//
// Life of the dialog: OpenResponseDialog when it opens (takes the snapshot), then every
// notification to OnResponseControl or OnBendRangeScroll until one of them returns true (OK or
// Cancel; Escape and the close box are Cancel). OK compacts the expression table and keeps the
// changes; Cancel puts back the settings exactly as the dialog found them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/platform_seam.h"
#include "midi/midi_state.h"
#include "params/slider_logic.h"

namespace morsello {

constexpr std::string_view kResponseDialogTitle = "Configure MIDI Response Options";

constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
constexpr int kNoteToPitchBox = 3001;
constexpr int kStopAtNewNoteRadio = 3002;
constexpr int kStopAtNoteOffRadio = 3003;
constexpr int kResetOnTiedNoteBox = 3004;
constexpr int kResetOnNewNoteBox = 3044;
constexpr int kNoteResponseGroup = 3020;
constexpr int kExpressionGroup = 3021;
constexpr int kBendRangeTrackbar = 1083;
constexpr int kBendRangeText = 1084;  // centred text: "%d notes", or "None" for 0
// Row r (1 to 6) edits expression entry r.
constexpr int kFirstSourceList = 3300;
constexpr int kFirstParamList = 3400;
constexpr int kFirstFromEdit = 3500;
constexpr int kFirstToEdit = 3600;
constexpr int kFirstFromUpDown = 3700;
constexpr int kFirstToUpDown = 3800;
constexpr int kExpressionRows = kResponseEntries - 1;
constexpr int32_t kMaxPercent = 100;

struct DialogText {
    int id;  // 0 for a label without an id
    std::string_view text;
};

// The texts of the dialog, in reading order: group boxes, check boxes, radio buttons, labels,
// column labels and buttons.
constexpr std::array<DialogText, 17> kResponseDialogTexts = {{
    {kNoteResponseGroup, "Note Response"},
    {kNoteToPitchBox, "Note value --> Pitch"},
    {0, "Stop playing at:"},
    {kStopAtNewNoteRadio, "New Note on"},
    {kStopAtNoteOffRadio, "(Untied) Note off"},
    {0, "Reset sound loop on:"},
    {kResetOnNewNoteBox, "New note"},
    {kResetOnTiedNoteBox, "Tied note"},
    {0, "Max Pitchbend (+/- semitones)"},
    {kExpressionGroup, "Expression Response"},
    {0, "MIDI data      -->"},
    {0, "Grain param:"},
    {0, "From:"},
    {0, "To (in %):"},
    {kOkButton, "OK"},
    {kCancelButton, "Cancel"},
    {kBendRangeText, ""},
}};

enum class ResponseNotification {
    Clicked,        // a button, check box or radio button was clicked
    SelectionMade,  // a drop-down list's selection was made (selected: its index)
    FocusLost,      // an edit box lost the keyboard focus
};

struct ResponseDialog {
    MidiSettings snapshot;  // the settings as the dialog found them
};

// Takes the snapshot and shows the settings: the note options (note to pitch forces the stop at
// the note off and greys both radios; without reset on a new note there is no reset on a tied
// note), the bend range, and each row's source, parameter, From and To.
void OpenResponseDialog(ResponseDialog& dialog, MidiSettings& settings, const PlatformSeam& controls);

// A notification from control controlId. Returns true when the dialog is to close: after OK, which
// rebuilds the NoteResponse word and keeps only complete rows (a source, a parameter, From other
// than To) moved down without gaps, and after Cancel, which restores the snapshot.
bool OnResponseControl(ResponseDialog& dialog, MidiSettings& settings, const PlatformSeam& controls, int controlId,
                       ResponseNotification notification, int selected = -1);

// The trackbar moved: steps, pages and dragging set the bend range to its position and show it;
// other codes change nothing.
void OnBendRangeScroll(MidiSettings& settings, const PlatformSeam& controls, ScrollCode code, int32_t position);

// "%d notes" for the bend range, "None" for 0.
std::string BendRangeText(int32_t range);

}  // namespace morsello
