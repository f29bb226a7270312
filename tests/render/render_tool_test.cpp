// The morsello-render program itself: help, version, exit codes, stderr and the file it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "morsello-render/outcome.h"
#include "render/render_test_support.h"

namespace morsello::testing {
namespace {

class RenderTool : public ::testing::Test {
protected:
    std::string OutPath() const { return (dir.path / "out.wav").string(); }

    TempDir dir;
};

TEST_F(RenderTool, HelpListsEveryOption) {
    const ToolRun run = RunTool({"--help"}, dir);
    EXPECT_EQ(run.exitCode, kExitSuccess);
    EXPECT_EQ(run.out.rfind("Usage: morsello-render -o FILE", 0), 0u) << run.out;
    for (const char* option : {"-o FILE", "--sound FILE", "--rate HZ", "--stereo", "--buffer-frames N", "--frames N",
                               "--seconds S", "--set NAME=VALUE", "--at FRAME:NAME=VALUE", "--stop-at FRAME",
                               "--hard-stop", "--no-restart-loop", "--sync-grain", "--channels left|right|both", "--patch BANKFILE:SLOT",
                               "--help", "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(run.err.empty());
}

TEST_F(RenderTool, VersionIsTheProjectVersion) {
    const ToolRun run = RunTool({"--version"}, dir);
    EXPECT_EQ(run.exitCode, kExitSuccess);
    EXPECT_EQ(run.out, "morsello-render " MORSELLO_VERSION "\n");
}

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
    EXPECT_EQ(ReadFileBytes(OutPath()).size(), 48u + 11 * 4096 * 4);  // 44100 frames in 11 buffers
}

}  // namespace
}  // namespace morsello::testing
