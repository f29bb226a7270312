// The byte layout of a bank file: a 12-byte header, then one variable-length record per patch.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "patches/patch_record.h"

namespace morsello {

// Header, little-endian.
constexpr std::size_t kMagicAt = 0;    // "Mbnk"
constexpr std::size_t kVersionAt = 4;  // unsigned, 100; not tested on reading
constexpr std::size_t kCountAt = 8;    // unsigned, the number of records that follow
constexpr std::size_t kHeaderSize = 12;
constexpr uint32_t kBankVersion = 100;

// Patch record, 120 + L bytes.
constexpr std::size_t kRecordFlagsAt = 0;       // 1 byte, then 3 reserved zero bytes
constexpr std::size_t kRecordNameLengthAt = 4;  // L, unsigned: the name with its terminating zero
constexpr std::size_t kRecordNameAt = 8;        // L bytes, then the 28 signed values
constexpr std::size_t kRecordValuesSize = 4 * kParamCount;
constexpr std::size_t kRecordFixedSize = kRecordNameAt + kRecordValuesSize;

// What a file's bytes hold.
enum class BankFileContent { Patches, Empty, NotValid };

struct DecodedBank {
    std::array<PatchRecord, kSlotCount> patches{};  // records in order from slot 1; the rest empty
    int32_t count = 0;
    int32_t limitedValues = 0;  // stored values that lay outside what their slider reaches
};

// Patches when the bytes are a whole bank file of 1 to 20 records, each with its stored bit set;
// Empty when the header says 0 records; NotValid for a wrong magic, a count above 20, a name
// longer than the bytes left, a record cut short or a record without its stored bit. Bytes after
// the last record are ignored. A value outside what its slider reaches (a damaged or hand-made
// file; the engine is not made for such values) becomes the nearer end of that range.
BankFileContent DecodeBank(std::span<const uint8_t> bytes, DecodedBank& bank);

// A bank file of the bank's stored patches in slot order, each with flags exactly 1.
std::vector<uint8_t> EncodeBank(const BankRecord& bank);

}  // namespace morsello
