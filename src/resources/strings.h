// The string table: help and status texts loaded by their number.
#pragma once

#include <string_view>

namespace morsello {

// The text with this number, or an empty text when the table has none.
std::string_view LoadString(int id);

}  // namespace morsello
