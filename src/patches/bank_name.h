// The bank-name edit: what the user types there names the bank shown.
#pragma once

#include <string>

#include "app/platform_seam.h"
#include "patches/bank_controls.h"
#include "patches/banks.h"

namespace morsello {

// A typed bank name without the characters a file name must not have ('"', '*', '?', '\', '/',
// '<', '>' and ':'), cut to the 63 characters of a bank's name.
std::string BankNameFromText(const std::string& text);

// The edit has lost the focus: its text becomes the shown bank's name (the edit then shows the
// name as kept), and the bank counts as renamed. The prompt "Bank Name?" names nothing: when it
// is still there, the selected prompt is taken out again.
BankOutcome BankNameLeft(Banks& banks, const PlatformSeam& seam);

}  // namespace morsello
