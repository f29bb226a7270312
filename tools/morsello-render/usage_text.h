// The texts of --help and --version.
#pragma once

#include <string_view>

namespace morsello {

std::string_view UsageText();
std::string_view VersionText();

}  // namespace morsello
