// The settings store over QSettings: ~/.config/Tonesmiths/Morsello.conf on Linux.
#pragma once

#include "settings/settings_store.h"

namespace morsello {

// The store of the application's organisation and name (QCoreApplication's), in QSettings' native
// form. Words are kept as decimal 32-bit integers.
SettingsStore MakeQtSettingsStore();

}  // namespace morsello
