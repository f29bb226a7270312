// The eight banks at the ends of a run: read from their letter files at start, saved at exit.
#pragma once

#include "app/instrument.h"

namespace morsello {

// Reads "A.mbk" to "H.mbk" from the patches directory into banks A to H (a bank read gets its
// letter as name; a missing file leaves it empty and unnamed), fills the Default Patch with the
// parameters' defaults, makes it the current patch and shows bank A. The message pane tells of
// each bank whose file held values out of range.
void ReadStartupBanks(Instrument& instrument);

// The part of ReadStartupBanks after the files: the Default Patch filled with the defaults, made
// the current patch, and bank A shown. For a start without bank files (the renderer).
void SelectDefaultPatchAtStart(Instrument& instrument);

// Saves every changed bank A to H in order; an empty or unnamed one is first given its letter as
// name. Saving over an existing file that the bank was neither read from nor saved to, or deleting
// it for an empty bank, asks the overwrite question first. Returns 1, or 0 when a save returned 0 (the user cancelled or the file could not be
// written): the exit stops there and the banks after it are not saved.
int SaveChangedBanks(Instrument& instrument);

}  // namespace morsello
