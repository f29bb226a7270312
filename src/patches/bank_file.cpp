// Bank files on disk: the reader never changes a bank it cannot fill completely, and a save
// replaces the whole file at once so that a stop in the middle leaves the previous file.
#include "patches/bank_file.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "app/app_directories.h"
#include "app/regular_file.h"
#include "patches/bank_controls.h"
#include "patches/bank_format.h"
#include "patches/replace_file.h"
#include "resources/strings.h"

namespace morsello {

namespace {

constexpr std::string_view kFileError = "File error";
constexpr std::string_view kFileManagement = "File management";

std::string NotABank(const std::string& path) { return path + "\nis not a valid Morsello patch bank file"; }

// The file as it was when opened.
bool ReadWhole(RegularFile& file, std::vector<uint8_t>& bytes) {
    try {
        bytes.resize(file.size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadExactly(file, bytes.data(), file.size);
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Empty bank: the file that held it may go, after a question for a bank with a real name (a
// one-letter name is a start-up bank's and is deleted without asking).
int WriteEmptyBank(const PlatformSeam& seam, const std::string& patchesDirectory, BankRecord& bank) {
    Answer answer = Answer::Yes;
    if (bank.name.size() >= 2)
        answer = ShowMessage(seam, kFileManagement,
                             bank.name + " is empty\nDo you want to delete the associated file if it exists?",
                             MessageButtons::YesNoCancel);
    if (answer == Answer::Cancel) return 0;
    if (answer == Answer::Yes) {
        if (!bank.name.empty()) std::remove(BankFilePath(patchesDirectory, bank.name).c_str());
        bank.name.clear();
        bank.filePath.clear();
        SetControlText(seam, kBankNameEdit, bank.name);
    }
    bank.modified = kBankUnchanged;
    return kTextNothingToSave;
}

}  // namespace

int ReadPatchBank(const PlatformSeam& seam, const std::string& path, BankRecord& bank, int32_t* limitedValues) {
    std::vector<uint8_t> bytes;
    {
        RegularFile file;
        const OpenOutcome opened = OpenRegularFile(path, file);
        if (opened == OpenOutcome::Missing) return 0;
        if (opened == OpenOutcome::NotRegular || !ReadWhole(file, bytes)) {
            ShowMessage(seam, kFileError, NotABank(path));
            return 0;
        }
    }
    DecodedBank decoded;
    switch (DecodeBank(bytes, decoded)) {
        case BankFileContent::Patches:
            bank.patches = std::move(decoded.patches);
            bank.patchCount = decoded.count;
            bank.filePath = path;
            if (limitedValues) *limitedValues = decoded.limitedValues;
            return 1;
        case BankFileContent::Empty:
            std::remove(path.c_str());
            ShowMessage(seam, kFileError, path + " is empty. File deleted.");
            return 0;
        case BankFileContent::NotValid:
            ShowMessage(seam, kFileError, NotABank(path));
            return 0;
    }
    return 0;
}

std::string BankFilePath(const std::string& patchesDirectory, const std::string& name) {
    return patchesDirectory + name + ".mbk";
}

bool AskToOverwrite(const PlatformSeam& seam, const std::string& path) {
    return ShowMessage(seam, kSaveThePatches, path + "\nThis file exists. Do you want to overwrite?",
                       MessageButtons::OkCancel) != Answer::Cancel;
}

StatusMessage LimitedValuesMessage(std::string_view bank, int32_t limitedValues) {
    // The message buffer of the status texts.
    char text[400];
    const std::string name(bank);
    std::snprintf(text, sizeof text, LoadString(kTextValuesLimited).data(), name.c_str(), limitedValues);
    return {kTextValuesLimited, text};
}

int WritePatchBank(const PlatformSeam& seam, const std::string& patchesDirectory, BankRecord& bank) {
    if (bank.modified == kBankUnchanged) return kTextNothingToSave;
    if (bank.patchCount == 0) return WriteEmptyBank(seam, patchesDirectory, bank);
    if (bank.name.empty()) {
        SetControlText(seam, kBankNameEdit, LoadString(kTextBankNamePrompt));
        SelectAllText(seam, kBankNameEdit);
        return kTextNameTheBank;
    }
    const std::string path = BankFilePath(patchesDirectory, bank.name);
    if (bank.modified == kBankRenamed && FileExists(path) && !AskToOverwrite(seam, path)) return 0;
    // The per-user patches directory of an installed program appears with its first bank.
    MakeWritableDirectory(patchesDirectory);
    std::string error;
    if (!ReplaceFile(path, EncodeBank(bank), error)) {
        ShowMessage(seam, kFileError, path + "\ncould not be saved: " + error);
        return 0;
    }
    for (PatchRecord& patch : bank.patches)
        if (IsStored(patch)) patch.flags = kPatchStored;
    bank.filePath = path;
    bank.modified = kBankUnchanged;
    return kTextSavedBank;
}

}  // namespace morsello
