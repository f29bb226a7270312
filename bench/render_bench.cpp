// Throughput of the renderer at 48000 Hz with about 10, 100, 1000 and 10000 overlapping grains:
// one thread or the worker threads, mono or stereo, the test tone or a loaded sound; and what the
// sound view's snapshot after each buffer adds to it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "engine/render_frames.h"
#include "engine/sound_snapshot.h"
#include "output/playback.h"
#include "soundfile/wav_reader.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBufferFrames = 4096;

struct Density {
    int32_t overlap;      // nominal grains sounding at once, the benchmark's first argument
    int32_t grainFreq;    // "freq"
    int32_t grainLength;  // "length": P^2 / 2^20 seconds at any output rate
};

// "freq" 6062 gives 20.0 grains/s, 14187 gives 199.98, 16384 gives 2005.0. "length" 724 lasts
// 0.49989 s, 2287 lasts 4.988 s: the overlap is the rate times the duration.
constexpr Density kDensities[] = {
    {10, 6062, 724},
    {100, 14187, 724},
    {1000, 16384, 724},
    {10000, 16384, 2287},
};

Density DensityFor(int64_t overlap) {
    for (const Density& density : kDensities)
        if (density.overlap == overlap) return density;
    return kDensities[0];
}

// A loaded mono sound of 4000 frames at 44100 Hz: 2^28 / 4000 = 67108 phase units per frame, so
// the renderer takes its 64-bit interpolation. A falling saw with an octave above it.
void LoadShortSound(Instrument& instrument) {
    std::vector<int16_t> samples(4000);
    for (int i = 0; i < 4000; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000 + (i * 74) % 9000);
    testing::TempDir dir;
    const std::string path = dir.Write("short.wav", testing::PcmWav(samples, {.channels = 1, .rate = 44100}));
    LoadSoundfile(instrument.engine, instrument.outputFormat, instrument.platform, path);
}

// A fresh instrument with every grain panned at random so the two channels get different gains,
// and each grain's pitch gliding by "gliss" (0: none).
std::unique_ptr<Instrument> StartInstrument(const benchmark::State& state, int32_t gliss = 0) {
    const Density density = DensityFor(state.range(0));
    auto instrument = std::make_unique<Instrument>();
    InitInstrument(*instrument);
    instrument->output.rate = kRate;
    instrument->output.stereo = state.range(2) != 0;
    instrument->output.bufferFrames = kBufferFrames;
    if (state.range(1) == 0) instrument->engine.render.threading.workerCount = 0;
    if (state.range(3) != 0) LoadShortSound(*instrument);
    const RampClock clock = Clock(*instrument);
    SetFromSlider(instrument->params, ParamId::GrainFreq, density.grainFreq, clock);
    SetFromSlider(instrument->params, ParamId::GrainLength, density.grainLength, clock);
    SetFromSlider(instrument->params, ParamId::PanRnd, 256, clock);
    SetFromSlider(instrument->params, ParamId::Gliss, gliss, clock);
    // The start settles every ramp on its target.
    BeginPlayback(*instrument, PlayReason::PlayControl);
    return instrument;
}

// Renders buffers until one no longer raises the grain count: from then on grains end as fast
// as they start. Bounded at twenty seconds of sound.
void WarmUp(Instrument& instrument, int16_t* out) {
    constexpr int kMaxBuffers = 20 * kRate / kBufferFrames;
    for (int buffer = 0; buffer < kMaxBuffers; ++buffer) {
        const int32_t before = instrument.engine.activeGrainCount;
        RenderOutputBuffer(instrument, out);
        if (instrument.engine.activeGrainCount <= before) return;
    }
}

void MeasureBuffers(benchmark::State& state, int32_t gliss) {
    const std::unique_ptr<Instrument> instrument = StartInstrument(state, gliss);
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
    state.counters["ns/grain_frame"] =
        benchmark::Counter(grainFrames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    state.counters["grains"] = grainFrames / frames;
}

void BM_RenderBuffer(benchmark::State& state) { MeasureBuffers(state, 0); }

BENCHMARK(BM_RenderBuffer)
    ->ArgNames({"grains", "threads", "stereo", "loaded"})
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}, {0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Grains with glissando ("gliss" 300: about a third of an octave up over each grain, spread by
// its random part), which take the grain-wise vector mix; one thread and the workers, stereo.
void BM_RenderGliding(benchmark::State& state) { MeasureBuffers(state, 300); }

BENCHMARK(BM_RenderGliding)
    ->ArgNames({"grains", "threads", "stereo", "loaded"})
    ->ArgsProduct({{1000, 10000}, {0, 1}, {1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The render of one buffer without and with the sound view's snapshot after it (one thread,
// stereo, the test tone), so the two figures side by side show what the snapshot adds.
void BM_RenderAndSnapshot(benchmark::State& state) {
    const std::unique_ptr<Instrument> instrument = StartInstrument(state);
    const bool snapshot = state.range(4) != 0;
    std::vector<int16_t> buffer(static_cast<size_t>(kBufferFrames) * 2);
    WarmUp(*instrument, buffer.data());
    const RenderRequest request{buffer.data(), kBufferFrames, Shape(instrument->output), false};
    for (auto _ : state) {
        RenderFrames(instrument->engine, instrument->params, request);
        if (snapshot) TakeSoundSnapshot(instrument->engine, instrument->params, instrument->soundSnapshot);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_RenderAndSnapshot)
    ->ArgNames({"grains", "threads", "stereo", "loaded", "snapshot"})
    ->ArgsProduct({{10, 1000}, {0}, {1}, {0}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The snapshot alone, with more grains sounding than it marks.
void BM_SoundSnapshot(benchmark::State& state) {
    const std::unique_ptr<Instrument> instrument = StartInstrument(state);
    std::vector<int16_t> buffer(static_cast<size_t>(kBufferFrames) * 2);
    WarmUp(*instrument, buffer.data());
    for (auto _ : state) {
        TakeSoundSnapshot(instrument->engine, instrument->params, instrument->soundSnapshot);
        benchmark::DoNotOptimize(instrument->soundSnapshot.grains.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SoundSnapshot)->ArgNames({"grains", "threads", "stereo", "loaded"})->Args({1000, 0, 1, 0})->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace morsello

BENCHMARK_MAIN();
