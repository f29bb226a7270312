// The layout choice and the status bar's part edges.
#include "app/window_geometry.h"

namespace morsello {

LayoutChoice ChooseLayout(int screenWidth, int dotsPerInchX) {
    LayoutChoice choice;
    if (screenWidth <= 700) choice.layout = WindowLayout::Compact;
    if (dotsPerInchX > 100) choice.layout = WindowLayout::Compact;
    choice.largeFontsWarning = dotsPerInchX >= 130;
    return choice;
}

std::array<int, kStatusPartCount> StatusPartEdges(int clientWidth) {
    const int w = clientWidth;
    if (w >= 640) return {5, w - 283, w - 134, w - 8, kStatusRightEnd};
    return {4, w - 258, w - 128, w - 6, kStatusRightEnd};
}

}  // namespace morsello
