// A sound device for tests: records every call, holds written buffers until told to play them,
// and fails any operation it is told to.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/wave_out.h"

namespace morsello::testing {

// One buffer-done report as the device posts it: wParam k, lParam the open's generation.
struct BufferReport {
    int32_t k;
    int32_t generation;
};

struct FakeWaveOut {
    WaveOutDevices devices{true, "Fake: default", {"Fake: first", "Fake: second"}, {}};
    std::map<std::string, std::string> failures;  // "open", "pause", ... -> the error text it gives
    std::set<std::string> lostOn;                 // failures that report the device as gone
    std::vector<std::string> calls;               // "open", "pause", "restart", "write 3", "reset", "close"

    // What the last open asked for.
    int32_t device = 0;
    WaveFormat format;
    int32_t bufferFrames = 0;
    int32_t generation = 0;
    bool open = false;

    std::vector<std::vector<int16_t>> written;  // the samples of every accepted write, in order
    std::vector<BufferReport> resetReports;     // given back by resets, not yet delivered

    // Queued buffers, oldest first: the samples the device holds and what was written into them.
    struct Queued {
        BufferReport report;
        const int16_t* samples;
        std::vector<int16_t> copy;
    };
    std::deque<Queued> queued;

    WaveOut Table() {
        WaveOut table;
        table.listDevices = [this] { return devices; };
        table.open = [this](int32_t d, const WaveFormat& f, int32_t frames, int32_t g) {
            const WaveOutResult result = Call("open");
            if (!result.ok) return result;
            device = d;
            format = f;
            bufferFrames = frames;
            generation = g;
            open = true;
            return result;
        };
        table.pause = [this] { return Call("pause"); };
        table.restart = [this] { return Call("restart"); };
        table.write = [this](int32_t k, const int16_t* samples, int32_t bytes) { return Write(k, samples, bytes); };
        table.reset = [this] { return Reset(); };
        table.close = [this] {
            const WaveOutResult result = Call("close");
            if (result.ok) open = false;
            return result;
        };
        return table;
    }

    // The device has played its oldest buffer. Checks that nobody wrote into it meanwhile.
    BufferReport PlayNext() {
        EXPECT_FALSE(queued.empty()) << "nothing queued";
        if (queued.empty()) return {0, 0};
        const Queued done = queued.front();
        queued.pop_front();
        EXPECT_EQ(std::memcmp(done.samples, done.copy.data(), done.copy.size() * 2), 0)
            << "buffer " << done.report.k << " changed while the device held it";
        return done.report;
    }

    // Calls since the last look, then forgotten.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    WaveOutResult Call(const std::string& name) {
        calls.push_back(name);
        const auto failure = failures.find(name);
        if (failure == failures.end()) return {};
        return {false, failure->second, lostOn.count(name) > 0};
    }

    WaveOutResult Write(int32_t k, const int16_t* samples, int32_t bytes) {
        const WaveOutResult result = Call("write " + std::to_string(k));
        if (!result.ok) return result;
        EXPECT_TRUE(open) << "write to a closed device";
        for (const Queued& q : queued) EXPECT_NE(q.report.k, k) << "buffer " << k << " written while queued";
        std::vector<int16_t> copy(samples, samples + bytes / 2);
        written.push_back(copy);
        queued.push_back({{k, generation}, samples, std::move(copy)});
        return result;
    }

    // Every queued buffer comes back, in order; the device then holds none.
    WaveOutResult Reset() {
        const WaveOutResult result = Call("reset");
        if (!result.ok) return result;
        for (const Queued& q : queued) resetReports.push_back(q.report);
        queued.clear();
        return result;
    }
};

}  // namespace morsello::testing
