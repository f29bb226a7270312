// Status texts of the patch slots and banks, addressed by their string-table ids.
#pragma once

#include <string_view>

namespace morsello {

constexpr int kTextDefaultPatch = 1400;
constexpr int kTextDeletedPatch = 1401;
constexpr int kTextEmptySlot = 1410;
constexpr int kTextStoredPatch = 1411;
constexpr int kTextRecalledPatch = 1412;
constexpr int kTextViewBank = 1600;
constexpr int kTextLoadedBank = 1601;
constexpr int kTextSavedBank = 1602;
constexpr int kTextClosedBank = 1603;
constexpr int kTextNameTheBank = 1604;
constexpr int kTextNothingToSave = 1605;
constexpr int kTextBankNamePrompt = 1606;  // the bank-name edit's prompt, not a status text

// The text of one of the ids above; empty for any other id.
std::string_view PatchText(int id);

}  // namespace morsello
