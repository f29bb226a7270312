// Reading a bank from its file and saving it back, with the questions and reports that go with it.
#pragma once

#include <string>
#include <string_view>

#include "app/platform_seam.h"
#include "patches/bank_controls.h"
#include "patches/patch_record.h"

namespace morsello {

// Title of the boxes that offer to save patches before they could be lost.
constexpr std::string_view kSaveThePatches = "Save the patches!";

// Fills the bank's patches, patchCount and filePath from the file at path and returns 1; a stored value that
// its slider cannot reach is limited to what it can (counted in limitedValues when given). A file
// that cannot be opened returns 0 silently; a file that is not a bank file (a directory, FIFO or
// device among them), or holds no patch (it is then deleted), returns 0 after a "File error" box. On 0 the bank is unchanged. The caller
// sets the name, modified and the selection, and tells of limited values.
int ReadPatchBank(const PlatformSeam& seam, const std::string& path, BankRecord& bank,
                  int32_t* limitedValues = nullptr);

// The status text that tells how many values read from a bank's file were limited.
StatusMessage LimitedValuesMessage(std::string_view bank, int32_t limitedValues);

// "<name>.mbk" in patchesDirectory (ending in '/').
std::string BankFilePath(const std::string& patchesDirectory, const std::string& name);

// The question before a save replaces the existing file at path that the bank did not come from.
// Returns true for OK.
bool AskToOverwrite(const PlatformSeam& seam, const std::string& path);

// Saves a changed bank as "<name>.mbk" in patchesDirectory (ending in '/'), which becomes its
// filePath, or deletes the file of a bank that has become empty. Returns 0 when the user cancelled a question or the file could
// not be written (the caller stops), else kTextSavedBank, kTextNameTheBank (nothing written, the
// name edit asks for a name) or kTextNothingToSave.
int WritePatchBank(const PlatformSeam& seam, const std::string& patchesDirectory, BankRecord& bank);

}  // namespace morsello
