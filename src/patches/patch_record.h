// Patch and bank records: a patch is a snapshot of the 28 parameter targets, a bank holds 20 slots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/slider_table.h"

namespace morsello {

constexpr int kSlotCount = 20;      // slots 1 to 20 of a bank are patches 0 to 19
constexpr int kBankNameSize = 64;   // the name field with its terminating zero
constexpr int kBankNameMax = kBankNameSize - 1;

// Bits of PatchRecord::flags; the program sets no other bit.
constexpr uint8_t kPatchStored = 1;   // the slot holds a patch
constexpr uint8_t kPatchUnsaved = 2;  // stored after the bank was last saved

struct PatchRecord {
    uint8_t flags = 0;
    // The name's bytes as they are kept in bank files, terminating zero included; their count is
    // the name length, 0 when there is no name. The name is the sound the patch was made with and
    // is never shown nor used by recall.
    std::vector<char> name;
    std::array<int32_t, kParamCount> values{};  // targets of parameters 0 to 27, ChangeTime last
};

// Values of BankRecord::modified.
constexpr int32_t kBankUnchanged = 0;       // nothing to save
constexpr int32_t kBankPatchesChanged = 1;  // patches stored or cleared since the last save or load
constexpr int32_t kBankRenamed = 2;         // the name was changed

struct BankRecord {
    std::string name;  // at most kBankNameMax characters; the file name without ".mbk"; may be empty
    // The file the patches were last read from or saved to; empty when none (never saved, closed).
    std::string filePath;
    int32_t modified = kBankUnchanged;
    int32_t patchCount = 0;  // the number of patches whose stored bit is set
    std::array<PatchRecord, kSlotCount> patches{};
};

inline bool IsStored(const PatchRecord& patch) { return (patch.flags & kPatchStored) != 0; }
inline bool IsUnsaved(const PatchRecord& patch) { return (patch.flags & kPatchUnsaved) != 0; }
inline int32_t NameLength(const PatchRecord& patch) { return static_cast<int32_t>(patch.name.size()); }

// Replaces the name by text and its terminating zero.
void SetPatchName(PatchRecord& patch, std::string_view text);

// Empties a slot: no flag, no name. The values stay, as they do in a cleared slot.
void EmptySlot(PatchRecord& patch);

}  // namespace morsello
