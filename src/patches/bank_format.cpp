// Bank files to and from bytes, field by field in little-endian order.
#include "patches/bank_format.h"

#include <algorithm>
#include <string_view>

#include "app/little_endian.h"

namespace morsello {

namespace {

constexpr std::string_view kMagic = "Mbnk";

// Goes through a four-byte field so that WriteU32 decides the byte order, the counterpart of
// ReadU32 in DecodeBank.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t field[4];
    WriteU32(field, value);
    bytes.insert(bytes.end(), field, field + 4);
}

// Nothing is placed by offset, so these appends must keep the order of kMagicAt, kVersionAt and
// kCountAt.
void PutHeader(std::vector<uint8_t>& bytes, uint32_t count) {
    bytes.insert(bytes.end(), kMagic.begin(), kMagic.end());
    PutU32(bytes, kBankVersion);
    PutU32(bytes, count);
}

void PutRecord(std::vector<uint8_t>& bytes, const PatchRecord& patch) {
    // Writes the stored bit alone, so an unsaved mark in the patch's flags never reaches the file.
    bytes.push_back(kPatchStored);
    bytes.insert(bytes.end(), 3, 0);
    PutU32(bytes, static_cast<uint32_t>(patch.name.size()));
    bytes.insert(bytes.end(), patch.name.begin(), patch.name.end());
    for (const int32_t value : patch.values) PutU32(bytes, static_cast<uint32_t>(value));
}

// Reads the record at the front of rest into patch, counting the values it limits; returns its
// size, or 0 when it does not fit.
std::size_t GetRecord(std::span<const uint8_t> rest, PatchRecord& patch, int32_t& limitedValues) {
    // Must come before the name length is read, and it keeps the subtraction in the next test from
    // wrapping below zero. With 130 bytes left, a name of up to 10 bytes fits, as the fixed part
    // takes 120.
    if (rest.size() < kRecordFixedSize) return 0;
    const uint32_t nameLength = ReadU32(&rest[kRecordNameLengthAt]);
    if (nameLength > rest.size() - kRecordFixedSize) return 0;
    patch.flags = rest[kRecordFlagsAt];
    const auto name = rest.subspan(kRecordNameAt, nameLength);
    patch.name.assign(name.begin(), name.end());
    const auto values = rest.subspan(kRecordNameAt + nameLength, kRecordValuesSize);
    for (int k = 0; k < kParamCount; ++k) {
        // The cast brings back negative values: stored bytes FF FF FF FF read as -1.
        const auto stored = static_cast<int32_t>(ReadU32(&values[4 * static_cast<std::size_t>(k)]));
        patch.values[k] = LimitToReach(static_cast<ParamId>(k), stored);
        if (patch.values[k] != stored) ++limitedValues;
    }
    return kRecordFixedSize + nameLength;
}

}  // namespace

BankFileContent DecodeBank(std::span<const uint8_t> bytes, DecodedBank& bank) {
    // The size is tested first, so neither the magic comparison nor the count is read past the
    // end.
    if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin() + kMagicAt))
        return BankFileContent::NotValid;
    const uint32_t count = ReadU32(&bytes[kCountAt]);
    if (count == 0) return BankFileContent::Empty;
    // Tested before the loop, since the count indexes bank.patches, which has kSlotCount entries.
    if (count > kSlotCount) return BankFileContent::NotValid;
    std::span<const uint8_t> rest = bytes.subspan(kHeaderSize);
    for (uint32_t i = 0; i < count; ++i) {
        PatchRecord& patch = bank.patches[i];
        // A record that fails later leaves the earlier ones already written into bank; bank.count
        // is set only after the last record, so the contents count only when Patches is returned.
        const std::size_t size = GetRecord(rest, patch, bank.limitedValues);
        if (size == 0 || !IsStored(patch)) return BankFileContent::NotValid;
        rest = rest.subspan(size);
    }
    bank.count = static_cast<int32_t>(count);
    return BankFileContent::Patches;
}

std::vector<uint8_t> EncodeBank(const BankRecord& bank) {
    const auto count = std::count_if(bank.patches.begin(), bank.patches.end(), IsStored);
    std::vector<uint8_t> bytes;
    PutHeader(bytes, static_cast<uint32_t>(count));
    // Slot numbers are not written: patches stored in slots 3 and 7 become the first two records,
    // and DecodeBank puts them into slots 1 and 2.
    for (const PatchRecord& patch : bank.patches)
        if (IsStored(patch)) PutRecord(bytes, patch);
    return bytes;
}

}  // namespace morsello
