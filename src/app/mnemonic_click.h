// Buttons clicked at once by their mnemonic, in the main window and its dialogs.
#pragma once

class QAbstractButton;
class QShortcutEvent;

namespace morsello {

// A control's mnemonic (Alt and its underlined letter) clicks it at once. Qt would show the button
// pressed for 100 ms first and click when that timer fires; while the renderer is behind, the
// timer waits for the next buffer to be rendered, so Alt+S would stop a render later than a
// click on Stop. A mnemonic that several controls share is left to Qt, which moves the focus.
// Returns whether the shortcut was taken; called from an event filter on the button.
bool ClickForMnemonic(QAbstractButton& button, const QShortcutEvent& shortcut);

}  // namespace morsello
