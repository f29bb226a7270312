// The child process of a test's sound server.
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace morsello::testing {

// Forks a child that arms its death signal, redirects its output and becomes the program, while
// the parent returns at once, without learning whether the exec worked.
pid_t SpawnServer(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl, no signal would come; a changed parent pid reveals that.
    if (getppid() != parent) _exit(127);
    // An ignored signal stays ignored across execvp.
    signal(SIGPIPE, SIG_IGN);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace morsello::testing
