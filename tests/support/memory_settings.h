// A settings store for tests: named words and texts in memory, and a switch that makes it
// impossible to open.
#pragma once

#include <map>
#include <string>

#include "settings/settings_store.h"

namespace morsello::testing {

struct MemorySettings {
    std::map<std::string, uint32_t> words;
    std::map<std::string, std::string> texts;
    bool opens = true;
    int closes = 0;

    // A store whose entries read and write this record; the record must outlive it.
    SettingsStore Store() {
        SettingsStore store;
        store.open = [this] { return opens; };
        store.readWord = [this](std::string_view name) -> std::optional<uint32_t> {
            const auto found = words.find(std::string(name));
            if (found == words.end()) return std::nullopt;
            return found->second;
        };
        store.writeWord = [this](std::string_view name, uint32_t word) { words[std::string(name)] = word; };
        store.readText = [this](std::string_view name) -> std::optional<std::string> {
            const auto found = texts.find(std::string(name));
            if (found == texts.end()) return std::nullopt;
            return found->second;
        };
        store.writeText = [this](std::string_view name, std::string_view text) {
            texts[std::string(name)] = std::string(text);
        };
        store.close = [this] { ++closes; };
        return store;
    }
};

}  // namespace morsello::testing
