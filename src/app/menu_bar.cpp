// Building the menu bar from its resource and showing the enabling and checking rules.
#include "app/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/menu_rules.h"
#include "app/qt_text.h"
#include "resources/menu_resource.h"

namespace morsello {

namespace {

// Turns the menu resource's flat list of entries into Qt menus, and later puts computed states
// onto them. Each item's action carries its command id as a property and is also filed under that
// id, so a state finds its action and an action gives back its command.
constexpr const char* kCommandProperty = "commandId";

}  // namespace

MainMenuBar BuildMainMenu(QMenuBar* bar) {
    MainMenuBar menu;
    QMenu* popup = nullptr;
    QMenu* submenu = nullptr;
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.kind == MenuEntryKind::Popup) {
            popup = bar->addMenu(ToQString(entry.text));
            menu.popups.push_back(popup);
            continue;
        }
        // Entries at depth 2 go into the submenu opened last, all others into the current popup.
        // The list must therefore name a popup, or a submenu, before the entries that belong in
        // it; otherwise owner is null.
        QMenu* owner = entry.depth == 2 ? submenu : popup;
        switch (entry.kind) {
            case MenuEntryKind::Separator: owner->addSeparator(); break;
            case MenuEntryKind::Submenu:
                submenu = owner->addMenu(ToQString(entry.text));
                menu.submenus.push_back(submenu);
                if (entry.text == kInputStereoMenu) menu.inputStereo = submenu;
                break;
            case MenuEntryKind::Item: {
                // The text after a tab is shown as the item's accelerator.
                QAction* action = owner->addAction(ToQString(entry.text));
                action->setProperty(kCommandProperty, entry.id);
                action->setCheckable(entry.checkable);
                action->setChecked(entry.checked);
                action->setEnabled(!entry.greyed);
                menu.items[entry.id] = action;
                break;
            }
            case MenuEntryKind::Popup: break;
        }
    }
    return menu;
}

void ApplyMenuStates(const MainMenuBar& menu, const MenuStates& states) {
    for (const MenuItemState& state : states.items) {
        const auto item = menu.items.find(state.id);
        // A state whose id has no item in this menu is passed over.
        if (item == menu.items.end()) continue;
        item->second->setEnabled(state.enabled);
        if (item->second->isCheckable()) item->second->setChecked(state.checked);
    }
    // A submenu is greyed through the action that stands for it in its parent menu.
    if (menu.inputStereo) menu.inputStereo->menuAction()->setEnabled(states.inputStereoEnabled);
}

// A null action or one without the property gives 0, since an invalid QVariant converts to 0.
int CommandOf(const QAction* action) { return action ? action->property(kCommandProperty).toInt() : 0; }

}  // namespace morsello
