// Throughput of the renderer at 48000 Hz stereo with about 10, 100 and 1000 overlapping grains.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/instrument.h"
#include "output/playback.h"

namespace morsello {
namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBufferFrames = 4096;

// Grain "length" 724 lasts 724^2 / 2^20 = 0.49989 s at any output rate, so the number of
// overlapping grains is half the grain rate 35 * freq / (16670 - freq).
constexpr int32_t kGrainLength = 724;

struct Density {
    int32_t overlap;    // nominal grains sounding at once, the benchmark's argument
    int32_t grainFreq;  // "freq" that gives it with kGrainLength
};

// "freq" 6062 gives 20.0 grains/s, 14187 gives 199.98, 16384 gives 2005.0.
constexpr Density kDensities[] = {
    {10, 6062},
    {100, 14187},
    {1000, 16384},
};

int32_t GrainFreqFor(int64_t overlap) {
    for (const Density& density : kDensities)
        if (density.overlap == overlap) return density.grainFreq;
    return kDensities[0].grainFreq;
}

// A fresh instrument playing the test tone in stereo, with every grain panned at random so the
// two channels get different gains.
std::unique_ptr<Instrument> StartInstrument(int32_t grainFreq) {
    auto instrument = std::make_unique<Instrument>();
    InitInstrument(*instrument);
    instrument->output.rate = kRate;
    instrument->output.stereo = true;
    instrument->output.bufferFrames = kBufferFrames;
    const RampClock clock = Clock(*instrument);
    SetFromSlider(instrument->params, ParamId::GrainFreq, grainFreq, clock);
    SetFromSlider(instrument->params, ParamId::GrainLength, kGrainLength, clock);
    SetFromSlider(instrument->params, ParamId::PanRnd, 256, clock);
    // The start settles every ramp on its target.
    BeginPlayback(*instrument, PlayReason::PlayControl);
    return instrument;
}

// Renders buffers until one no longer raises the grain count: from then on grains end as fast
// as they start. Bounded at ten seconds of sound.
void WarmUp(Instrument& instrument, int16_t* out) {
    constexpr int kMaxBuffers = 10 * kRate / kBufferFrames;
    for (int buffer = 0; buffer < kMaxBuffers; ++buffer) {
        const int32_t before = instrument.engine.activeGrainCount;
        RenderOutputBuffer(instrument, out);
        if (instrument.engine.activeGrainCount <= before) return;
    }
}

void BM_RenderBuffer(benchmark::State& state) {
    const std::unique_ptr<Instrument> instrument = StartInstrument(GrainFreqFor(state.range(0)));
    std::vector<int16_t> buffer(static_cast<size_t>(kBufferFrames) * 2);
    WarmUp(*instrument, buffer.data());

    // Grain-frames of a buffer are estimated from the counts at its two ends; in the steady state
    // they differ by a grain or two.
    double grainFrames = 0.0;
    for (auto _ : state) {
        const int32_t before = instrument->engine.activeGrainCount;
        RenderOutputBuffer(*instrument, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        grainFrames += 0.5 * (before + instrument->engine.activeGrainCount) * kBufferFrames;
    }

    const double frames = static_cast<double>(state.iterations()) * kBufferFrames;
    state.counters["grain_frames/s"] = benchmark::Counter(grainFrames, benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    state.counters["grains"] = grainFrames / frames;
}

BENCHMARK(BM_RenderBuffer)->ArgName("grains")->Arg(10)->Arg(100)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morsello

BENCHMARK_MAIN();
