// The main window's menu bar, built from the menu resource, and its item states.
#pragma once

#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace morsello {

struct MenuStates;

struct MainMenuBar {
    std::map<int, QAction*> items;  // by command id
    std::vector<QMenu*> popups;     // the popups of the bar, in order
    std::vector<QMenu*> submenus;   // the submenus inside them
    QMenu* inputStereo = nullptr;   // "Input &Stereo"
};

MainMenuBar BuildMainMenu(QMenuBar* bar);

// Greys and checks every item, and the "Input &Stereo" submenu, as the states say.
void ApplyMenuStates(const MainMenuBar& menu, const MenuStates& states);

// The command id of an item, 0 for a submenu's own entry.
int CommandOf(const QAction* action);

}  // namespace morsello
