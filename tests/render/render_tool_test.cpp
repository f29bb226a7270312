// The morsello-render program itself: help, version, exit codes, stderr and the file it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/grain_engine.h"
#include "morsello-render/outcome.h"
#include "morsello-render/render_progress.h"
#include "render/render_test_support.h"
#include "soundfile/wav_reader.h"
#include "support/fake_platform.h"
#include "support/special_files.h"

namespace morsello::testing {
namespace {

// Runs the built program through the shell and checks its exit code, its two output streams and
// the file at OutPath(). Each test has its own fixture and so its own directory, which holds both
// the rendered file and the captured output. Where the bytes matter, the file is compared with a
// second render, made in-process or with other options. The killed render is spawned directly,
// because RunTool returns only after the program has ended.
class RenderTool : public ::testing::Test {
protected:
    // Only names the file. Tests that expect a refusal check that it does not exist afterwards.
    std::string OutPath() const { return (dir.path / "out.wav").string(); }

    TempDir dir;
};

TEST_F(RenderTool, HelpListsEveryOption) {
    const ToolRun run = RunTool({"--help"}, dir);
    EXPECT_EQ(run.exitCode, kExitSuccess);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.out.rfind("Usage: morsello-render -o FILE", 0), 0u) << run.out;
    for (const char* option : {"-o FILE", "--sound FILE", "--rate HZ", "--stereo", "--buffer-frames N", "--frames N",
                               "--seconds S", "--set NAME=VALUE", "--at FRAME:NAME=VALUE", "--stop-at FRAME",
                               "--hard-stop", "--no-restart-loop", "--sync-grain", "--channels left|right|both", "--patch BANKFILE:SLOT",
                               "--midi FRAME:BYTES", "--midi-file FILE", "--midi-channel N", "--midi-response K=WORD",
                               "--banks DIR", "--stats", "--help", "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(run.err.empty());
}

TEST_F(RenderTool, VersionIsTheProjectVersion) {
    const ToolRun run = RunTool({"--version"}, dir);
    EXPECT_EQ(run.exitCode, kExitSuccess);
    EXPECT_EQ(run.out, "morsello-render " MORSELLO_VERSION "\n");
}

// Every case in the list gets a usable -o, so the words after it are the only reason for the
// refusal. A sound file that is missing counts as bad input here, while one that exists but does
// not load exits with kExitFailure in the next test.
TEST_F(RenderTool, BadInputExitsTwoWithOneLineAndWritesNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--set", "Foo=1"},
        {"--set", "OutputAmp=1026"},
        {"--rate", "7999"},
        {"--frames", "abc"},
        {"--sound", (dir.path / "missing.wav").string()},
        {"--channels", "left"},  // the test tone has one channel
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> words = {"-o", OutPath()};
        words.insert(words.end(), c.begin(), c.end());
        const ToolRun run = RunTool(words, dir);
        EXPECT_EQ(run.exitCode, kExitBadInput) << c[0];
        EXPECT_TRUE(run.out.empty()) << c[0];
        EXPECT_EQ(run.err.rfind("morsello-render: ", 0), 0u) << run.err;
        // The first newline is also the last character, so there is exactly one line. Empty text
        // would pass this too, as both sides wrap to npos; the prefix check above rules that out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(OutPath())) << c[0];
    }
    EXPECT_EQ(RunTool({"--frames", "100"}, dir).exitCode, kExitBadInput);  // no -o
}

TEST_F(RenderTool, SoundThatDoesNotLoadExitsOne) {
    const ToolRun run = RunTool({"-o", OutPath(), "--sound", Sounds().notWav}, dir);
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.err.rfind("morsello-render: Soundfile error: ", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(OutPath()));
}

TEST_F(RenderTool, WriteFailureMidwayExitsOneAndLeavesNoFile) {
    // A 16 KiB file size limit takes the header and one 8192-byte buffer, not the second; with
    // SIGXFSZ ignored the write comes back short.
    const ToolRun run = RunTool({"-o", OutPath(), "--frames", "40960"}, dir, "trap '' XFSZ; ulimit -f 16; ");
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.err, "morsello-render: Soundfile error: Error writing soundfile\n");
    EXPECT_FALSE(std::filesystem::exists(OutPath()));
}

// The same session words go to the program and to RunInProcess with only the output path changed,
// so the files must match byte for byte. This holds only while a render depends on nothing but its
// words.
TEST_F(RenderTool, RenderIsQuietOffATerminalAndWritesWhatTheSessionRenders) {
    const std::vector<std::string> session = {"--sound", Sounds().stereo, "--stereo", "--seconds", "2",
                                              "--set", "PanRnd=256", "--at", "8192:GrainPitch=7000"};
    std::vector<std::string> words = {"-o", OutPath()};
    words.insert(words.end(), session.begin(), session.end());
    const ToolRun run = RunTool(words, dir);
    EXPECT_EQ(run.exitCode, kExitSuccess) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;

    const std::string inProcessPath = (dir.path / "in-process.wav").string();
    words = {"-o", inProcessPath};
    words.insert(words.end(), session.begin(), session.end());
    ASSERT_EQ(RunInProcess(words).result.exitCode, kExitSuccess);
    EXPECT_EQ(ReadFileBytes(OutPath()), ReadFileBytes(inProcessPath));
    // 2 s at 22050 are 44100 frames, or 10.8 buffers of 4096. Whole buffers are written, so the
    // file holds 11 of them at 4 bytes a frame: 48 + 180224 bytes.
    EXPECT_EQ(ReadFileBytes(OutPath()).size(), 48u + 11 * 4096 * 4);  // 44100 frames in 11 buffers
}

// --stats adds one line at the end, the same file is written (also with three threads), and the
// factor is the length of the sound over the time the render took (positive; how large depends
// on the machine).
TEST_F(RenderTool, StatsPrintTheRealTimeFactorAndChangeNothingRendered) {
    // The plain render has its own path, so the run with --stats does not overwrite what it is
    // compared with.
    const std::string plain = (dir.path / "plain.wav").string();
    ASSERT_EQ(RunTool({"-o", plain, "--seconds", "1", "--set", "GrainFreq=14000"}, dir).exitCode, kExitSuccess);
    const ToolRun run = RunTool({"-o", OutPath(), "--seconds", "1", "--set", "GrainFreq=14000", "--stats", "--threads", "3"}, dir);
    ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
    EXPECT_EQ(ReadFileBytes(OutPath()), ReadFileBytes(plain));
    // 6 * 4096 = 24576 frames, and 24576 / 22050 = 1.11 s, printed with one decimal.
    const std::string prefix = "morsello-render: 1.1 s of sound in ";  // 6 buffers of 4096 at 22050
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    const std::size_t factorAt = run.err.find("real-time factor ");
    ASSERT_NE(factorAt, std::string::npos) << run.err;
    // The searched text is 17 characters long, so the number starts right after it; stod stops at
    // the newline.
    EXPECT_GT(std::stod(run.err.substr(factorAt + 17)), 0.0) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
}

// The factor is frames / rate / seconds: 441000 / 44100 is 10 s, and 10 / 0.5 is 20. With zero
// seconds there is nothing to divide by, so the line leaves the factor out.
TEST(RenderStats, LineWithAndWithoutMeasuredTime) {
    EXPECT_EQ(StatsLine(441000, 44100, 0.5), "10.0 s of sound in 0.5 s, real-time factor 20");
    EXPECT_EQ(StatsLine(48000, 48000, 4.0), "1.0 s of sound in 4 s, real-time factor 0.25");
    EXPECT_EQ(StatsLine(4096, 22050, 0.0), "0.2 s of sound, no time measured");
}

// A sound or bank file that is not a regular file is refused at once: nothing waits for a FIFO's
// writer or reads /dev/zero without end.
TEST_F(RenderTool, SoundAndBankFilesThatAreNotRegularFilesFailAtOnce) {
    SpecialFiles special;
    std::vector<std::vector<std::string>> cases;
    for (const SpecialFile& f : special.files) {
        cases.push_back({"--sound", f.path});
        cases.push_back({"--patch", f.path + ":1"});
    }
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        std::vector<std::string> words = {"-o", OutPath(), "--frames", "100"};
        words.insert(words.end(), c.begin(), c.end());
        // Should the program wait on a file after all, timeout ends it after 60 s with a status of
        // its own, and the exit code check fails instead of the test hanging.
        const ToolRun run = RunTool(words, dir, "timeout 60 ");
        EXPECT_EQ(run.exitCode, kExitFailure);
        // Takes the ":1" slot off again, since the bank message names the file alone.
        const std::string path = c[1].substr(0, c[1].size() - (c[0] == "--patch" ? 2 : 0));
        const std::string expected = c[0] == "--sound" ? "Soundfile error: Error: " + path + " is not a WAV file"
                                                       : "File error: " + path + " is not a valid Morsello patch bank file";
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(OutPath()));
    }
}

