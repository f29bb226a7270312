// The main window's menu, entry by entry in the order it shows them.
#include "resources/menu_resource.h"

#include <array>

namespace morsello {

namespace {

using enum MenuEntryKind;

// Describes the menu tree as one flat constant list, which MainMenu hands out. Depth and order
// alone make the nesting: the two channel entries at depth 2 belong to the "Input Stereo" submenu,
// and "Output Stereo", back at depth 1, ends it, so moving a row can change its parent. The flags
// at the end of a row are checkable, greyed and checked in that order: "Use Test Tone" starts
// greyed with its mark set.
constexpr std::array kMainMenu = {
    MenuEntry{0, Popup, 0, "F&ile"},
    MenuEntry{1, Item, kMenuLoadSound, "Load &Wav Soundfile..."},
    MenuEntry{1, Separator, 0, ""},
    MenuEntry{1, Item, kMenuExit, "E&xit\tEsc"},
    MenuEntry{0, Popup, 0, "Co&mmand"},
    MenuEntry{1, Item, kMenuGestureWindow, "Open &Gesture Window"},
    MenuEntry{1, Separator, 0, ""},
    MenuEntry{1, Item, kMenuTestTone, "Use &Test Tone", true, true, true},
    MenuEntry{1, Submenu, 0, kInputStereoMenu},
    MenuEntry{2, Item, kMenuLeftChannel, "&Left Channel", true},
    MenuEntry{2, Item, kMenuRightChannel, "&Right Channel", true},
    MenuEntry{1, Item, kMenuOutputStereo, "Output &Stereo", true},
    MenuEntry{1, Item, kMenuNumberedFiles, "Use &Numbered Out Files", true},
    MenuEntry{1, Submenu, 0, "G&rain Generation Options"},
    MenuEntry{2, Item, kMenuSyncGrain, "S&ync Grain To Loop Start", true},
    MenuEntry{2, Item, kMenuRestartLoop, "&Restart Loop On Play", true},
    MenuEntry{2, Item, kMenuSoftStop, "&Soft Stop Play", true},
    MenuEntry{1, Separator, 0, ""},
    MenuEntry{1, Item, kMenuProgramChange, "Use MIDI Program &Change", true},
    MenuEntry{1, Item, kMenuMidiResponse, "Configure &MIDI Response..."},
    MenuEntry{1, Item, kMenuIoOptions, "I/O &Options..."},
    MenuEntry{0, Popup, 0, "&View"},
    MenuEntry{1, Item, kMenuSoundView, "&Sound View", true, false, true},
    MenuEntry{0, Popup, 0, "He&lp"},
    MenuEntry{1, Item, kMenuAbout, "&About"},
};

}  // namespace

// The span refers to a constant of static lifetime, so a caller may keep it.
std::span<const MenuEntry> MainMenu() { return kMainMenu; }

}  // namespace morsello
