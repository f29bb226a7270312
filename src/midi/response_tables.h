// The constant tables of the MIDI response: its sources, the parameters it can drive and the
// pitch value of every key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "params/slider_table.h"

namespace morsello {

struct ResponseSource {
    std::string_view name;
    uint32_t bits;  // source bits of an expression entry
};

struct ResponseParam {
    std::string_view name;
    std::optional<ParamId> param;  // none for row 0
};

constexpr int kResponseSourceRows = 7;
constexpr int kResponseParamRows = 13;

// The MIDI data choices of an expression entry; the row is kept in bits 28 to 31.
extern const std::array<ResponseSource, kResponseSourceRows> ResponseSources;
// The grain parameters an expression entry can drive; the row is kept in bits 16 to 19.
extern const std::array<ResponseParam, kResponseParamRows> ResponseParams;

constexpr int kMidiKeys = 128;

// The value of the pitch parameter for each key: key 60 plays the sound at its own pitch (6144),
// each octave doubles the playback ratio, keys 120 to 127 are held at the maximum.
extern const std::array<int16_t, kMidiKeys> MIDInotePitch;

// The pitch value of a key, the key clamped into 0 to 127 first: this covers notes beyond the
// keyboard's ends and a bend with no note held.
int32_t NotePitch(int32_t key);

}  // namespace morsello
