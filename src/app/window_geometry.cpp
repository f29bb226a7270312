// The layout choice and the status bar's part edges.
#include "app/window_geometry.h"

#include <cmath>

namespace morsello {

// Decides from plain pixel and dpi numbers, without touching a widget, which layout a screen gets
// and where the status parts end.
LayoutChoice ChooseLayout(int screenWidth, int dotsPerInchX) {
    LayoutChoice choice;
    if (screenWidth <= 700) choice.layout = WindowLayout::Compact;
    if (dotsPerInchX > 100) choice.layout = WindowLayout::Compact;
    choice.largeFontsWarning = dotsPerInchX >= 130;
    return choice;
}

std::array<int, kStatusPartCount> StatusPartEdges(int clientWidth, double unitWidth, int lastPartExtra) {
    const int w = clientWidth - lastPartExtra;
    const auto px = [unitWidth](int units) { return static_cast<int>(std::lround(units * unitWidth)); };
    // The test uses clientWidth, not w, so a growing last part never switches sets. With 800,
    // unitWidth 2 and 40 extra, w is 760 and the edges are 10, 194, 492, 744 and the end marker.
    if (clientWidth >= 640) return {px(5), w - px(283), w - px(134), w - px(8), kStatusRightEnd};
    return {px(4), w - px(258), w - px(128), w - px(6), kStatusRightEnd};
}

}  // namespace morsello
