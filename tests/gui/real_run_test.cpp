// The desktop program for real: started as the README says under Xvfb, on a JACK server with the
// dummy backend, Play makes sound that reaches the server, and Escape ends it with status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "devices/jack_capture.h"
#include "devices/jack_server.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 30s;  // bound of every wait for the program, the server or the screen

// A child process with its output in a file, ended by SIGTERM should the test die first.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& log, int keepFd = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (keepFd >= 0) dup2(keepFd, 3);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status once the process has ended within the bound.
std::optional<int> WaitFor(pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

template <class Condition>
bool Eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// xdotool on the test's screen; true when it succeeded.
bool Xdotool(const std::string& display, const std::string& arguments) {
    const std::string command = "DISPLAY=" + display + " timeout 30 xdotool " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The ports feeding the capture client, for a failure message.
std::string CaptureConnections(const testing::JackCapture& capture) {
    std::string text;
    for (jack_port_t* port : capture.ports) {
        text += std::string(jack_port_name(port)) + " <-";
        if (const char** from = jack_port_get_all_connections(capture.client, port)) {
            for (int i = 0; from[i]; ++i) text += std::string(" ") + from[i];
            jack_free(from);
        }
        text += "\n";
    }
    return text;
}

// Connects the program's output ports to the capture client's inputs; false while it has none.
bool ConnectProgram(const testing::JackCapture& capture) {
    const char** ports = jack_get_ports(capture.client, "^Morsello:", nullptr, JackPortIsOutput);
    if (!ports) return false;
    bool connected = true;
    for (int i = 0; ports[i] && i < testing::kCaptureChannels; ++i) {
        const int result = jack_connect(capture.client, ports[i], jack_port_name(capture.ports[i]));
        connected = connected && (result == 0 || result == EEXIST);
    }
    jack_free(ports);
    return connected;
}

bool Loud(const testing::JackCapture& capture) {
    const int64_t frames = testing::CapturedFrames(capture);
    for (const std::vector<float>& channel : capture.samples)
        for (int64_t i = 0; i < frames; ++i)
            if (std::fabs(channel[static_cast<std::size_t>(i)]) > 0.001f) return true;
    return false;
}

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

class RealRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb > /dev/null && command -v xdotool > /dev/null") != 0)
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        std::string error;
        ASSERT_TRUE(testing::StartJackServer(server, 48000, 1024, error)) << error;
        ASSERT_TRUE(testing::StartCapture(capture, 60.0, error)) << error;
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {},
                     (dir.path / "xvfb.log").string(), pipe[1]);
        close(pipe[1]);
        char number[16] = {};
        const ssize_t got = read(pipe[0], number, sizeof number - 1);
        close(pipe[0]);
        ASSERT_GT(got, 0) << "Xvfb gave no display";
        display = ":" + std::string(number, static_cast<std::size_t>(got - 1));
    }

    void TearDown() override {
        if (program > 0 && !WaitFor(program)) kill(program, SIGKILL);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            WaitFor(xvfb);
        }
        testing::StopCapture(capture);
        testing::StopJackServer(server);
    }

    std::string Log() const {
        const testing::Bytes bytes = testing::ReadFileBytes(dir.path / "morsello.log");
        return std::string(bytes.begin(), bytes.end());
    }

    testing::TempDir dir;
    testing::JackServer server;
    testing::JackCapture capture;
    pid_t xvfb = -1;
    pid_t program = -1;
    std::string display;
};

TEST_F(RealRun, PlaySoundsThroughJackAndEscapeEndsWithStatusZero) {
    // libxkbcommon, which Qt's X11 integration loads the keyboard map with, hands strndup a
    // buffer without a terminating zero: allowed, but a strict string check takes it for an
    // overflow.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string asan = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":strict_string_checks=0";
    program = Spawn({MORSELLO_PROGRAM}, {"DISPLAY=" + display, "SFDIR=" + dir.path.string(), "QT_QPA_PLATFORM=xcb", asan,
                     "XDG_CONFIG_HOME=" + (dir.path / "config").string()},
                    (dir.path / "morsello.log").string());
    ASSERT_TRUE(Xdotool(display, "search --sync --onlyvisible --name '^Morsello$' windowfocus --sync"))
        << "no window\n" << Log();
    ASSERT_TRUE(Xdotool(display, "key alt+p"));

    // Whatever device it plays on, its ports are fed to the capture client as well. A start
    // holds the stream (and JACK drops a held client's connections) while the ring fills, so the
    // connections are made again until sound arrives.
    ASSERT_TRUE(Eventually([this] { return ConnectProgram(capture); })) << "Play opened no JACK stream\n" << Log();
    EXPECT_TRUE(Eventually([this] { return ConnectProgram(capture) && Loud(capture); }))
        << "nothing but silence reached the server in " << testing::CapturedFrames(capture) << " frames\n"
        << CaptureConnections(capture) << Log();

    ASSERT_TRUE(Xdotool(display, "key Escape"));
    const std::optional<int> status = WaitFor(program);
    program = -1;
    ASSERT_TRUE(status.has_value()) << "Escape did not end the program";
    EXPECT_EQ(*status, 0) << Log();
}

}  // namespace
}  // namespace morsello
