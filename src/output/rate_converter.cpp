// Rate conversion: input top-up from the source, then libsamplerate's streaming converter.
#include "output/rate_converter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morsello {

namespace {

// Frames of input that carry `frames` frames of output, plus a margin for the filter's phase.
int32_t InputFor(const RateConverter& converter, int32_t frames) {
    return static_cast<int32_t>(std::ceil(frames / converter.ratio)) + 2;
}

// Appends up to `wanted` frames from the source to the held input, silence where it runs dry.
bool TopUpInput(RateConverter& converter, int32_t wanted, FramePull pull, void* context) {
    const int32_t room = converter.capacity - converter.held;
    const int32_t frames = std::min(wanted - converter.held, room);
    if (frames <= 0) return false;
    const int32_t got = pull(context, converter.pulled.data(), frames);
    const size_t channels = static_cast<size_t>(converter.channels);
    std::fill(converter.pulled.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(got) * channels),
              converter.pulled.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(frames) * channels), 0);
    src_short_to_float_array(converter.pulled.data(), converter.input.data() + static_cast<size_t>(converter.held) * channels,
                             static_cast<int>(static_cast<size_t>(frames) * channels));
    converter.held += frames;
    return got < frames;
}

}  // namespace

void SrcStateDeleter::operator()(SRC_STATE_tag* state) const { src_delete(state); }

std::string OpenRateConverter(RateConverter& converter, int32_t channels, int32_t inputRate,
                              int32_t outputRate, int32_t capacity) {
    int error = 0;
    converter.state.reset(src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error));
    if (!converter.state) return src_strerror(error);
    converter.ratio = static_cast<double>(outputRate) / inputRate;
    converter.channels = channels;
    converter.capacity = capacity;
    converter.held = 0;
    converter.pulled.assign(static_cast<size_t>(capacity) * static_cast<size_t>(channels), 0);
    converter.input.assign(converter.pulled.size(), 0.0f);
    return {};
}

void ResetRateConverter(RateConverter& converter) {
    converter.held = 0;
    src_reset(converter.state.get());
}

bool ConvertFrames(RateConverter& converter, float* out, int32_t frames, FramePull pull, void* context) {
    const size_t channels = static_cast<size_t>(converter.channels);
    bool ranDry = false;
    bool stalled = false;  // the last round neither took input nor gave output: offer all the room
    int32_t done = 0;
    while (done < frames) {
        const int32_t wanted = stalled ? converter.capacity : InputFor(converter, frames - done);
        ranDry = TopUpInput(converter, wanted, pull, context) || ranDry;
        SRC_DATA data{};
        data.data_in = converter.input.data();
        data.data_out = out + static_cast<size_t>(done) * channels;
        data.input_frames = converter.held;
        data.output_frames = frames - done;
        data.src_ratio = converter.ratio;
        if (src_process(converter.state.get(), &data) != 0) break;
        const auto used = static_cast<int32_t>(data.input_frames_used);
        // Input the converter did not take moves to the front for the next round.
        std::memmove(converter.input.data(), converter.input.data() + static_cast<size_t>(used) * channels,
                     static_cast<size_t>(converter.held - used) * channels * sizeof(float));
        converter.held -= used;
        done += static_cast<int32_t>(data.output_frames_gen);
        stalled = used == 0 && data.output_frames_gen == 0;
        if (stalled && converter.held == converter.capacity) break;
    }
    std::fill(out + static_cast<size_t>(done) * channels, out + static_cast<size_t>(frames) * channels, 0.0f);
    return ranDry;
}

}  // namespace morsello
