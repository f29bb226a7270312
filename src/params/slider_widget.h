// A vertical slider on top of Qt's scroll bar that reports every gesture as a scroll code.
#pragma once

#include <QScrollBar>

#include <cstdint>
#include <functional>
#include <optional>

#include "params/slider_logic.h"

namespace morsello {

// The scroll code a Qt slider or scroll bar action stands for; none for the actions that have none.
std::optional<ScrollCode> ScrollCodeOfAction(int action);

// The scroll range runs from the row's min to max + 3 with a page of 5, so the thumb can show
// positions min .. max - 1 only; the bar holds exactly those. The bar never moves on its own:
// each gesture goes to the scroll handler with the position before it, and only a position the
// handler writes back (showPosition) moves the thumb. A click gives the bar the keyboard focus, so
// the arrow keys step it; a wheel notch moves it by 1/128 of its span, with Ctrl by one.
class SliderWidget : public QScrollBar {
public:
    // position: the slider's position before the step; thumb: where the thumb was dragged to.
    using ScrollHandler = std::function<void(ScrollCode code, int32_t position, int16_t thumb)>;

    SliderWidget(int controlId, const SliderGeometry& geometry, QWidget* parent);

    int controlId() const { return id; }
    const SliderGeometry& geometry() const { return scroll; }
    int32_t position() const { return value(); }

    void setScrollHandler(ScrollHandler handler) { onScroll = std::move(handler); }

    // Writes a position back; it is drawn at the nearest point the thumb can reach.
    void showPosition(int32_t position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void onAction(int action);
    void report(ScrollCode code, int32_t position, int16_t thumb);

    int id;
    SliderGeometry scroll;
    ScrollHandler onScroll;
    bool gesture = false;  // a mouse button went down on the bar and is not released yet
    int wheelRemainder = 0;  // eighths of a degree not yet turned into a step
    int32_t wheelStep;       // positions per notch: 1/128 of the span, at least one
};

}  // namespace morsello
