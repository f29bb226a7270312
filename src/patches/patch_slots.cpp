// The slot operations behind the bank panel, the gesture window and MIDI program changes.
#include "patches/patch_slots.h"

#include <string>

#include "engine/source_sound.h"
#include "params/parameter_store.h"
#include "params/slider_logic.h"
#include "patches/bank_controls.h"

namespace morsello {

namespace {

// The name a stored patch takes: the sound it was made with.
constexpr std::string_view kTestToneName = "nibbet_sine";

std::string SlotCaption(const PatchRecord& patch, int slot) {
    const std::string number = std::to_string(slot);
    // Tested before the stored bit, because StorePatch sets both bits and the "*" would otherwise
    // never show.
    if (IsUnsaved(patch)) return "Patch " + number + "*";
    if (IsStored(patch)) return "Patch " + number;
    return "Slot " + number;
}

// Whether the current patch's button stays checked when bank is shown next.
bool CurrentButtonChecked(const Banks& banks, int bank, bool updateRadio) {
    // The Default Patch's button belongs to no bank, so changing banks leaves it checked. A slot
    // button is shared by the eight banks and stays checked only where patchBank is the bank to be
    // shown.
    if (banks.currentSlot == kDefaultPatch) return true;
    if (banks.patchBank != bank) return false;
    return bank != banks.currentBank || updateRadio;
}

}  // namespace

int StorePatch(Instrument& instrument, int bank, int slot) {
    Banks& banks = instrument.banks;
    BankRecord& record = BankAt(banks, bank);
    PatchRecord& patch = SlotPatch(banks, bank, slot);
    const GrainEngine& engine = instrument.engine;
    SetPatchName(patch, IsTestTone(engine.source, engine.tables) ? kTestToneName
                                                                 : std::string_view(instrument.soundPath));
    // Takes all the parameters, ChangeTime included; RecallPatch applies the first
    // kPatchParamCount of them.
    for (int k = 0; k < kParamCount; ++k) patch.values[k] = Target(instrument.params, static_cast<ParamId>(k));
    // Must look at the old flags, before the next line sets them: storing over a patch leaves the
    // count as it was.
    if (!IsStored(patch)) ++record.patchCount;
    patch.flags = kPatchStored | kPatchUnsaved;
    record.modified = kBankPatchesChanged;
    SetControlText(instrument.platform, SlotButton(slot), SlotCaption(patch, slot));
    // Records the bank shown, not the bank stored into; the two differ when the store goes to
    // kDefaultBank.
    banks.patchBank = banks.currentBank;
    banks.currentSlot = slot;
    return kTextStoredPatch;
}

int RecallPatch(Instrument& instrument, int bank, int slot) {
    Banks& banks = instrument.banks;
    const PatchRecord& patch = SlotPatch(banks, bank, slot);
    // Returns before any parameter or selection field changes, which PatchButtonClicked needs to
    // restore the previous button.
    if (!IsStored(patch)) return kTextEmptySlot;
    // Read once before the loop, from the current parameters and not from the patch, so all the
    // glides of one recall share the same time.
    const float changeTime = static_cast<float>(ChangeTime(instrument.params));
    for (int k = 0; k < kPatchParamCount; ++k) {
        const auto id = static_cast<ParamId>(k);
        Glide(instrument.params, id, patch.values[k], changeTime, Clock(instrument));
        // The same formula maps a value back to its slider position.
        MoveSlider(instrument.platform, id, ValueFromPosition(id, patch.values[k]));
    }
    banks.patchBank = banks.currentBank;
    banks.currentSlot = slot;
    return slot >= 1 ? kTextRecalledPatch : kTextDefaultPatch;
}

int ClearPatch(Banks& banks, const PlatformSeam& seam) {
    const int slot = banks.currentSlot;
    // Refuses when there is no current patch, when it is the Default Patch, or when it was chosen
    // while another bank was shown, since the buttons now stand for other patches.
    if (slot < 1 || banks.patchBank != banks.currentBank) return 0;
    BankRecord& bank = banks.banks[banks.currentBank];
    PatchRecord& patch = SlotPatch(banks, banks.currentBank, slot);
    if (IsStored(patch)) {
        // Only the flags go; the name and values stay in the record. The caption below is built
        // from these flags, so it must come after.
        patch.flags &= static_cast<uint8_t>(~(kPatchStored | kPatchUnsaved));
        --bank.patchCount;
        bank.modified = kBankPatchesChanged;
    }
    SetControlText(seam, SlotButton(slot), SlotCaption(patch, slot));
    SetControlCheck(seam, SlotButton(slot), false);
    banks.currentSlot = -1;
    return kTextDeletedPatch;
}

void SelectBank(Banks& banks, const PlatformSeam& seam, int bank, bool updateRadio) {
    // Has to run before currentBank is changed, because CurrentButtonChecked compares the next
    // bank with the one still shown. A currentSlot of -1 has no button to update.
    if (banks.currentSlot != -1)
        SetControlCheck(seam, SlotButton(banks.currentSlot), CurrentButtonChecked(banks, bank, updateRadio));
    if (updateRadio) {
        SetControlCheck(seam, BankRadio(bank), true);
        // The test matters when the bank is already shown, as with bank A at start: without it the
        // radio just checked would be unchecked again.
        if (banks.currentBank != bank) SetControlCheck(seam, BankRadio(banks.currentBank), false);
    }
    // Set before ShowSlotCaptions, which takes its bank from currentBank.
    banks.currentBank = bank;
    SetControlText(seam, kBankNameEdit, banks.banks[bank].name);
    ShowSlotCaptions(banks, seam);
}

void ShowSlotCaptions(const Banks& banks, const PlatformSeam& seam) {
    const BankRecord& bank = banks.banks[banks.currentBank];
    for (int slot = 1; slot <= kSlotCount; ++slot)
        SetControlText(seam, SlotButton(slot), SlotCaption(bank.patches[slot - 1], slot));
}

}  // namespace morsello
