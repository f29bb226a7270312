// The slider widget: Qt's scroll-bar actions turned into scroll codes, and the end of a gesture.
#include "params/slider_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace morsello {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
constexpr int32_t kNotchesPerSpan = 128;

// The keys that step a focused bar; their release ends the gesture as a mouse release does.
bool IsStepKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

std::optional<ScrollCode> ScrollCodeOfAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
        case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
        case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
        case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
        case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
        case QAbstractSlider::SliderToMinimum: return ScrollCode::Top;
        case QAbstractSlider::SliderToMaximum: return ScrollCode::Bottom;
        default: return std::nullopt;
    }
}

SliderWidget::SliderWidget(int controlId, const SliderGeometry& geometry, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent),
      id(controlId),
      scroll(geometry),
      wheelStep(std::max<int32_t>(1, (geometry.maximum - 3 - geometry.minimum) / kNotchesPerSpan)) {
    setRange(geometry.minimum, geometry.maximum - geometry.page + 1);
    setPageStep(geometry.page);
    setSingleStep(1);
    setValue(geometry.position);
    // The context menu's "Scroll here" would move the thumb without a scroll code.
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { onAction(action); });
}

void SliderWidget::showPosition(int32_t position) { setValue(position); }

void SliderWidget::onAction(int action) {
    // Qt has moved its slider position for the action but not yet its value: the value is the
    // position before the step. Put the slider back; the handler decides where it goes.
    const int32_t before = value();
    const int thumb = sliderPosition();
    setSliderPosition(before);
    if (const std::optional<ScrollCode> code = ScrollCodeOfAction(action)) report(*code, before, static_cast<int16_t>(thumb));
}

void SliderWidget::report(ScrollCode code, int32_t position, int16_t thumb) {
    if (onScroll) onScroll(code, position, thumb);
}

void SliderWidget::mousePressEvent(QMouseEvent* event) {
    QScrollBar::mousePressEvent(event);
    gesture = gesture || event->isAccepted();
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool dragged = isSliderDown();
    const int thumb = sliderPosition();
    QScrollBar::mouseReleaseEvent(event);
    if (!gesture || event->buttons() != Qt::NoButton) return;
    gesture = false;
    if (dragged) report(ScrollCode::ThumbPosition, value(), static_cast<int16_t>(thumb));
    report(ScrollCode::EndScroll, value(), 0);
}

void SliderWidget::wheelEvent(QWheelEvent* event) {
    // Up moves toward the top. With Ctrl a notch is one line; else the thumb is tracked to
    // wheelStep positions further, kept within the row's own range (the bottom reaches the row's
    // min, as a line step there does, but never the page's three extra positions). Some desktops turn the wheel
    // with Shift held into a sideways one: that is the same wheel here.
    const QPoint delta = event->angleDelta();
    wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
    const bool fine = event->modifiers().testFlag(Qt::ControlModifier);
    bool stepped = false;
    while (wheelRemainder >= kWheelNotch || wheelRemainder <= -kWheelNotch) {
        const bool up = wheelRemainder > 0;
        wheelRemainder += up ? -kWheelNotch : kWheelNotch;
        if (fine) {
            report(up ? ScrollCode::LineUp : ScrollCode::LineDown, value(), 0);
        } else {
            const int32_t thumb = std::clamp(value() + (up ? -wheelStep : wheelStep), scroll.minimum, scroll.maximum - 3);
            report(ScrollCode::ThumbTrack, value(), static_cast<int16_t>(thumb));
        }
        stepped = true;
    }
    if (stepped) report(ScrollCode::EndScroll, value(), 0);
    event->accept();
}

void SliderWidget::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    if (IsStepKey(event->key()) && !event->isAutoRepeat()) report(ScrollCode::EndScroll, value(), 0);
}

}  // namespace morsello
