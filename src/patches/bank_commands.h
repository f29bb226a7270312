// Loading and closing the shown bank, each after the offer to save it.
#pragma once

#include <string>

#include "app/instrument.h"
#include "app/platform_seam.h"
#include "patches/bank_controls.h"

namespace morsello {

// The file-open dialog for bank files, starting in the patches directory.
FileChoice BankFileChoice(const std::string& patchesDirectory);

// "Load": offers to save the shown bank, asks for a bank file and reads it into the shown bank,
// or into the open bank of the same name after the question to revert it; an unchanged bank of
// that name is only shown. The file's directory becomes the patches directory.
BankOutcome LoadBankCommand(Instrument& instrument);

// "Close": offers to save the shown bank, then empties it and takes its name away.
BankOutcome CloseBankCommand(Instrument& instrument);

}  // namespace morsello
