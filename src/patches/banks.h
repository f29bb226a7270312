// The eight banks A to H, the hidden default bank and the selection state of the main window.
#pragma once

#include <array>
#include <cstdint>

#include "patches/patch_record.h"

namespace morsello {

constexpr int kBankCount = 8;
// Bank index of the defaultBank where operations take "one of the eight banks or the defaultBank".
constexpr int kDefaultBank = kBankCount;

// Patches of the defaultBank, addressed from 0 (its slot number is its patch index).
constexpr int kDefaultPatch = 0;

struct Banks {
    std::array<BankRecord, kBankCount> banks{};  // A to H, indexes 0 to 7
    // Patch 0 is the Default Patch, patches 1 and 2 the gesture window's scratch patches; its
    // other fields play no part.
    BankRecord defaultBank;
    int32_t currentBank = 0;   // the bank shown, 0 to 7
    int32_t patchBank = -1;    // the bank shown when the current patch was last stored or recalled
    int32_t currentSlot = 0;   // -1 none, 0 the Default Patch, 1 to 20 a slot
};

inline char BankLetter(int bank) { return static_cast<char>('A' + bank); }

// bank is 0 to 7 or kDefaultBank.
BankRecord& BankAt(Banks& banks, int bank);

// Slot k (1 to 20) of the eight banks is patch k - 1; slot s (0 to 2) of the defaultBank is patch s.
PatchRecord& SlotPatch(Banks& banks, int bank, int slot);

}  // namespace morsello
