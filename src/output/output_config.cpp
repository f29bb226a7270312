// Output format derivation.
#include "output/output_config.h"

namespace morsello {

// Reads the rate from the record, so that must be set before. Stereo at 22050 gives 2 channels,
// 88200 bytes per second and a block align of 4.
void DeriveOutputChannels(WaveFormat& format, const OutputConfig& config, GrainEngine& engine) {
    format.channels = static_cast<uint16_t>(OutputChannels(config));
    format.averageBytesPerSecond = format.channels * format.samplesPerSecond * 2u;
    format.blockAlign = static_cast<uint16_t>(format.channels * 2);
    engine.unitsPerOutputSample = UnitsPerOutputSample(static_cast<int32_t>(format.samplesPerSecond));
}

void DeriveOutputFormat(WaveFormat& format, const OutputConfig& config, GrainEngine& engine) {
    format = WaveFormat{};
    // Set before the call below, which computes the byte rate from it.
    format.samplesPerSecond = static_cast<uint32_t>(config.rate);
    DeriveOutputChannels(format, config, engine);
}

}  // namespace morsello
