// The bank-name edit: what the user types there names the bank shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/platform_seam.h"
#include "patches/bank_controls.h"
#include "patches/banks.h"

namespace morsello {

// A bank's name is its file's name without ".mbk", so besides its 63 characters (UTF-8) it has at
// most this many bytes: the file name then fits the 255 bytes of a directory entry.
constexpr std::size_t kBankNameBytesMax = 255 - 4;

// The longest start of UTF-8 text of at most maxCharacters characters and maxBytes bytes; it ends
// between two characters.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes);

// Whether name is short enough for a bank's name, in characters and in bytes.
bool FitsBankName(std::string_view name);

// A typed bank name without the characters a file name must not have ('"', '*', '?', '\', '/',
// '<', '>' and ':'), cut between characters to what a bank's name holds.
std::string BankNameFromText(const std::string& text);

// The edit has lost the focus: its text becomes the shown bank's name (the edit then shows the
// name as kept), and the bank counts as renamed. The prompt "Bank Name?" names nothing: when it
// is still there, the selected prompt is taken out again.
BankOutcome BankNameLeft(Banks& banks, const PlatformSeam& seam);

}  // namespace morsello
