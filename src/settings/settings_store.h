// The per-user store of named values the settings are kept in, as the core sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morsello {

// Filled by QSettings in the desktop program and by an in-memory map in tests. A store without
// an open entry is no store: reading leaves the settings as they are and writing saves nothing.
struct SettingsStore {
    // Opens (creating when missing) the program's key; false when it cannot be opened.
    std::function<bool()> open;
    // The 32-bit word stored under a name; nothing when the value is missing, is not a number or
    // does not fit in 32 bits.
    std::function<std::optional<uint32_t>(std::string_view name)> readWord;
    std::function<void(std::string_view name, uint32_t word)> writeWord;
    // Text values (device names); nothing when missing.
    std::function<std::optional<std::string>(std::string_view name)> readText;
    std::function<void(std::string_view name, std::string_view text)> writeText;
    // Writes what was set since open, whole or not at all, and closes the key.
    std::function<void()> close;
};

// The device names a store held at start-up, until the device lists are there to look them up.
struct SavedDeviceNames {
    std::optional<std::string> output;  // empty text: the system's default output
    std::optional<std::string> midi;    // empty text: "None" or no name; the stored position counts
};

}  // namespace morsello
