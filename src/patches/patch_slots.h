// Storing, recalling and clearing patches, showing a bank and the captions of its slot buttons.
#pragma once

#include "app/instrument.h"
#include "app/platform_seam.h"
#include "patches/banks.h"

namespace morsello {

// Copies the 28 parameter targets into a slot of bank (0 to 7, or kDefaultBank) and makes it the
// current patch. Returns kTextStoredPatch.
int StorePatch(Instrument& instrument, int bank, int slot);

// Glides parameters 0 to 26 to the slot's values over the current change time and moves their
// sliders; the stored change time is not recalled. Returns kTextEmptySlot for an empty slot
// (nothing changes), else kTextRecalledPatch, or kTextDefaultPatch for slot 0.
int RecallPatch(Instrument& instrument, int bank, int slot);

// Clears the current patch's slot in the shown bank. Returns kTextDeletedPatch, or 0 (no message)
// when no slot patch is current or the current patch belongs to another bank than the one shown.
int ClearPatch(Banks& banks, const PlatformSeam& seam);

// Shows bank (0 to 7): the check of the current patch's button, the bank radio when updateRadio
// (otherwise the radio group has already moved it), the name edit and the slot captions.
void SelectBank(Banks& banks, const PlatformSeam& seam, int bank, bool updateRadio);

// Captions of slot buttons 1 to 20 of the shown bank: "Patch k*", "Patch k" or "Slot k".
void ShowSlotCaptions(const Banks& banks, const PlatformSeam& seam);

}  // namespace morsello
