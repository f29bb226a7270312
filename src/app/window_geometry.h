// Which of the two main-window layouts a screen gets, and where the status bar's parts end.
#pragma once

#include <array>
#include <string_view>

namespace morsello {

// The large layout has 20 slot buttons, the compact one 16.
enum class WindowLayout { Large, Compact };

struct LayoutChoice {
    WindowLayout layout = WindowLayout::Large;
    bool largeFontsWarning = false;  // shown before the window opens
};

// The compact layout for a screen 700 pixels wide or less, or above 100 dots per inch; at 130 dots
// per inch or more the user is also warned that the window may not fit.
LayoutChoice ChooseLayout(int screenWidth, int dotsPerInchX);

inline constexpr std::string_view kLargeFontsTitle = "Morsello Warning";
inline constexpr std::string_view kLargeFontsText =
    "You seem to be using large display fonts.\n"
    "Unfortunately Morsello will not fit on the screen unless you:\n"
    " (a) set the screen to display fonts at normal size, or\n"
    " (b) use at least 800 x 600 screen size, and less than 130 dpi font display\n"
    "\n"
    "I'm sorry about this abominable mess and will look at the problem further.";

constexpr int kSlotButtonsLarge = 20;
constexpr int kSlotButtonsCompact = 16;
inline int SlotButtonCount(WindowLayout layout) {
    return layout == WindowLayout::Large ? kSlotButtonsLarge : kSlotButtonsCompact;
}

// Slider heights in dialog units: tall sliders, the short lower "rnd"/"scale" ones, and the short
// upper modulation ones.
struct SliderHeights {
    int tall;
    int lower;
    int upper;
};
inline SliderHeights SliderHeightsOf(WindowLayout layout) {
    return layout == WindowLayout::Large ? SliderHeights{252, 108, 120} : SliderHeights{228, 102, 104};
}

constexpr int kStatusPartCount = 5;
constexpr int kStatusRightEnd = -1;  // the last part reaches the window's right end

// Right edges of the five status parts for a client area clientWidth pixels wide. The distances
// are in dialog units of the window's font, unitWidth pixels each across, so that the readouts
// the parts carry fit at the font the window uses; the choice between the two sets is made by
// pixels. The last part, an empty spacer unless it shows the render load, is lastPartExtra pixels
// wider than that: the parts before it move left.
std::array<int, kStatusPartCount> StatusPartEdges(int clientWidth, double unitWidth, int lastPartExtra = 0);

}  // namespace morsello
