// The output devices of every sound server RtAudio reaches, numbered as the user sees them.
#pragma once

#include <RtAudio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/wave_out.h"

namespace morsello {

struct SoundDevice {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    unsigned int id = 0;  // RtAudio's number within the API, valid until the API's devices change
    std::string name;     // "JACK: system", "PulseAudio: ...", "ALSA: hw:..."
};

struct DeviceListing {
    std::vector<SoundDevice> devices;          // device 0 .. n-1: output-capable devices only
    std::optional<SoundDevice> defaultDevice;  // the system's default output
    std::vector<std::string> errors;           // devices whose capabilities could not be read
};

// Asks PulseAudio (or PipeWire's PulseAudio service), JACK and ALSA, in that order; a server
// that does not run has no devices. The default is that of the first of them that has one.
// Nothing is printed: RtAudio's warnings and ALSA's messages are silenced.
DeviceListing ListSoundDevices();

WaveOutDevices DescribeDevices(const DeviceListing& listing);

// The same device in a fresh listing, found by name (RtAudio's numbers shift as JACK clients come
// and go).
std::optional<SoundDevice> FindDevice(const DeviceListing& listing, const SoundDevice& device);

// alsa-lib's and libjack's own messages to stderr are dropped.
void SilenceDeviceLibraries();

// RtAudio for one API, with its warnings off. Throws RtAudioError.
std::unique_ptr<RtAudio> OpenApi(RtAudio::Api api);

}  // namespace morsello
