// Menu 100 of the main window: its popups, items, submenus and separators, and the command ids.
#pragma once

#include <span>
#include <string_view>

namespace morsello {

// Escape and the window's close box arrive as this command.
constexpr int kCancelCommand = 2;

constexpr int kMenuLoadSound = 40001;
constexpr int kMenuExit = 40003;
constexpr int kMenuIoOptions = 40004;
constexpr int kMenuAbout = 40006;
constexpr int kMenuTestTone = 40007;
constexpr int kMenuGestureWindow = 40010;
constexpr int kMenuLeftChannel = 40014;
constexpr int kMenuRightChannel = 40015;
constexpr int kMenuNumberedFiles = 40016;
constexpr int kMenuProgramChange = 40017;
constexpr int kMenuMidiResponse = 40018;
constexpr int kMenuRestartLoop = 40030;
constexpr int kMenuSyncGrain = 40031;
constexpr int kMenuOutputStereo = 40032;
constexpr int kMenuSoftStop = 40033;
constexpr int kMenuSoundView = 40040;

// The submenu that is enabled only for a two-channel sound.
inline constexpr std::string_view kInputStereoMenu = "Input &Stereo";

enum class MenuEntryKind { Popup, Item, Separator, Submenu };

// One line of the menu resource. Popups are at depth 0, their entries at depth 1 and a submenu's
// entries at depth 2; an entry belongs to the nearest popup or submenu above it.
struct MenuEntry {
    int depth;
    MenuEntryKind kind;
    int id;                 // command id of an item, 0 otherwise
    std::string_view text;  // '&' marks the mnemonic; "\t" puts the accelerator text on the right
    bool checkable = false; // the item can carry a check mark
    bool greyed = false;    // initial state
    bool checked = false;   // initial state
};

std::span<const MenuEntry> MainMenu();

}  // namespace morsello
