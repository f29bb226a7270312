// The edit box and its two arrow buttons.
#include "settings/up_down_edit.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morsello {

namespace {

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    return button;
}

}  // namespace

UpDownEdit::UpDownEdit(int editId, int upDownId, QWidget* parent)
    : QWidget(parent), box(new QLineEdit(this)), up(ArrowButton(Qt::UpArrow, this)), down(ArrowButton(Qt::DownArrow, this)) {
    box->setObjectName(QString::number(editId));
    setObjectName(QString::number(upDownId));
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(box);
    row->addLayout(arrows);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    box->installEventFilter(this);
}

void UpDownEdit::setRange(int minimum, int maximum) {
    low = minimum;
    high = maximum;
}

// Steps from the number in the box (the range's end when it holds none) and writes the new
// position there as an unsigned number.
void UpDownEdit::step(int delta) {
    bool ok = false;
    const int shown = box->text().trimmed().toInt(&ok);
    const int from = ok ? std::clamp(shown, low, high) : (delta > 0 ? low : high);
    const int position = std::clamp(from + delta, low, high);
    if (ok && position == shown) return;
    box->setText(QString::number(position));
    if (onStep) onStep(position);
}

bool UpDownEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    } else if (watched == box && event->type() == QEvent::FocusOut) {
        // A menu or a message box takes the focus only for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && onFocusLost)
            onFocusLost(box->text());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace morsello
