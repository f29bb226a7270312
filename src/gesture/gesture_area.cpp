// Painting the gesture area and handing its mouse and keys to the core.
#include "gesture/gesture_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

#include "gesture/gesture_dialog.h"
#include "gesture/gesture_mix.h"

namespace morsello {

namespace {

constexpr int kShadeAlpha = 70;     // of the highlight colour at a corner of weight 1
constexpr int32_t kKeyStep = 1;     // pixels per arrow key
constexpr int32_t kShiftKeyStep = 10;

// A one-pixel square edge over r, light on the top and left, dark on the bottom and right
// (swapped for a sunken one); the right and bottom lines lie just inside r.
void DrawEdge(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    const int right = r.x() + r.width() - 1;
    const int bottom = r.y() + r.height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(r.x(), r.y(), right - 1, r.y());
    painter.drawLine(r.x(), r.y(), r.x(), bottom - 1);
    painter.setPen(bottomRight);
    painter.drawLine(r.x(), bottom, right, bottom);
    painter.drawLine(right, r.y(), right, bottom);
}

}  // namespace

GestureArea::GestureArea(GestureDialog& gesture, QWidget* parent) : QWidget(parent), dialog(gesture) {
    const GestureGeometry& g = dialog.area;
    setGeometry(g.left, g.top, g.right - g.left, g.bottom - g.top);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GestureArea::setShading(bool on) {
    if (shading == on) return;
    shading = on;
    update();
}

void GestureArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    if (shading) {
        // Each corner glows by its weight, fading out over the width of the area.
        const std::array<float, kCornerCount> weights = CornerWeights(dialog);
        const std::array<QPointF, kCornerCount> corners = {QPointF(0, 0), QPointF(width(), 0), QPointF(0, height()),
                                                           QPointF(width(), height())};
        for (int k = 0; k < kCornerCount; ++k) {
            QColor glow = colours.color(QPalette::Highlight);
            glow.setAlpha(static_cast<int>(std::lround(kShadeAlpha * weights[k])));
            QColor none = glow;
            none.setAlpha(0);
            QRadialGradient gradient(corners[k], width());
            gradient.setColorAt(0, glow);
            gradient.setColorAt(1, none);
            painter.fillRect(rect().adjusted(1, 1, -1, -1), gradient);
        }
    }
    DrawEdge(painter, rect(), colours.color(QPalette::Dark), colours.color(QPalette::Light));
    const QRect marker(dialog.px - dialog.area.left, dialog.py - dialog.area.top, kMarkerSize, kMarkerSize);
    DrawEdge(painter, marker, colours.color(QPalette::Light), colours.color(QPalette::Dark));
}

QPoint GestureArea::dialogPoint(const QMouseEvent* event) const {
    return event->position().toPoint() + QPoint(dialog.area.left, dialog.area.top);
}

// Qt holds the mouse for the widget a button went down on until the last button is up, which
// is the capture a drag needs.
void GestureArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = dialogPoint(event);
    if (GesturePressed(dialog, p.x(), p.y())) update();
}

void GestureArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = dialogPoint(event);
    if (GestureDragged(dialog, p.x(), p.y())) update();
}

void GestureArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = dialogPoint(event);
    if (GestureReleased(dialog, p.x(), p.y())) update();
}

void GestureArea::keyPressEvent(QKeyEvent* event) {
    const int32_t step = event->modifiers().testFlag(Qt::ShiftModifier) ? kShiftKeyStep : kKeyStep;
    switch (event->key()) {
        case Qt::Key_Left: NudgeMarker(dialog, -step, 0); break;
        case Qt::Key_Right: NudgeMarker(dialog, step, 0); break;
        case Qt::Key_Up: NudgeMarker(dialog, 0, -step); break;
        case Qt::Key_Down: NudgeMarker(dialog, 0, step); break;
        default: QWidget::keyPressEvent(event); return;
    }
    update();
}

}  // namespace morsello
