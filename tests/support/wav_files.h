// WAV files for sound-file tests: a byte-level builder for crafted files, sox-made files, a temp dir.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace morsello::testing {

using Bytes = std::vector<uint8_t>;

inline void AppendU16(Bytes& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32(Bytes& bytes, uint32_t value) {
    AppendU16(bytes, value & 0xFFFF);
    AppendU16(bytes, value >> 16);
}

inline void AppendTag(Bytes& bytes, std::string_view tag) { bytes.insert(bytes.end(), tag.begin(), tag.end()); }

inline uint16_t U16At(const Bytes& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

inline uint32_t U32At(const Bytes& bytes, std::size_t at) {
    return U16At(bytes, at) | (static_cast<uint32_t>(U16At(bytes, at + 2)) << 16);
}

// A chunk: id, size, payload and the pad byte of an odd payload. declaredSize, when given,
// replaces the payload's size in the header (for truncated or lying chunks).
inline Bytes Chunk(std::string_view id, const Bytes& payload, int64_t declaredSize = -1) {
    Bytes bytes;
    AppendTag(bytes, id);
    AppendU32(bytes, declaredSize < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(declaredSize));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (payload.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

struct FormatFields {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1;     // -1: 2 bytes per channel
    std::size_t extra = 0;   // bytes appended to the 16 standard ones
};

inline Bytes FormatChunk(const FormatFields& f) {
    const uint16_t blockAlign = static_cast<uint16_t>(f.blockAlign < 0 ? 2 * f.channels : f.blockAlign);
    Bytes payload;
    AppendU16(payload, f.formatTag);
    AppendU16(payload, f.channels);
    AppendU32(payload, f.rate);
    AppendU32(payload, f.rate * blockAlign);
    AppendU16(payload, blockAlign);
    AppendU16(payload, f.bits);
    payload.resize(payload.size() + f.extra, 0);
    return Chunk("fmt ", payload);
}

inline Bytes PcmBytes(const std::vector<int16_t>& samples) {
    Bytes bytes;
    for (const int16_t s : samples) AppendU16(bytes, static_cast<uint16_t>(s));
    return bytes;
}

// "RIFF", size, "WAVE", then the chunks as given.
inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    AppendTag(body, "WAVE");
    for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes bytes;
    AppendTag(bytes, "RIFF");
    AppendU32(bytes, static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// A plain PCM file of the given interleaved samples.
inline Bytes PcmWav(const std::vector<int16_t>& samples, FormatFields format = {}) {
    return Riff({FormatChunk(format), Chunk("data", PcmBytes(samples))});
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory under the system temp dir, removed with everything in it.
struct TempDir {
    std::filesystem::path path;

    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morsello-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::filesystem::path file = path / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
};

inline bool HaveSox() { return std::system("sox --version > /dev/null 2>&1") == 0; }

// Runs "sox <before> <dir/name> <effects>"; returns the output's path, or an empty string when
// sox failed.
inline std::string Sox(const TempDir& dir, const std::string& name, const std::string& before,
                       const std::string& effects = "") {
    const std::string out = (dir.path / name).string();
    const std::string command = "sox " + before + " '" + out + "' " + effects + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? out : std::string();
}

// The samples of a WAV file as sox decodes them: interleaved signed 16-bit.
inline std::vector<int16_t> SoxSamples(const TempDir& dir, const std::string& wav) {
    const std::string raw = Sox(dir, "decoded.raw", "'" + wav + "' -t raw -e signed-integer -b 16 -L");
    const Bytes bytes = ReadFileBytes(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(U16At(bytes, 2 * i));
    return samples;
}

}  // namespace morsello::testing
