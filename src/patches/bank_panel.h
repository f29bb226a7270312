// The bank panel's handler: every event of the main window's switches and bank controls.
#pragma once

#include "app/instrument.h"
#include "patches/bank_controls.h"

namespace morsello {

// What happened to a control.
enum class ControlNotification {
    Clicked,    // a button or radio was clicked (also a MIDI program change's click)
    FocusLost,  // the bank-name edit lost the keyboard focus
    Other,      // anything else, e.g. the bank-name edit's text was typed into
};

// Texts numbered up to this one (the patch texts) stay in the message pane until another text
// replaces them; the bank texts above it go at the next action without a text of its own.
constexpr int kLastLastingStatusText = 1528;

// The status step that ends each action: the text goes into the message pane and the value panes
// are emptied; an action without a text of its own (id 0) empties the pane only of a bank text.
void ShowStatusMessage(Instrument& instrument, const StatusMessage& status);

// Carries out the event of control controlId: Play and Record, the bank-name edit, Load, Save,
// Close, Clear Patch, the bank radios, the Default Patch and the slot radios (Shift-click stores,
// a plain click recalls). The outcome's text goes into the message pane.
void OnPatchControl(Instrument& instrument, int controlId, ControlNotification notification);

}  // namespace morsello
