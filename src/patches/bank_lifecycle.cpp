// Start-up reading and exit saving of banks A to H.
#include "patches/bank_lifecycle.h"

#include <string>

#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/patch_slots.h"

namespace morsello {

void ReadStartupBanks(Instrument& instrument) {
    Banks& banks = instrument.banks;
    for (int b = 0; b < kBankCount; ++b) {
        const std::string letter(1, BankLetter(b));
        if (ReadPatchBank(instrument.platform, instrument.patchesDirectory + letter + ".mbk", banks.banks[b]))
            banks.banks[b].name = letter;
    }
    PatchRecord& defaultPatch = banks.defaultBank.patches[kDefaultPatch];
    defaultPatch.values = instrument.params.defaultValues;
    defaultPatch.flags |= kPatchStored;
    banks.patchBank = -1;
    banks.currentSlot = kDefaultPatch;
    SetControlCheck(instrument.platform, kDefaultPatchButton, true);
    SelectBank(banks, instrument.platform, 0, true);
}

int SaveChangedBanks(Instrument& instrument) {
    for (int b = 0; b < kBankCount; ++b) {
        BankRecord& bank = instrument.banks.banks[b];
        if (bank.modified == kBankUnchanged) continue;
        if (bank.patchCount == 0 || bank.name.empty()) bank.name = std::string(1, BankLetter(b));
        if (WritePatchBank(instrument.platform, instrument.patchesDirectory, bank) == 0) return 0;
    }
    return 1;
}

}  // namespace morsello
