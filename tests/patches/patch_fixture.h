// A fresh instrument with a fake platform and its own patches directory, for the patch tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "params/parameter_store.h"
#include "support/fake_platform.h"
#include "support/wav_files.h"

namespace morsello::testing {

class PatchTest : public ::testing::Test {
protected:
    PatchTest() {
        InitInstrument(*instrument);
        instrument->platform = platform.Seam();
        instrument->patchesDirectory = dir.path.string() + "/";
    }

    Banks& banks() { return instrument->banks; }
    BankRecord& bank(int b) { return instrument->banks.banks[b]; }
    std::string BankPath(const std::string& name) const { return (dir.path / (name + ".mbk")).string(); }

    // A slider move, as the user makes it.
    void Slide(ParamId id, int32_t value) { SetFromSlider(instrument->params, id, value, Clock(*instrument)); }

    std::array<int32_t, kParamCount> Targets() const {
        std::array<int32_t, kParamCount> targets{};
        for (int k = 0; k < kParamCount; ++k) targets[k] = Target(instrument->params, static_cast<ParamId>(k));
        return targets;
    }

    // Makes a loaded sound the source, as far as patch names are concerned.
    void UseLoadedSound(const std::string& path) {
        SourceSound& source = instrument->engine.source;
        source.loadedSamples.assign(64, 0);
        source.samples = source.loadedSamples.data();
        instrument->soundPath = path;
    }

    std::vector<std::string> FilesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
    FakePlatform platform;
    TempDir dir;
};

// Values 0 to 27 that differ per parameter and per seed, from min + 1 to max of each row (the
// values whose positions a slider can draw), negative where the range has them.
inline std::array<int32_t, kParamCount> SampleValues(int32_t seed) {
    std::array<int32_t, kParamCount> values{};
    for (int k = 0; k < kParamCount; ++k) {
        const SliderSpec& row = SliderTable[k];
        values[k] = row.min + 1 + (seed * 37 + k * 11) % (row.max - row.min);
    }
    return values;
}

// One record by hand from the format table: flags, 3 reserved bytes, L, the name, 28 values.
inline void AppendRecord(Bytes& bytes, const std::string& name, const std::array<int32_t, kParamCount>& values,
                         uint8_t flags = 1, bool terminate = true) {
    bytes.push_back(flags);
    bytes.insert(bytes.end(), {0, 0, 0});
    AppendU32(bytes, static_cast<uint32_t>(name.size() + (terminate ? 1 : 0)));
    AppendTag(bytes, name);
    if (terminate) bytes.push_back(0);
    for (const int32_t v : values) AppendU32(bytes, static_cast<uint32_t>(v));
}

inline Bytes BankHeader(uint32_t count, uint32_t version = 100, std::string_view magic = "Mbnk") {
    Bytes bytes;
    AppendTag(bytes, magic);
    AppendU32(bytes, version);
    AppendU32(bytes, count);
    return bytes;
}

// A bank file of n records named "p1", "p2", ... with SampleValues(1), SampleValues(2), ...
inline Bytes BankFile(int n) {
    Bytes bytes = BankHeader(static_cast<uint32_t>(n));
    for (int i = 1; i <= n; ++i) AppendRecord(bytes, "p" + std::to_string(i), SampleValues(i));
    return bytes;
}

inline std::vector<char> Name(const std::string& text) {
    std::vector<char> name(text.begin(), text.end());
    name.push_back('\0');
    return name;
}

}  // namespace morsello::testing
