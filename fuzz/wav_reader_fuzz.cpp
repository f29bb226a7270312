// Fuzz target: the bytes as a sound file loaded as the source, then a few buffers played from it
// through every output shape and channel choice, and once more with the grains reaching as far
// past the loop as the sliders let them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"
#include "soundfile/wav_reader.h"

namespace {

using namespace morsello;

constexpr int kBuffers = 4;

struct OutputShapeChoice {
    int32_t rate;
    bool stereo;
};
constexpr std::array<OutputShapeChoice, 2> kShapes = {{{22050, false}, {48000, true}}};

// Left, right, both: a two-channel source offers all three; any other plays its first channel.
constexpr std::array<int32_t, 3> kTwoChannelChoices = {1, 2, 3};

// Slider ends that take the grains furthest: loop at the end of the sound, highest pitch and
// glissando, longest grains.
constexpr std::array<std::pair<ParamId, int32_t>, 5> kFarReach = {{
    {ParamId::LoopStart, 4096},
    {ParamId::LoopLength, 4096},
    {ParamId::GrainPitch, 16384},
    {ParamId::Gliss, 2048},
    {ParamId::GrainLength, 4096},
}};

void PlayEveryChoice(Instrument& instrument) {
    SourceSound& source = instrument.engine.source;
    for (const OutputShapeChoice& shape : kShapes) {
        instrument.output.rate = shape.rate;
        instrument.output.stereo = shape.stereo;
        if (source.channels != 2) {
            fuzz::PlayBuffers(instrument, kBuffers);
            continue;
        }
        for (const int32_t choice : kTwoChannelChoices) {
            source.channelSelect = choice;
            fuzz::PlayBuffers(instrument, kBuffers);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::InputFile(data, size);
    const auto instrument = fuzz::NewInstrument();
    if (!LoadSoundfile(instrument->engine, instrument->outputFormat, instrument->platform, path)) return 0;
    fuzz::CountAccepted();
    PlayEveryChoice(*instrument);
    for (const auto& [id, value] : kFarReach) SetFromSlider(instrument->params, id, value, Clock(*instrument));
    PlayEveryChoice(*instrument);
    return 0;
}
