// The bank panel's events, each ending with its outcome in the message pane.
#include "patches/bank_panel.h"

#include "output/play_cycle.h"
#include "patches/bank_commands.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/bank_name.h"
#include "patches/patch_slots.h"
#include "resources/strings.h"
#include "soundfile/recording.h"

namespace morsello {

namespace {

// The upper end is excluded, as BankRadio(kBankCount) lies one past the last bank's radio. The
// test relies on the radios having consecutive ids.
bool IsBankRadio(int id) { return id >= BankRadio(0) && id < BankRadio(kBankCount); }
bool IsPatchButton(int id) { return id >= kDefaultPatchButton && id <= SlotButton(kSlotCount); }

// Checks the current patch's button again after a click moved the check away from it, where the
// shown bank has it checked: the Default Patch always, a slot when the shown bank holds it.
void CheckCurrentAgain(const Banks& banks, const PlatformSeam& seam) {
    // With currentSlot at -1 neither case holds and no button is checked.
    const int slot = banks.currentSlot;
    if (slot == kDefaultPatch || (slot >= 1 && banks.patchBank == banks.currentBank))
        SetControlCheck(seam, SlotButton(slot), true);
}

// A plain click recalls, a Shift-click stores (the Default Patch is never stored into).
int PatchButtonClicked(Instrument& instrument, int id) {
    Banks& banks = instrument.banks;
    const PlatformSeam& seam = instrument.platform;
    // Gives 0 for the Default Patch and 1 to 20 for the slots, which relies on the button ids
    // running on from kDefaultPatchButton.
    const int slot = id - kDefaultPatchButton;
    const bool shift = IsKeyDown(seam, Key::Shift);
    if (shift && slot == kDefaultPatch) {
        // The clicked button is unchecked before CheckCurrentAgain, because both may concern the
        // same button: with the Default Patch current, the other order would leave it unchecked.
        SetControlCheck(seam, id, false);
        CheckCurrentAgain(banks, seam);
        return 0;
    }
    int status = 0;
    if (shift)
        status = StorePatch(instrument, banks.currentBank, slot);
    else if (slot == kDefaultPatch)
        status = RecallPatch(instrument, kDefaultBank, kDefaultPatch);
    else
        status = RecallPatch(instrument, banks.currentBank, slot);
    // RecallPatch reports an empty slot before it changes the selection, so currentSlot still
    // names the patch that was current before the click and its button can get the check back.
    if (status == kTextEmptySlot) {
        SetControlCheck(seam, id, false);
        CheckCurrentAgain(banks, seam);
    }
    return status;
}

int SaveBankCommand(Instrument& instrument) {
    Banks& banks = instrument.banks;
    BankRecord& bank = banks.banks[banks.currentBank];
    if (bank.modified == kBankUnchanged) return kTextNothingToSave;
    // Can also end with 0 or kTextNameTheBank; the captions are then left alone, since nothing was
    // saved.
    const int status = WritePatchBank(instrument.platform, instrument.patchesDirectory, bank);
    // The saved patches lose their "*".
    if (status == kTextSavedBank) ShowSlotCaptions(banks, instrument.platform);
    return status;
}

// Tells two kinds of silence apart: std::nullopt leaves the status panes as they are, while 0
// still reaches ShowStatusMessage, which then takes away a bank text.
BankOutcome Dispatch(Instrument& instrument, int id, ControlNotification notification) {
    Banks& banks = instrument.banks;
    const PlatformSeam& seam = instrument.platform;
    // Tested before the filter on Clicked, because the edit's events are of the other kinds.
    // Typing gives 0, so a bank text goes as soon as the user types.
    if (id == kBankNameEdit) return notification == ControlNotification::FocusLost ? BankNameLeft(banks, seam) : 0;
    if (notification != ControlNotification::Clicked) return std::nullopt;
    switch (id) {
        case kPlayControl: TogglePlay(instrument, PlayReason::PlayControl); return 0;
        case kRecordControl:
            ToggleRecord(instrument.recording, seam, instrument.soundDirectory, instrument.outputFormat,
                         instrument.output.bufferFrames);
            return 0;
        case kLoadButton: return LoadBankCommand(instrument);
        case kSaveButton: return SaveBankCommand(instrument);
        case kCloseButton: return CloseBankCommand(instrument);
        case kClearPatchButton: {
            const int status = ClearPatch(banks, seam);
            // ClearPatch returns 0 when there was no current patch to clear in the shown bank; the
            // panes then stay untouched.
            return status != 0 ? BankOutcome(status) : std::nullopt;
        }
        default: break;
    }
    if (IsBankRadio(id)) {
        // The radio group has moved the check already.
        SelectBank(banks, seam, id - BankRadio(0), false);
        return kTextViewBank;
    }
    if (IsPatchButton(id)) return PatchButtonClicked(instrument, id);
    return std::nullopt;
}

}  // namespace

void ShowStatusMessage(Instrument& instrument, const StatusMessage& status) {
    const PlatformSeam& seam = instrument.platform;
    // A text made up by the caller wins over the string resource of the same id, which is used
    // only when status.text is empty.
    if (status.id != 0) {
        SetStatusText(seam, kMessagePane, status.text.empty() ? LoadString(status.id) : status.text);
        SetStatusText(seam, kValuePane, "");
        SetStatusText(seam, kFigurePane, "");
        instrument.lastStatusId = status.id;
    } else if (instrument.lastStatusId > kLastLastingStatusText) {
        // Reached when lastStatusId is 1529 or more; at 1528 the text stays. Setting the id to 0
        // afterwards keeps later silent actions from emptying the pane again.
        SetStatusText(seam, kMessagePane, "");
        instrument.lastStatusId = 0;
    }
}

void OnPatchControl(Instrument& instrument, int controlId, ControlNotification notification) {
    // The condition asks whether there is an outcome, not whether its id is nonzero, so an outcome
    // of 0 is passed on too.
    if (const BankOutcome status = Dispatch(instrument, controlId, notification)) ShowStatusMessage(instrument, *status);
}

}  // namespace morsello
