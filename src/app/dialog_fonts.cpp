// Bold group boxes for the option dialogs.
#include "app/dialog_fonts.h"

#include <QGroupBox>

namespace morsello {

// Qt hands a group box's font down to its child widgets, so controls placed in a BoldGroup box
// need PlainFont's result set on them explicitly.
QFont PlainFont(QFont font) {
    font.setWeight(QFont::Normal);
    return font;
}

QGroupBox* BoldGroup(const char* title, int id, const QFont& font, QWidget* parent) {
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    group->setObjectName(QString::number(id));
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    group->setFont(bold);
    return group;
}

}  // namespace morsello
