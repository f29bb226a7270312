// The desktop program for real: started as the README says under Xvfb, on a JACK server with the
// dummy backend, Play makes sound that reaches the server, and Escape ends it with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

#include "program_run.h"

namespace morsello {
namespace {

using testing::ConnectProgram;
using testing::Eventually;

// What the program prints and its exit status, run with a shell command line.
std::pair<std::string, int> RunProgram(const std::string& arguments) {
    const std::string command = "QT_QPA_PLATFORM=offscreen " + std::string(MORSELLO_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[256];
    while (pipe && fgets(chunk, sizeof chunk, pipe)) output += chunk;
    const int status = pipe ? pclose(pipe) : -1;
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ProgramCommandLine, HelpVersionAndNothingElse) {
    const auto [help, helpStatus] = RunProgram("--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_EQ(help.rfind("Usage: morsello [--help | --version]\n", 0), 0u) << help;
    const auto [version, versionStatus] = RunProgram("--version");
    EXPECT_EQ(versionStatus, 0);
    EXPECT_EQ(version, std::string("morsello ") + MORSELLO_VERSION + "\n");
    const auto [bad, badStatus] = RunProgram("song.wav");
    EXPECT_EQ(badStatus, 2);
    EXPECT_NE(bad.find("morsello: unknown argument 'song.wav'"), std::string::npos) << bad;
}

class RealRun : public testing::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(StartScreenAndServer(1024));
    }
};

TEST_F(RealRun, PlaySoundsThroughJackAndEscapeEndsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(testing::Xdotool(display, "key alt+p"));

    // Whatever device it plays on, its ports are fed to the capture client as well. A start
    // holds the stream (and JACK drops a held client's connections) while the ring fills, so the
    // connections are made again until sound arrives.
    ASSERT_TRUE(Eventually([this] { return ConnectProgram(capture); })) << "Play opened no JACK stream\n" << Log();
    EXPECT_TRUE(Eventually([this] { return ConnectProgram(capture) && testing::FirstLoudFrame(capture); }))
        << "nothing but silence reached the server in " << testing::CapturedFrames(capture) << " frames\n"
        << testing::CaptureConnections(capture) << Log();

    ExpectEscapeEndsWithStatusZero();
}

}  // namespace
}  // namespace morsello
