// Starting and stopping the test's private PipeWire.
#include "pipewire_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "server_process.h"

namespace morsello::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a private sound stack in a scratch directory and tears it down again. Starting points the
// environment at that directory, spawns the servers and polls for a socket or an answer where a
// later step relies on one. A step that fails after the directory exists ends in the same stop
// that a test calls itself, so both ways leave the struct ready for another start. Each wait is
// bounded: 20 seconds for a start step, 10 for one server to end.
constexpr auto kStepTimeout = 20s;
constexpr auto kStopTimeout = 10s;
constexpr auto kPollInterval = 50ms;

// Asks without blocking: waitpid gives 0 while the child runs and its pid once it has ended. That
// answer also reaps the child, so a caller must stop asking after the first true.
bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// The deadline is looked at only between tries, so a slow condition can overrun it by its own
// length.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

// A command's standard output, and whether it exited with 0.
bool Run(const std::string& command, std::string* output = nullptr) {
    // popen goes through the shell, which is why callers can pass redirections and built-ins.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, pipe)) text += chunk;
    const int status = pclose(pipe);
    if (output) *output = text;
    // A command killed by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Logs(const PipeWireServer& server) {
    std::ostringstream text;
    std::error_code error;
    // With the error code, a directory that cannot be read yields no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(server.directory, error)) {
        if (entry.path().extension() != ".log") continue;
        text << "--- " << entry.path().filename().string() << "\n" << std::ifstream(entry.path()).rdbuf() << "\n";
    }
    return text.str();
}

// Reads the logs before the stop deletes them with the directory, and returns false so that a
// caller can return its result directly.
bool Fail(PipeWireServer& server, const std::string& why, std::string& error) {
    error = why + "\n" + Logs(server);
    StopPipeWire(server);
    return false;
}

}  // namespace

std::string MissingPipeWirePrograms() {
    // The program to look up, then the package named in the message: without pactl the result is
    // "pactl (pulseaudio-utils)".
    const std::pair<const char*, const char*> programs[] = {
        {"dbus-daemon", "dbus-daemon"},  {"pipewire", "pipewire-bin"},   {"wireplumber", "wireplumber"},
        {"pipewire-pulse", "pipewire-pulse"}, {"pw-jack", "pipewire-jack"}, {"pactl", "pulseaudio-utils"}};
    std::string missing;
    for (const auto& [program, package] : programs) {
        if (!Run(std::string("command -v ") + program + " > /dev/null"))
            missing += std::string(missing.empty() ? "" : ", ") + program + " (" + package + ")";
    }
    return missing;
}

bool StartPipeWire(PipeWireServer& server, std::string& error) {
    static std::atomic<int> counter{0};
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/morsello-pipewire-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "no scratch directory";
        return false;
    }
    server.directory = pattern;
    // The pid keeps test processes apart and the counter the starts within one: process 4242 gets
    // morsello_test_4242_0, then morsello_test_4242_1.
    server.sinkName = "morsello_test_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    const std::string run = server.directory + "/run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    // Everything the servers and this process's clients look for lives in the scratch directory.
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // Set before the first spawn, because a child inherits the environment as it is at the fork.
    setenv("PIPEWIRE_RUNTIME_DIR", run.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (run + "/pulse").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + run + "/pulse/native").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + run + "/bus").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (server.directory + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (server.directory + "/state").c_str(), 1);
    // An inherited value would send clients to another PipeWire instead of the default socket in
    // the directory above.
    unsetenv("PIPEWIRE_REMOTE");

    const std::string& dir = server.directory;
    // Without --nofork the daemon could move to another process, and the pid kept here would no
    // longer be the one to signal and reap.
    server.pids.push_back(SpawnServer({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + run + "/bus"},
                                dir + "/dbus.log"));
    if (!Eventually([&] { return fs::exists(run + "/bus"); })) return Fail(server, "the session bus did not start", error);
    server.pids.push_back(SpawnServer({"pipewire"}, dir + "/pipewire.log"));
    if (!Eventually([&] { return fs::exists(run + "/pipewire-0"); })) return Fail(server, "pipewire did not start", error);
    server.pids.push_back(SpawnServer({"wireplumber"}, dir + "/wireplumber.log"));
    server.pids.push_back(SpawnServer({"pipewire-pulse"}, dir + "/pipewire-pulse.log"));
    // A full request is tried here, not just the socket's existence, since the next commands need
    // a service that answers.
    if (!Eventually([] { return Run("pactl info > /dev/null"); }))
        return Fail(server, "PipeWire's PulseAudio service did not answer", error);
    // Run once and not retried: a second load could add another sink.
    if (!Run("pactl load-module module-null-sink sink_name=" + server.sinkName + " > /dev/null"))
        return Fail(server, "the null sink could not be loaded", error);
    // Each try sets the default and reads it back, so a request that was accepted but has not
    // taken effect is repeated. pactl ends the name with a newline, hence the one in the
    // comparison.
    const auto isDefault = [&] {
        std::string sink;
        return Run("pactl set-default-sink " + server.sinkName) && Run("pactl get-default-sink", &sink) &&
               sink == server.sinkName + "\n";
    };
    if (!Eventually(isDefault)) return Fail(server, "the null sink did not become the default output", error);
    return true;
}

void StopPipeWire(PipeWireServer& server) {
    // Backwards, so that clients end before the servers they are connected to.
    for (auto pid = server.pids.rbegin(); pid != server.pids.rend(); ++pid) {
        kill(*pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
        bool exited = Exited(*pid);
        while (!exited && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
            exited = Exited(*pid);
        }
        if (!exited) {
            // SIGKILL cannot be caught, so the wait without a bound ends, and it reaps the child.
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        }
    }
    // Forgetting the pids keeps a second stop from signalling numbers the system may have given to
    // other processes.
    server.pids.clear();
    std::error_code ignored;
    if (!server.directory.empty()) fs::remove_all(server.directory, ignored);
    server.directory.clear();
}

}  // namespace morsello::testing
