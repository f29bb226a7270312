// Parsing and range checking of "NAME=VALUE" parameter assignments.
#include "morsello-render/param_setting.h"

#include <charconv>

namespace morsello {

// Reads one parameter assignment in two steps: text is split and converted here, then the value is
// held against the range the slider table gives for that parameter. ParseWholeNumber knows no
// range, so its callers must apply one before narrowing the result.
std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(text.data(), end, value);
    // Demanding that parsing ends at the last character refuses "12abc" and "1.5"; from_chars
    // itself refuses a leading space or '+'.
    if (text.empty() || status != std::errc{} || last != end) return std::nullopt;
    return value;
}

std::optional<ParamSetting> ParseParamSetting(std::string_view text, std::string& error) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        error = "expected NAME=VALUE, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, equals);
    const std::string_view valueText = text.substr(equals + 1);
    const std::optional<ParamId> id = ParamFromName(name);
    if (!id) {
        error = "unknown parameter '" + std::string(name) + "'";
        return std::nullopt;
    }
    const std::optional<int64_t> value = ParseWholeNumber(valueText);
    if (!value) {
        error = std::string(name) + ": '" + std::string(valueText) + "' is not a whole number";
        return std::nullopt;
    }
    const int32_t lowest = LowestReachable(*id);
    const int32_t highest = HighestReachable(*id);
    // The comparison runs in 64 bits, before the cast below: 4294967297 is refused here rather
    // than narrowed to 1.
    if (*value < lowest || *value > highest) {
        error = std::string(name) + ": " + std::to_string(*value) + " is outside " +
                std::to_string(lowest) + ".." + std::to_string(highest);
        return std::nullopt;
    }
    return ParamSetting{*id, static_cast<int32_t>(*value)};
}

}  // namespace morsello
