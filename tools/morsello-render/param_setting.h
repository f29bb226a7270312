// One "NAME=VALUE" parameter assignment of the command line, checked against the slider table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "params/slider_table.h"

namespace morsello {

struct ParamSetting {
    ParamId id;
    int32_t value;

    bool operator==(const ParamSetting&) const = default;
};

// A whole number with nothing around it, or nullopt.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

// Parses NAME=VALUE with a value that the slider of NAME reaches; on failure returns nullopt with a one-line reason in error.
std::optional<ParamSetting> ParseParamSetting(std::string_view text, std::string& error);

}  // namespace morsello
