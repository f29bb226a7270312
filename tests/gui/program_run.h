// The desktop program run for real, as the README says: under Xvfb, on a JACK server with the
// dummy backend of the test's own, with a capture client that records what it plays.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/jack_capture.h"
#include "devices/jack_server.h"
#include "support/wav_files.h"

namespace morsello::testing {

constexpr auto kProgramPatience = std::chrono::seconds(30);  // bound of every wait for the program

// A child process with its output in a file, ended by SIGTERM should the test die first.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& log, int keepFd = -1);

// The exit status once the process has ended within the bound.
std::optional<int> WaitFor(pid_t pid);

template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds patience = kProgramPatience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// xdotool on a screen; true when it succeeded.
bool Xdotool(const std::string& display, const std::string& arguments);

// Connects the program's output ports to the capture client's inputs; false while it has none.
bool ConnectProgram(const JackCapture& capture);

// The ports feeding the capture client, for a failure message.
std::string CaptureConnections(const JackCapture& capture);

// The first captured frame louder than the threshold, from frame `from` on.
std::optional<int64_t> FirstLoudFrame(const JackCapture& capture, int64_t from = 0);

class ProgramRun : public ::testing::Test {
protected:
    // The screen, the server at 48000 Hz with the given period, and the capture client.
    void StartScreenAndServer(int period);

    // Starts the program on the screen with these environment settings besides the screen's,
    // SFDIR, the settings directory and the sanitizer's, and waits for its window to have the focus.
    void StartProgram(const std::vector<std::string>& environment = {});

    // Escape, and the exit status it ends with.
    void ExpectEscapeEndsWithStatusZero();

    void SetUp() override;
    void TearDown() override;

    std::string Log() const;
    std::filesystem::path ConfigDirectory() const { return dir.path / "config"; }

    TempDir dir;
    JackServer server;
    JackCapture capture;
    pid_t xvfb = -1;
    pid_t program = -1;
    std::string display;
};

}  // namespace morsello::testing
