// The MIDI values of the command line: a short message given as bytes, and a response entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morsello {

// A response entry of --midi-response: entry 0 is the NoteResponse word, 1 to 6 expressions.
struct ResponseSetting {
    int32_t entry;
    uint32_t word;
};

// A whole number 0 .. highest, decimal or 0x-hex, with nothing around it.
std::optional<uint32_t> ParseUnsigned(std::string_view text, uint32_t highest);

// "STATUS[,DATA1[,DATA2]]": one to three bytes, each decimal or 0x-hex; missing bytes are 0. On
// failure nullopt with a one-line reason in error.
std::optional<uint32_t> ParseMessageBytes(std::string_view text, std::string& error);

// "K=WORD". An expression entry the response dialog could not leave behind (no source bits, or a
// parameter row outside 1..12) is refused, as is an entry outside 0..6.
std::optional<ResponseSetting> ParseResponseSetting(std::string_view text, std::string& error);

}  // namespace morsello
