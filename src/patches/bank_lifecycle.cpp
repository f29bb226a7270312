// Start-up reading and exit saving of banks A to H.
#include "patches/bank_lifecycle.h"

#include <filesystem>
#include <string>

#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/bank_panel.h"
#include "patches/patch_slots.h"

namespace morsello {

namespace {

// Whether the file at path exists and is another file than the one the bank was read from or
// last saved to.
bool ReplacesAFileNotItsOwn(const BankRecord& bank, const std::string& path) {
    std::error_code status;
    if (!std::filesystem::exists(path, status)) return false;
    return bank.filePath.empty() || !std::filesystem::equivalent(bank.filePath, path, status);
}

}  // namespace

void ReadStartupBanks(Instrument& instrument) {
    Banks& banks = instrument.banks;
    // One text for the banks whose files held values out of range, bank by bank.
    StatusMessage limited;
    for (int b = 0; b < kBankCount; ++b) {
        const std::string letter(1, BankLetter(b));
        int32_t limitedValues = 0;
        if (!ReadPatchBank(instrument.platform, instrument.patchesDirectory + letter + ".mbk", banks.banks[b],
                           &limitedValues))
            continue;
        banks.banks[b].name = letter;
        if (limitedValues == 0) continue;
        const StatusMessage bank = LimitedValuesMessage(letter, limitedValues);
        limited = {bank.id, limited.text.empty() ? bank.text : limited.text + "; " + bank.text};
    }
    SelectDefaultPatchAtStart(instrument);
    if (limited.id != 0) ShowStatusMessage(instrument, limited);
}

void SelectDefaultPatchAtStart(Instrument& instrument) {
    Banks& banks = instrument.banks;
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
        // Saving over, or deleting, a file that the bank did not come from (a start-up file after
        // the bank was closed or loaded from another file) asks first, as a rename does; asked
        // once, the save goes on as over the bank's own file.
        const std::string path = BankFilePath(instrument.patchesDirectory, bank.name);
        if (ReplacesAFileNotItsOwn(bank, path)) {
            if (!AskToOverwrite(instrument.platform, path)) return 0;
            bank.modified = kBankPatchesChanged;
        }
        if (WritePatchBank(instrument.platform, instrument.patchesDirectory, bank) == 0) return 0;
    }
    return 1;
}

}  // namespace morsello
