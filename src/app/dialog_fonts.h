// The fonts of the option dialogs: bold group-box titles over controls in the plain font.
#pragma once

#include <QFont>

class QGroupBox;
class QWidget;

namespace morsello {

// The font with its weight set to normal, so that a control inside a bold group box stays plain.
QFont PlainFont(QFont font);

// A group box with a bold title and its control id as object name.
QGroupBox* BoldGroup(const char* title, int id, const QFont& font, QWidget* parent);

}  // namespace morsello
