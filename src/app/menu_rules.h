// Which menu items are greyed and checked, worked out afresh each time the menu opens.
#pragma once

#include <vector>

namespace morsello {

struct Instrument;

struct MenuItemState {
    int id;
    bool enabled;
    bool checked;
};

struct MenuStates {
    std::vector<MenuItemState> items;  // every item of the menu, in menu order
    bool inputStereoEnabled = false;   // the "Input &Stereo" submenu
};

// Playing means the sound output device is open, recording that a recording file is open.
MenuStates CurrentMenuStates(const Instrument& instrument);

// Whether the states enable the item; an id not in the menu is not enabled.
bool ItemEnabled(const MenuStates& states, int id);

}  // namespace morsello
