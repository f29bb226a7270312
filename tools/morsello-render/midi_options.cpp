// Parsing of --midi bytes and --midi-response entries.
#include "morsello-render/midi_options.h"

#include <charconv>

#include "midi/midi_state.h"
#include "midi/response_tables.h"

namespace morsello {

namespace {

// Turns the text of MIDI command-line values into packed words or a one-line reason for refusal.
// ParseUnsigned does the digit work for both parsers here: ParseMessageBytes calls it per
// comma-separated part, ParseResponseSetting once for each side of the '='. Each stops at its
// first failure, so error describes the leftmost problem found.
constexpr int kMaxMessageBytes = 3;

// Why an expression entry is refused; empty when it is one the response dialog leaves behind.
std::string ExpressionError(uint32_t word) {
    // A zero word passes before the bit checks, which it would fail, so an expression entry can be
    // cleared.
    if (word == 0) return {};
    if ((word & kSourceBits) == 0) return "has no source bits (0x1000000 to 0x8000000)";
    // The row sits in bits 16..19: 0x01030000 gives row 3 and passes, while 0x01000000 gives row 0
    // and is refused.
    const uint32_t row = (word >> 16) & 15;
    if (row == 0 || row >= kResponseParamRows) return "has parameter row " + std::to_string(row) + ", not 1..12";
    return {};
}

}  // namespace

std::optional<uint32_t> ParseUnsigned(std::string_view text, uint32_t highest) {
    int base = 10;
    // A bare "0x" is too short for this branch; decimal parsing then stops at the 'x' and refuses
    // it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // 64 bits let 4294967296 be read and compared with highest instead of wrapping; the unsigned
    // type also makes from_chars refuse a minus sign.
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || status != std::errc{} || last != end || value > highest) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> ParseMessageBytes(std::string_view text, std::string& error) {
    uint32_t message = 0;
    int count = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::optional<uint32_t> byte = ParseUnsigned(part, 0xFF);
        if (!byte) {
            error = "'" + std::string(part) + "' is not a byte (0..255 or 0x00..0xff)";
            return std::nullopt;
        }
        // Counting before the shift refuses a fourth byte before it can reach bits 24..31.
        if (++count > kMaxMessageBytes) {
            error = "a short message has at most 3 bytes";
            return std::nullopt;
        }
        // The first byte lands lowest: "0x90,60,100" becomes 0x643C90.
        message |= *byte << (8 * (count - 1));
        if (comma == std::string_view::npos) return message;
        text.remove_prefix(comma + 1);
    }
}

std::optional<ResponseSetting> ParseResponseSetting(std::string_view text, std::string& error) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        error = "expected K=WORD, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::optional<uint32_t> entry = ParseUnsigned(text.substr(0, equals), kResponseEntries - 1);
    if (!entry) {
        error = "'" + std::string(text.substr(0, equals)) + "' is not an entry 0..6";
        return std::nullopt;
    }
    const std::optional<uint32_t> word = ParseUnsigned(text.substr(equals + 1), UINT32_MAX);
    if (!word) {
        error = "'" + std::string(text.substr(equals + 1)) + "' is not a 32-bit word";
        return std::nullopt;
    }
    // Entries below kFirstExpression take any 32-bit word.
    if (*entry >= kFirstExpression) {
        const std::string why = ExpressionError(*word);
        if (!why.empty()) {
            error = "entry " + std::to_string(*entry) + " " + why;
            return std::nullopt;
        }
    }
    return ResponseSetting{static_cast<int32_t>(*entry), *word};
}

}  // namespace morsello
