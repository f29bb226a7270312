// A private JACK server for a test: jackd with the dummy backend under a name of its own.
#pragma once

#include <sys/types.h>

#include <string>

namespace morsello::testing {

struct JackServer {
    std::string name;  // unique to this process and start
    pid_t pid = -1;
};

// Starts `jackd --no-realtime -d dummy` at the given rate and period, makes it this process's
// default server (JACK_DEFAULT_SERVER) and waits, bounded, until it takes clients. False with
// the reason in `error` when it does not come up (it is stopped again then). The server gets
// SIGTERM when the test process dies, so none is left behind.
bool StartJackServer(JackServer& server, int rate, int period, std::string& error);

// Ends the server with SIGTERM and waits for it, bounded. To its clients that is a server that
// vanishes; the server itself still leaves the machine's JACK registry clean (a server killed
// with SIGKILL keeps one of its few slots taken for good). Does nothing when none runs.
void StopJackServer(JackServer& server);

}  // namespace morsello::testing
