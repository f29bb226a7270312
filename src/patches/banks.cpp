// Addressing banks and their slots.
#include "patches/banks.h"

namespace morsello {

BankRecord& BankAt(Banks& banks, int bank) {
    return bank == kDefaultBank ? banks.defaultBank : banks.banks.at(static_cast<std::size_t>(bank));
}

PatchRecord& SlotPatch(Banks& banks, int bank, int slot) {
    // Slot 20 of bank A is patch 19; slot 0 there gives -1, which the cast makes huge, so at()
    // throws std::out_of_range.
    const int patch = bank == kDefaultBank ? slot : slot - 1;
    return BankAt(banks, bank).patches.at(static_cast<std::size_t>(patch));
}

}  // namespace morsello
