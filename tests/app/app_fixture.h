// A started instrument on a fake platform and a fake device, in a directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/start_up.h"
#include "support/fake_platform.h"
#include "support/fake_wave_out.h"
#include "support/wav_files.h"

namespace morsello::testing {

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        instrument->platform = platform.Seam();
        instrument->platform.endProgram = [this](int result) { endResult = result; };
        instrument->platform.chooseFile = [this](const FileChoice& choice) {
            choices.push_back(choice);
            return chosenFile;
        };
        instrument->waveOut = device.Table();
        instrument->output.rate = 8000;
        instrument->output.bufferFrames = 500;
        std::filesystem::create_directory(dir.path / "Patches");
        StartInstrument(*instrument, Directories());
    }

    AppDirectories Directories() const {
        const std::string root = dir.path.string();
        return {root + "/", root + "/Patches/", root};
    }

    // A two-channel sound of 4000 frames, loud in its first half and quiet in its second.
    std::string WriteStereoSound(const std::string& name) const {
        std::vector<int16_t> samples;
        for (int frame = 0; frame < 4000; ++frame) {
            const int16_t level = frame < 2000 ? 20000 : 300;
            const int16_t sign = frame % 2 == 0 ? 1 : -1;
            samples.push_back(static_cast<int16_t>(sign * level));
            samples.push_back(static_cast<int16_t>(-sign * level));
        }
        return dir.Write(name, PcmWav(samples, FormatFields{1, 2, 22050}));
    }

    FakePlatform platform;
    FakeWaveOut device;
    TempDir dir;
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
    std::optional<int> endResult;
    std::optional<std::string> chosenFile;  // what the file dialog answers; nothing = cancelled
    std::vector<FileChoice> choices;
};

}  // namespace morsello::testing
