// Device listing over RtAudio's APIs.
#include "output/sound_devices.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <array>

namespace morsello {

namespace {

struct ApiName {
    RtAudio::Api api;
    const char* prefix;
};

// The order of the search for the system's default output.
constexpr std::array kApiOrder{
    ApiName{RtAudio::LINUX_PULSE, "PulseAudio"},
    ApiName{RtAudio::UNIX_JACK, "JACK"},
    ApiName{RtAudio::LINUX_ALSA, "ALSA"},
};

// alsa-lib prints its configuration errors to stderr (for instance on a machine without a sound
// card), libjack its failures to reach a server; the program has no log, and RtAudio and RtMidi
// report what matters as their own errors.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}

bool Compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

void ListApi(const ApiName& api, DeviceListing& listing) {
    std::unique_ptr<RtAudio> audio;
    try {
        audio = OpenApi(api.api);
    } catch (const RtAudioError& error) {
        listing.errors.push_back(std::string(api.prefix) + ": " + error.getMessage());
        return;
    }
    const unsigned int count = audio->getDeviceCount();
    for (unsigned int id = 0; id < count; ++id) {
        RtAudio::DeviceInfo info;
        try {
            info = audio->getDeviceInfo(id);
        } catch (const RtAudioError& error) {
            listing.errors.push_back(std::string(api.prefix) + ": " + error.getMessage());
            continue;
        }
        // Busy or input-only devices cannot play now; they are not offered.
        if (!info.probed || info.outputChannels == 0) continue;
        SoundDevice device{api.api, id, std::string(api.prefix) + ": " + info.name};
        if (info.isDefaultOutput && !listing.defaultDevice) listing.defaultDevice = device;
        listing.devices.push_back(std::move(device));
    }
}

}  // namespace

void SilenceDeviceLibraries() {
    snd_lib_error_set_handler(SilentAlsaError);
    jack_set_error_function(SilentJackMessage);
    jack_set_info_function(SilentJackMessage);
}

std::unique_ptr<RtAudio> OpenApi(RtAudio::Api api) {
    SilenceDeviceLibraries();
    auto audio = std::make_unique<RtAudio>(api);
    audio->showWarnings(false);
    return audio;
}

DeviceListing ListSoundDevices() {
    DeviceListing listing;
    for (const ApiName& api : kApiOrder) {
        if (Compiled(api.api)) ListApi(api, listing);
    }
    return listing;
}

WaveOutDevices DescribeDevices(const DeviceListing& listing) {
    WaveOutDevices devices;
    devices.hasDefault = listing.defaultDevice.has_value();
    if (devices.hasDefault) devices.defaultName = "Default output (" + listing.defaultDevice->name + ")";
    for (const SoundDevice& device : listing.devices) devices.names.push_back(device.name);
    devices.errors = listing.errors;
    return devices;
}

std::optional<SoundDevice> FindDevice(const DeviceListing& listing, const SoundDevice& device) {
    for (const SoundDevice& candidate : listing.devices) {
        if (candidate.api == device.api && candidate.name == device.name) return candidate;
    }
    return std::nullopt;
}

}  // namespace morsello
