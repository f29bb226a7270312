// Clicking a button for its mnemonic without Qt's pressed look.
#include "app/mnemonic_click.h"

#include <QAbstractButton>
#include <QShortcutEvent>

namespace morsello {

bool ClickForMnemonic(QAbstractButton& button, const QShortcutEvent& shortcut) {
    if (shortcut.isAmbiguous()) return false;
    if (button.isCheckable() && (button.focusPolicy() & Qt::ClickFocus)) button.setFocus(Qt::ShortcutFocusReason);
    button.click();
    return true;
}

}  // namespace morsello
