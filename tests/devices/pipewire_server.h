// A private PipeWire for a test: a session bus, pipewire, wireplumber and PipeWire's PulseAudio
// service in a runtime directory of their own, with a null sink as the default output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace morsello::testing {

struct PipeWireServer {
    std::string directory;  // the runtime directory, state and logs; removed at the stop
    std::string sinkName;   // the null sink, unique to this process and start
    std::vector<pid_t> pids;  // in the order started
};

// The programs that are missing on this machine, with their Debian packages; empty when all are
// there.
std::string MissingPipeWirePrograms();

// Points this process (XDG_RUNTIME_DIR, PULSE_SERVER, the session bus) at a new private server,
// starts it, loads the null sink and makes it the default, waiting boundedly for each step.
// False with the reason and the servers' logs in `error`; whatever started is stopped then. The
// servers get SIGTERM when the test process dies.
bool StartPipeWire(PipeWireServer& server, std::string& error);

// Ends the servers in the reverse order with SIGTERM (SIGKILL after a bound) and removes the
// directory. Does nothing when none runs.
void StopPipeWire(PipeWireServer& server);

}  // namespace morsello::testing
