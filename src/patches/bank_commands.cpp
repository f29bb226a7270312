// Load and Close of the bank panel: the offer to save, the bank file's choice and its reading.
#include "patches/bank_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "app/app_directories.h"
#include "patches/bank_file.h"
#include "patches/bank_name.h"
#include "patches/patch_slots.h"

namespace morsello {

namespace {

constexpr std::string_view kLoadPatchBank = "Load patch bank";

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

enum class SaveStep {
    GoOn,       // saved, not changed, or the user chose not to save
    Cancelled,  // the user cancelled the question to save
    NotSaved,   // the save was cancelled or could not be made
};

struct SaveOffer {
    SaveStep step;
    int status;  // the save's status text, 0 when none was made
};

// Before the shown bank's patches could be lost ("loading a new bank", "closing bank"). An empty
// bank is saved without this question: the save asks its own about the file it leaves.
SaveOffer OfferToSave(Instrument& instrument, std::string_view before) {
    BankRecord& bank = instrument.banks.banks[instrument.banks.currentBank];
    if (bank.modified == kBankUnchanged) return {SaveStep::GoOn, 0};
    const PlatformSeam& seam = instrument.platform;
    if (bank.patchCount > 0) {
        const std::string question =
            bank.name.empty() ? "Do you want to save changes before " + std::string(before) + "?"
                              : "Do you want to save " + bank.name + " before " + std::string(before) + "?";
        const Answer answer = ShowMessage(seam, kSaveThePatches, question, MessageButtons::YesNoCancel);
        if (answer == Answer::Cancel) return {SaveStep::Cancelled, 0};
        if (answer == Answer::No) return {SaveStep::GoOn, 0};
    }
    const int status = WritePatchBank(seam, instrument.patchesDirectory, bank);
    const bool saved = status != 0 && status != kTextNameTheBank;
    return {saved ? SaveStep::GoOn : SaveStep::NotSaved, status};
}

// Shows a bank again after a load that read nothing.
BankOutcome ShowBank(Instrument& instrument, int bank, int status) {
    SelectBank(instrument.banks, instrument.platform, bank, true);
    return status;
}

// Where a bank file named name goes.
struct LoadTarget {
    // The shown bank, or the open bank of that name once the user agrees to revert it; nullopt
    // when nothing is read: an unchanged bank of that name is shown, or the user kept the changes.
    std::optional<int> bank;
    int show;  // the bank shown afterwards when nothing is read
};

LoadTarget FindLoadTarget(Instrument& instrument, const std::string& name) {
    Banks& banks = instrument.banks;
    for (int b = 0; b < kBankCount; ++b) {
        const BankRecord& bank = banks.banks[b];
        if (!SameNameIgnoringCase(bank.name, name)) continue;
        if (bank.modified == kBankUnchanged) return {std::nullopt, b};
        const Answer answer = ShowMessage(instrument.platform, kLoadPatchBank, "Revert " + bank.name + " to saved file?",
                                          MessageButtons::OkCancel);
        if (answer == Answer::Cancel) return {std::nullopt, banks.currentBank};
        return {b, b};
    }
    return {banks.currentBank, banks.currentBank};
}

}  // namespace

FileChoice BankFileChoice(const std::string& patchesDirectory) {
    return FileChoice{"Open Patch Bank", "Morsello Patch banks (*.mbk)", patchesDirectory};
}

BankOutcome LoadBankCommand(Instrument& instrument) {
    Banks& banks = instrument.banks;
    const PlatformSeam& seam = instrument.platform;
    const int shown = banks.currentBank;
    const SaveOffer offer = OfferToSave(instrument, "loading a new bank");
    if (offer.step == SaveStep::Cancelled) return std::nullopt;
    // A bank without a name keeps the prompt in the name edit, which showing it again would clear.
    if (offer.step == SaveStep::NotSaved)
        return offer.status == kTextNameTheBank ? BankOutcome(offer.status) : ShowBank(instrument, shown, offer.status);

    const std::optional<std::string> path = ChooseFile(seam, BankFileChoice(instrument.patchesDirectory));
    if (!path) return ShowBank(instrument, shown, offer.status);
    // The bank's file is always named after the bank, so a longer name could not be saved back.
    const std::string name = std::filesystem::path(*path).stem().string();
    if (!FitsBankName(name)) {
        ShowMessage(seam, kLoadPatchBank,
                    *path + "\nhas too long a name for a patch bank: at most 63 characters before \".mbk\"");
        return ShowBank(instrument, shown, offer.status);
    }
    instrument.patchesDirectory = DirectoryOf(*path);

    const LoadTarget target = FindLoadTarget(instrument, name);
    if (!target.bank) return ShowBank(instrument, target.show, offer.status);
    const int into = *target.bank;
    BankRecord& bank = banks.banks[into];
    int32_t limitedValues = 0;
    if (!ReadPatchBank(seam, *path, bank, &limitedValues)) return ShowBank(instrument, shown, offer.status);
    if (banks.patchBank == into) banks.patchBank = -1;
    bank.name = name;
    bank.modified = kBankUnchanged;
    SelectBank(banks, seam, into, true);
    banks.currentSlot = -1;
    // The bank shown tells that it was loaded; what was limited is said only here.
    return limitedValues > 0 ? LimitedValuesMessage(name, limitedValues) : StatusMessage(kTextLoadedBank);
}

BankOutcome CloseBankCommand(Instrument& instrument) {
    Banks& banks = instrument.banks;
    const PlatformSeam& seam = instrument.platform;
    const int shown = banks.currentBank;
    BankRecord& bank = banks.banks[shown];
    const SaveOffer offer = OfferToSave(instrument, "closing bank");
    if (offer.step == SaveStep::Cancelled) return std::nullopt;
    // A cancelled question about an empty bank's file stops; a patch bank not saved stays open.
    if (offer.step == SaveStep::NotSaved) return bank.patchCount > 0 ? BankOutcome(offer.status) : std::nullopt;

    for (PatchRecord& patch : bank.patches)
        if (patch.flags != 0) EmptySlot(patch);
    bank.name.clear();
    bank.filePath.clear();
    bank.modified = kBankUnchanged;
    bank.patchCount = 0;
    SelectBank(banks, seam, shown, true);
    if (banks.patchBank == shown) {
        banks.patchBank = -1;
        if (banks.currentSlot >= 1) {
            SetControlCheck(seam, SlotButton(banks.currentSlot), false);
            banks.currentSlot = -1;
        }
    }
    return kTextClosedBank;
}

}  // namespace morsello