// The header's sizes follow the data while the file is written: a render killed mid-way leaves a
// WAV that our reader and sox read up to its last second.
TEST_F(RenderTool, AKilledRenderLeavesAFileThatReadsUpToItsLastSecond) {
    const char* program = std::getenv("MORSELLO_RENDER");
    ASSERT_NE(program, nullptr);
    const std::string out = OutPath();
    std::vector<std::string> words = {program, "-o", out, "--rate", "48000", "--stereo", "--buffer-frames", "1024",
                                      "--seconds", "600"};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // Bytes in one second: 48000 frames of two 16-bit samples.
    constexpr uint64_t kSecond = 48000 * 4;
    // Gives 0 while the program has not made the file yet, so the loop below keeps waiting.
    const auto size = [&out] {
        std::error_code status;
        const std::uintmax_t bytes = std::filesystem::file_size(out, status);
        return status ? 0 : bytes;
    };
    // Waits for three seconds of sound, 576048 bytes with the header, but for no more than about
    // 60 s (6000 naps of 10 ms).
    for (int i = 0; i < 6000 && size() < 48 + 3 * kSecond; ++i) usleep(10000);
    kill(child, SIGKILL);
    int ended = 0;
    // The child must be gone before the file is measured, or the size and the header could still
    // move between the reads.
    ASSERT_EQ(waitpid(child, &ended, 0), child);
    ASSERT_TRUE(WIFSIGNALED(ended)) << "the render ended before it was killed";

    const uint64_t written = std::filesystem::file_size(out) - 48;
    const std::optional<RenderedWav> wav = ReadRenderedWav(out);
    ASSERT_TRUE(wav);
    // The RIFF size leaves out its own tag and size field: 48 - 8 = 40 header bytes plus the data.
    EXPECT_EQ(wav->riffSize, wav->dataSize + 40);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 48000u);
    // The header may trail the data by a second and one buffer of 4096 bytes, so of the three
    // seconds waited for at least 379904 bytes must be declared.
    EXPECT_GE(wav->dataSize, 3 * kSecond - kSecond - 1024 * 4);
    EXPECT_LE(wav->dataSize, written);
    EXPECT_LT(written - wav->dataSize, kSecond + 1024 * 4);  // a second and the buffer being written

    auto engine = std::make_unique<GrainEngine>();
    InitGrainEngine(*engine);
    WaveFormat outputFormat;
    SelectTestTone(*engine, outputFormat, true);
    FakePlatform platform;
    // The program's own loader must accept the cut file too and take its length from the header,
    // not from the file size.
    ASSERT_EQ(LoadSoundfile(*engine, outputFormat, platform.Seam(), out), 1);
    EXPECT_EQ(static_cast<uint32_t>(engine->source.frames), wav->dataSize / 4);

    // Stands after the checks that do not need sox, so those run on every machine.
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    std::FILE* soxi = popen(("soxi -s '" + out + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(soxi, nullptr);
    unsigned long long frames = 0;
    EXPECT_EQ(std::fscanf(soxi, "%llu", &frames), 1);
    EXPECT_EQ(pclose(soxi), 0);
    EXPECT_EQ(frames, wav->dataSize / 4);
    // SoxSamples counts the samples of both channels, so the divisor is 2 here and 4 for frames.
    EXPECT_EQ(SoxSamples(dir, out).size(), wav->dataSize / 2);
}

}  // namespace
}  // namespace morsello::testing
