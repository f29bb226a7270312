// Starting a test's own sound server as a child process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace morsello::testing {

// Runs the program in arguments[0] (looked up in PATH) with its output written to `output`
// (/dev/null to discard it). The child gets SIGTERM when the test process dies, so none is left
// behind, and ignores SIGPIPE: a client that closes its socket first must not kill a server in
// its shutdown. Returns the child's pid (-1 when fork fails).
pid_t SpawnServer(const std::vector<std::string>& arguments, const std::string& output);

}  // namespace morsello::testing
