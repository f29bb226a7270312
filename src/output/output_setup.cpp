// The device list with its checks, and the output buffers.
#include "output/output_setup.h"

#include <string>

#include "output/shutdown.h"

namespace morsello {

namespace {

// Stored settings come unchecked; a value the ring or the engine cannot run with (a damaged or
// hand-edited settings file) takes its default. Rates past the dialog's list are kept: a device
// that refuses them says so when play starts.
void KeepUsableOutputSettings(OutputConfig& output) {
    const OutputConfig defaults;
    if (output.rate < 1 || output.rate > kMaxOutputRate) output.rate = defaults.rate;
    if (output.bufferCount < kMinOutputBuffers || output.bufferCount > kMaxOutputBuffers)
        output.bufferCount = defaults.bufferCount;
    if (output.bufferFrames < 1) output.bufferFrames = defaults.bufferFrames;
}

}  // namespace

void InitOutput(Instrument& instrument) {
    instrument.devices = instrument.waveOut.listDevices();
    const WaveOutDevices& devices = instrument.devices;
    const auto count = static_cast<int32_t>(devices.names.size());
    if (!devices.hasDefault && count == 0) FatalError(instrument, "No wave output device available!");
    for (const std::string& error : devices.errors) ShowMessage(instrument.platform, "Wave out device error", error);

    KeepUsableOutputSettings(instrument.output);
    int32_t& device = instrument.output.device;
    if (count == 0)
        device = kDefaultDevice;
    else if (device < kDefaultDevice || device > count - 1)
        device = 0;
}

void AllocateOutputBuffers(Instrument& instrument, int32_t previous) {
    const OutputConfig& output = instrument.output;
    if (!AllocateRing(instrument.ring, previous, output.bufferCount, BytesPerBuffer(output)))
        FatalError(instrument, "Could not allocate output buffer memory");
}

}  // namespace morsello
