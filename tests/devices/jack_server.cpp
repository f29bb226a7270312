// Starting and stopping the test's JACK server.
#include "jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "server_process.h"

namespace morsello::testing {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::string UniqueName() {
    static std::atomic<int> counter{0};
    return "morsello-test-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// True once a client can connect, without ever starting a server of its own.
bool AcceptsClients(const std::string& name) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("morsello-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, name.c_str());
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

// JACK keeps its registry, shared memory, semaphores and sockets in /dev/shm, and the registry
// has room for eight servers on the machine, so other test processes or a server that died
// unclean could leave no room. Where the process may (as root, as in CI), it and its servers get a
// /dev/shm of their own; elsewhere the machine's is used.
void UsePrivateSharedMemory() {
    static const bool done = [] {
        if (unshare(CLONE_NEWNS) != 0) return false;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        return mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
    }();
    static_cast<void>(done);
}

// What a server leaves in /dev/shm: the semaphores of clients still connected when it stopped,
// everything when it had to be killed.
void RemoveLeftovers(const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string file = entry.path().filename().string();
        if (file.find("_" + name + "_") != std::string::npos) std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace

bool StartJackServer(JackServer& server, int rate, int period, std::string& error) {
    UsePrivateSharedMemory();
    server.name = UniqueName();
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    setenv("JACK_DEFAULT_SERVER", server.name.c_str(), 1);
    server.pid = SpawnServer({"jackd", "--no-realtime", "--sync", "--timeout", "5000", "-n", server.name, "-d", "dummy", "-r", std::to_string(rate),
                        "-p", std::to_string(period)},
                             "/dev/null");
    if (server.pid < 0) {
        error = "jackd could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (AcceptsClients(server.name)) return true;
        if (Exited(server.pid)) {
            server.pid = -1;
            error = "jackd exited before it took clients (a full JACK registry says \"Too many servers already active\")";
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    StopJackServer(server);
    error = "jackd took no clients within the time allowed";
    return false;
}

void StopJackServer(JackServer& server) {
    if (server.pid < 0) return;
    kill(server.pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    bool exited = Exited(server.pid);
    while (!exited && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        exited = Exited(server.pid);
    }
    if (!exited) {
        kill(server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
    }
    server.pid = -1;
    RemoveLeftovers(server.name);
}

}  // namespace morsello::testing
