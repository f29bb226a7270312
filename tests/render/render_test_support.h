// Running morsello-render in tests, in-process and as a program, and reading back what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "morsello-render/render_options.h"
#include "morsello-render/render_session.h"
#include "support/wav_files.h"

namespace morsello::testing {

// A file as the recording writes it: the 48-byte header, then 16-bit samples.
struct RenderedWav {
    uint32_t riffSize = 0;
    uint32_t formatChunkSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t averageBytes = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint32_t dataSize = 0;
    std::size_t fileSize = 0;
    std::vector<int16_t> samples;

    std::size_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// nullopt when the file is missing, shorter than its header or its tags are wrong.
std::optional<RenderedWav> ReadRenderedWav(const std::filesystem::path& path);

// Interleaved samples of frames [first, last).
std::vector<int16_t> FrameRange(const RenderedWav& wav, std::size_t first, std::size_t last);
bool AllSilent(const std::vector<int16_t>& samples);

struct InProcessRun {
    ParsedCommand command;
    SessionResult result;
    std::string errors;  // what the session wrote to its error stream
};

// Parses the words as the command line and runs the session when they parse.
InProcessRun RunInProcess(const std::vector<std::string>& words);

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program (the MORSELLO_RENDER environment variable) with the words; its output
// goes through files in scratch. shellSetup runs in the same shell first (limits, traps).
ToolRun RunTool(const std::vector<std::string>& words, const TempDir& scratch, const std::string& shellSetup = "");

// Sound files made once for a test program: a 1 s stereo file with a different tone on each
// channel, a 1 s mono file and a text file that is no WAV file.
struct TestSounds {
    TestSounds();

    TempDir dir;
    std::string stereo;
    std::string mono;
    std::string notWav;
};
const TestSounds& Sounds();

}  // namespace morsello::testing
