// Listens to Morsello's output on the default JACK server for the soak script: connects the
// program's output ports to its own inputs (again whenever the server dropped the connections),
// counts the server's xruns and the gaps in the sound, and prints the counts once per interval.
//
// A gap is a run of at least kGapFrames frames of digital silence on every channel after the first
// sound: what an output that ran dry (an underrun of the ring) plays. A dense patch never holds
// exact zeros that long. Exact zeros need the server at the program's own rate; through the rate
// converter a gap comes out as near-silence and is not counted.
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kChannels = 2;
constexpr int64_t kGapFrames = 64;
constexpr const char* kProgramPorts = "^Morsello:";

struct Counters {
    std::atomic<int64_t> xruns{0};
    std::atomic<int64_t> gaps{0};
    std::atomic<int64_t> silentFrames{0};  // in the gaps counted so far
    std::atomic<int64_t> longestGap{0};
    std::atomic<int64_t> heardFrames{0};   // since the first sound
    std::atomic<int64_t> stereoFrames{0};  // of those, frames whose two channels differ
};

// Owned by the process callback (the JACK thread) alone.
struct Listener {
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, kChannels> ports{};
    bool heard = false;
    int64_t silentRun = 0;
    Counters counters;
};

std::atomic<bool> stopRequested{false};

void EndSilentRun(Listener& listener) {
    Counters& counters = listener.counters;
    if (listener.heard && listener.silentRun >= kGapFrames) {
        counters.gaps.fetch_add(1, std::memory_order_relaxed);
        counters.silentFrames.fetch_add(listener.silentRun, std::memory_order_relaxed);
        if (listener.silentRun > counters.longestGap.load(std::memory_order_relaxed))
            counters.longestGap.store(listener.silentRun, std::memory_order_relaxed);
    }
    listener.silentRun = 0;
    listener.heard = true;
}

int Process(jack_nframes_t frames, void* argument) {
    Listener& listener = *static_cast<Listener*>(argument);
    std::array<const float*, kChannels> in{};
    for (int c = 0; c < kChannels; ++c) in[c] = static_cast<const float*>(jack_port_get_buffer(listener.ports[c], frames));
    int64_t stereo = 0;
    for (jack_nframes_t i = 0; i < frames; ++i) {
        stereo += in[0][i] != in[1][i] ? 1 : 0;
        const bool silent = std::all_of(in.begin(), in.end(), [i](const float* channel) { return channel[i] == 0.0f; });
        if (silent) {
            ++listener.silentRun;
        } else {
            EndSilentRun(listener);
        }
    }
    if (listener.heard) {
        listener.counters.heardFrames.fetch_add(frames, std::memory_order_relaxed);
        listener.counters.stereoFrames.fetch_add(stereo, std::memory_order_relaxed);
    }
    return 0;
}

int Xrun(void* argument) {
    static_cast<Listener*>(argument)->counters.xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// The program's output ports to ours, in name order, a mono output to both; a connection that
// exists already is fine.
void Connect(const Listener& listener) {
    const char** ports = jack_get_ports(listener.client, kProgramPorts, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (!ports) return;
    int count = 0;
    while (ports[count]) ++count;
    for (int c = 0; c < kChannels; ++c) jack_connect(listener.client, ports[std::min(c, count - 1)], jack_port_name(listener.ports[c]));
    jack_free(ports);
}

void PrintCounters(const Counters& counters, double seconds) {
    std::printf("%.0f xruns %lld gaps %lld silent-frames %lld longest-gap %lld heard-frames %lld stereo-frames %lld\n",
                seconds, static_cast<long long>(counters.xruns.load()), static_cast<long long>(counters.gaps.load()),
                static_cast<long long>(counters.silentFrames.load()), static_cast<long long>(counters.longestGap.load()),
                static_cast<long long>(counters.heardFrames.load()), static_cast<long long>(counters.stereoFrames.load()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double interval = argc > 1 ? std::atof(argv[1]) : 0.0;
    if (argc != 2 || interval <= 0) {
        std::fprintf(stderr, "Usage: soak-watch SECONDS\nPrints the counts every SECONDS until SIGINT or SIGTERM.\n");
        return 2;
    }
    jack_status_t status{};
    static Listener listener;
    listener.client = jack_client_open("soak-watch", JackNoStartServer, &status);
    if (!listener.client) {
        std::fprintf(stderr, "soak-watch: no JACK server to listen on\n");
        return 1;
    }
    for (int c = 0; c < kChannels; ++c) {
        const std::string name = "in_" + std::to_string(c + 1);
        listener.ports[c] = jack_port_register(listener.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(listener.client, Process, &listener);
    jack_set_xrun_callback(listener.client, Xrun, &listener);
    if (jack_activate(listener.client) != 0) {
        std::fprintf(stderr, "soak-watch: the client could not be activated\n");
        return 1;
    }
    signal(SIGINT, [](int) { stopRequested = true; });
    signal(SIGTERM, [](int) { stopRequested = true; });

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextLine = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    while (!stopRequested) {
        Connect(listener);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Clock::now() >= nextLine) {
            PrintCounters(listener.counters, std::chrono::duration<double>(Clock::now() - start).count());
            nextLine += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        }
    }
    PrintCounters(listener.counters, std::chrono::duration<double>(Clock::now() - start).count());
    jack_deactivate(listener.client);
    jack_client_close(listener.client);
    return 0;
}
