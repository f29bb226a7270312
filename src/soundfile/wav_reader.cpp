// Loading a 16-bit PCM WAV file as the source sound, with its guard frames and loudness table.
#include "soundfile/wav_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "app/little_endian.h"
#include "app/regular_file.h"
#include "engine/fixed_point.h"

namespace morsello {
namespace {

// The 20 bytes that open a WAV file: "RIFF", RIFF size, "WAVE", "fmt ", format chunk size.
constexpr std::size_t kLeadSize = 20;
constexpr std::size_t kRiffTagAt = 0;
constexpr std::size_t kWaveTagAt = 8;
constexpr std::size_t kFmtTagAt = 12;
constexpr std::size_t kFmtSizeAt = 16;

// The fields of the format chunk that a load uses; a longer chunk is skipped past them.
constexpr std::size_t kFormatFieldsSize = 16;
constexpr std::size_t kFormatTagAt = 0;
constexpr std::size_t kChannelsAt = 2;
constexpr std::size_t kRateAt = 4;
constexpr std::size_t kAverageBytesAt = 8;
constexpr std::size_t kBlockAlignAt = 12;
constexpr std::size_t kBitsAt = 14;

// A chunk header: four-character id, 32-bit size.
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kChunkSizeAt = 4;

constexpr uint16_t kPcmTag = 1;
constexpr uint16_t kSupportedBits = 16;
// Above this source rate rateRatio (output rate * 2048 / source rate) is 0 at 8000 Hz output.
constexpr uint32_t kMaxSourceRate = 16384000;
// 28-bit source phase units over the whole sound; more frames than this make unitsPerFrame 0.
constexpr uint32_t kPhaseUnits = static_cast<uint32_t>(kPhaseOne);
constexpr uint32_t kMaxFrames = kPhaseUnits;
// The renderer reads frames F and F+1 behind the data.
constexpr uint32_t kTailFrames = 2;
// The data is read as it lies in the file, little-endian 16-bit samples.
static_assert(std::endian::native == std::endian::little);

constexpr int kAmptableBlock = 100;       // source frames per amptable entry
constexpr int32_t kMinMeasuredEntries = 20;
constexpr int kWarmUpBlocks = 19;         // blocks n-20 .. n-2 settle the filter before frame 0
constexpr double kTwoPi = 6.28318530718;
constexpr double kCornerHz = 10.0;
constexpr double kFullScale = 32767.0;

constexpr std::string_view kErrorTitle = "Soundfile error";
constexpr std::string_view kTooLarge = "Memory allocation error - sound file too large";
constexpr std::string_view kAmptableError = "Memory allocation error for amptable";

bool HasTag(const uint8_t* bytes, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), bytes, [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

// Chunk sizes are followed by a pad byte when odd.
bool SkipChunk(RegularFile& file, uint64_t size) { return SkipBytes(file, size + (size & 1)); }

std::string NotWav(const std::string& path) { return "Error: " + path + " is not a WAV file"; }

// Reads the lead and the format chunk's fields; positions the file behind the format chunk.
std::string ReadFormat(RegularFile& file, const std::string& path, WaveFormat& format) {
    uint8_t lead[kLeadSize];
    if (!ReadExactly(file, lead, kLeadSize) || !HasTag(lead + kRiffTagAt, "RIFF") ||
        !HasTag(lead + kWaveTagAt, "WAVE") || !HasTag(lead + kFmtTagAt, "fmt ")) {
        return NotWav(path);
    }
    const uint32_t formatSize = ReadU32(lead + kFmtSizeAt);
    if (formatSize < kFormatFieldsSize) return "Error: Format block too short";
    uint8_t fields[kFormatFieldsSize];
    if (!ReadExactly(file, fields, kFormatFieldsSize)) return NotWav(path);
    if (ReadU16(fields + kBitsAt) != kSupportedBits) return "Error: Only 16-bit sound files supported";
    if (ReadU16(fields + kFormatTagAt) != kPcmTag) return "Error: Unsupported wave file type";

    format.channels = ReadU16(fields + kChannelsAt);
    format.samplesPerSecond = ReadU32(fields + kRateAt);
    format.averageBytesPerSecond = ReadU32(fields + kAverageBytesAt);
    format.blockAlign = ReadU16(fields + kBlockAlignAt);
    format.bitsPerSample = ReadU16(fields + kBitsAt);
    if (format.channels == 0 || format.blockAlign < 2u * format.channels) return "Error: Invalid block align";
    if (format.samplesPerSecond == 0 || format.samplesPerSecond > kMaxSourceRate) {
        return "Error: Unsupported sample rate";
    }
    if (!SkipChunk(file, formatSize - kFormatFieldsSize)) {
        return "Error: Could not find sound data block";
    }
    return {};
}

// Walks the chunks behind the format chunk up to the "data" header; returns its size in dataSize.
std::string FindData(RegularFile& file, uint32_t& dataSize) {
    for (;;) {
        uint8_t header[kChunkHeaderSize];
        if (!ReadExactly(file, header, kChunkHeaderSize)) return "Error: Could not find sound data block";
        const uint32_t size = ReadU32(header + kChunkSizeAt);
        if (HasTag(header, "data")) {
            dataSize = size;
            return {};
        }
        if (!SkipChunk(file, size)) return "Error: Could not find sound data block";
    }
}

// The data chunk as interleaved samples, read straight into the block, then two zeroed frames
// with the guard samples that join the end to the start. The renderer reads frame F+1 at most
// (and that only from a one-channel sound), so the tail stays two frames long whatever
// 2^28 mod H is: for a sound of a few frames that remainder is nearly 2^28 frames.
std::string ReadSamples(RegularFile& file, const std::string& path, uint32_t dataSize, SourceSound& sound) {
    const uint32_t channels = sound.format.channels;
    const uint32_t blockAlign = sound.format.blockAlign;
    const uint32_t frames = dataSize / blockAlign;
    if (frames == 0) return "Error: Empty data block";
    if (frames > kMaxFrames) return std::string(kTooLarge);

    const int32_t unitsPerFrame = static_cast<int32_t>(kPhaseUnits / frames);
    const int32_t divisor = unitsPerFrame + static_cast<int32_t>(channels / 2);
    const uint64_t blockBytes = uint64_t{dataSize} + kTailFrames * blockAlign;
    if (blockBytes > UINT32_MAX) return std::string(kTooLarge);
    // No block is taken for data that the file does not hold.
    if (dataSize > BytesLeft(file)) return "Error reading data from " + path;

    std::vector<int16_t>& samples = sound.loadedSamples;
    try {
        samples.assign((blockBytes + 1) / 2, 0);
    } catch (const std::bad_alloc&) {
        return std::string(kTooLarge);
    }
    if (!ReadExactly(file, samples.data(), dataSize)) return "Error reading data from " + path;

    // A partial last frame lies behind the whole frames and is cleared with the tail.
    const std::size_t end = std::size_t{channels} * frames;
    std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(end), std::size_t{channels} * kTailFrames, int16_t{0});
    samples[end + 1] = static_cast<int16_t>((samples[0] + samples[end]) / 2);
    if (channels == 2) samples[end + 2] = static_cast<int16_t>((samples[end + 1] + samples[1]) / 2);

    sound.samples = samples.data();
    sound.frames = static_cast<int32_t>(frames);
    sound.channels = static_cast<int16_t>(channels);
    sound.channelSelect = channels == 2 ? 3 : 1;
    sound.unitsPerFrame = unitsPerFrame;
    sound.unitsPerFrameF = static_cast<float>(divisor);
    return {};
}

// Everything a load does up to the engine fields; an empty result means success.
std::string ReadSource(GrainEngine& engine, uint32_t outputRate, const std::string& path) {
    RegularFile file;
    switch (OpenRegularFile(path, file)) {
        case OpenOutcome::Opened: break;
        case OpenOutcome::Missing: return "Error: Could not open " + path;
        // Nothing to read a WAV file's first bytes from.
        case OpenOutcome::NotRegular: return NotWav(path);
    }

    SourceSound loaded;
    loaded.format = engine.source.format;
    if (std::string error = ReadFormat(file, path, loaded.format); !error.empty()) return error;
    uint32_t dataSize = 0;
    if (std::string error = FindData(file, dataSize); !error.empty()) return error;
    if (dataSize == 0) return "Error: Empty data block";

    // The previous block goes before the new one is taken; the tone stands in meanwhile.
    UseTestTone(engine.source, engine.tables, false);
    if (std::string error = ReadSamples(file, path, dataSize, loaded); !error.empty()) return error;
    if (std::string error; !BuildAmptable(loaded, error)) return error;

    engine.source = std::move(loaded);
    engine.source.samples = engine.source.loadedSamples.data();
    engine.rateRatio = RateRatio(static_cast<int32_t>(outputRate), engine.source.format.samplesPerSecond);
    return {};
}

// One-pole low-pass over the squared first channel, and the loudest block root seen.
struct LoudnessFilter {
    float c0 = 0.0f;
    float c1 = 0.0f;
    double y = 0.0;
    float peak = 0.0f;
};

// One filter step per frame over blocks first..last; each block's root goes into work.
void FilterBlocks(const SourceSound& source, LoudnessFilter& filter, int32_t first, int32_t last,
                  std::vector<float>& work) {
    const std::size_t stride = static_cast<std::size_t>(source.channels);
    const int16_t* x = source.samples + std::size_t{static_cast<uint32_t>(first)} * kAmptableBlock * stride;
    const double c0 = filter.c0;
    const double c1 = filter.c1;
    double y = filter.y;
    for (int32_t k = first; k <= last; ++k) {
        for (int i = 0; i < kAmptableBlock; ++i, x += stride) {
            const int32_t square = int32_t{*x} * *x;
            y = c0 * square + c1 * y;
        }
        const double e = std::sqrt(y);
        work[static_cast<std::size_t>(k)] = static_cast<float>(e);
        if (e > static_cast<double>(filter.peak)) filter.peak = work[static_cast<std::size_t>(k)];
    }
    filter.y = y;
}

}  // namespace

int LoadSoundfile(GrainEngine& engine, WaveFormat& outputFormat, const PlatformSeam& seam,
                  const std::string& path) {
    const std::string error = ReadSource(engine, outputFormat.samplesPerSecond, path);
    if (error.empty()) return 1;
    SelectTestTone(engine, outputFormat, true);
    ShowMessage(seam, kErrorTitle, error);
    return 0;
}

int BuildAmptable(SourceSound& source, std::string& message) {
    const int32_t n = source.frames / kAmptableBlock;
    std::vector<float> work;
    try {
        source.amptable.assign(static_cast<std::size_t>(n), static_cast<int16_t>(kFlatLoudness));
        if (n < kMinMeasuredEntries) return 1;
        work.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        message = kAmptableError;
        return 0;
    }

    // One-pole low-pass with a 10 Hz corner at the source rate.
    const double omega = kTwoPi / static_cast<double>(source.format.samplesPerSecond);
    const double b = 2.0 - std::cos(kCornerHz * omega);
    const double a = b - std::sqrt(b * b - 1.0);
    LoudnessFilter filter{.c0 = static_cast<float>(1.0 - a), .c1 = static_cast<float>(a)};

    // Warm-up over the blocks before the last, so that the start is filtered as if the sound looped.
    FilterBlocks(source, filter, n - 1 - kWarmUpBlocks, n - 2, work);
    FilterBlocks(source, filter, 0, n - 2, work);

    // Scale to the loudest block; silence stays 0.
    const float peak = filter.peak;
    const float scale = peak > 0.0f ? static_cast<float>(kFullScale / static_cast<double>(peak)) : 0.0f;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const double scaled = static_cast<double>(work[static_cast<std::size_t>(k)]) * static_cast<double>(scale);
        source.amptable[static_cast<std::size_t>(k)] = static_cast<int16_t>(T(scaled));
    }
    source.amptable[static_cast<std::size_t>(n - 1)] =
        static_cast<int16_t>((source.amptable[0] + source.amptable[static_cast<std::size_t>(n - 2)]) / 2);
    return 1;
}

}  // namespace morsello
