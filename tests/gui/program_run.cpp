// The real-run fixture: the screen, the server, the program and the capture checks.
#include "program_run.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace morsello::testing {

using namespace std::chrono_literals;

// Forks and returns the child's pid to the caller, or -1 when fork fails. The child redirects its
// output to the log and becomes the requested program, so a failed exec shows up later as exit
// status 127, not here.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& log, int keepFd) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl. If the parent was already gone
    // by then, the child has a new parent pid and quits here.
    if (getppid() != parent) _exit(127);
    // putenv keeps the pointer instead of copying, so the strings must live until execvp. Only the
    // child's environment changes.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // Gives the descriptor a fixed number that the command line can name, as Xvfb's "-displayfd 3"
    // does.
    if (keepFd >= 0) dup2(keepFd, 3);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
}

std::optional<int> WaitFor(pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + kProgramPatience;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which keeps the loop polling. Exit status
        // 2 gives 2; death by SIGKILL (9) gives 128 + 9 = 137.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

bool Xdotool(const std::string& display, const std::string& arguments) {
    // A shell parses the arguments, so callers quote patterns themselves. The timeout bounds
    // searches with --sync, and running out of time counts as failure.
    const std::string command = "DISPLAY=" + display + " timeout 30 xdotool " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string CaptureConnections(const JackCapture& capture) {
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

// Can be called repeatedly while polling: a connection that already exists (EEXIST) counts as
// made, and one failed pair does not stop the others from being tried.
bool ConnectProgram(const JackCapture& capture) {
    const char** ports = jack_get_ports(capture.client, "^Morsello:", nullptr, JackPortIsOutput);
    if (!ports) return false;
    bool connected = true;
    for (int i = 0; ports[i] && i < kCaptureChannels; ++i) {
        const int result = jack_connect(capture.client, ports[i], jack_port_name(capture.ports[i]));
        connected = connected && (result == 0 || result == EEXIST);
    }
    jack_free(ports);
    return connected;
}

std::optional<int64_t> FirstLoudFrame(const JackCapture& capture, int64_t from) {
    const int64_t frames = CapturedFrames(capture);
    // The frame count is taken once, so frames recorded during the scan wait for the next call.
    for (int64_t i = from; i < frames; ++i)
        for (const std::vector<float>& channel : capture.samples)
            if (std::fabs(channel[static_cast<std::size_t>(i)]) > 0.001f) return i;
    return std::nullopt;
}

void ProgramRun::SetUp() {
    if (std::system("command -v Xvfb > /dev/null && command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is missing";
}

void ProgramRun::StartScreenAndServer(int period) {
    std::string error;
    ASSERT_TRUE(StartJackServer(server, 48000, period, error)) << error;
    ASSERT_TRUE(StartCapture(capture, 60.0, error)) << error;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {},
                 (dir.path / "xvfb.log").string(), pipe[1]);
    // With the parent's write end closed, the read below reaches end of file if Xvfb dies, instead
    // of blocking forever.
    close(pipe[1]);
    // Xvfb writes its display number and a newline once it takes clients; the read may see the
    // digits before the newline.
    std::string number;
    char c = 0;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    display = ":" + number;
}

void ProgramRun::StartProgram(const std::vector<std::string>& environment) {
    // libxkbcommon, which Qt's X11 integration loads the keyboard map with, hands strndup a
    // buffer without a terminating zero: allowed, but a strict string check takes it for an
    // overflow.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The settings live in the test's directory: a run never reads or writes the user's own.
    std::vector<std::string> settings = {"DISPLAY=" + display, "SFDIR=" + dir.path.string(), "QT_QPA_PLATFORM=xcb",
                                         "XDG_CONFIG_HOME=" + ConfigDirectory().string(),
                                         "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                             ":strict_string_checks=0"};
    // Spawn applies settings in order, so a caller's value replaces a default of the same name.
    settings.insert(settings.end(), environment.begin(), environment.end());
    program = Spawn({MORSELLO_PROGRAM}, settings, (dir.path / "morsello.log").string());
    // Later key presses go to whichever window has the focus, so the program's window must have it
    // before a test continues.
    ASSERT_TRUE(Xdotool(display, "search --sync --onlyvisible --name '^Morsello$' windowfocus --sync"))
        << "no window\n" << Log();
}

void ProgramRun::ExpectEscapeEndsWithStatusZero() {
    ASSERT_TRUE(Xdotool(display, "key Escape"));
    const std::optional<int> status = WaitFor(program);
    // Once the child is reaped its pid may be reused, so TearDown must not wait for it or signal
    // it.
    program = -1;
    ASSERT_TRUE(status.has_value()) << "Escape did not end the program";
    EXPECT_EQ(*status, 0) << Log();
}

void ProgramRun::TearDown() {
    // The pid is still positive only if the Escape check did not run.
    if (program > 0 && !WaitFor(program)) kill(program, SIGKILL);
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        WaitFor(xvfb);
    }
    StopCapture(capture);
    StopJackServer(server);
}

std::string ProgramRun::Log() const {
    const Bytes bytes = ReadFileBytes(dir.path / "morsello.log");
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace morsello::testing
