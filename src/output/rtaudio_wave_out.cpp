// The RtAudio sink: device choice, stream open at the device's rate, the start/stop calls and the
// watchdog that notices a vanished device.
#include "output/rtaudio_wave_out.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "output/device_watchdog.h"
#include "output/sink_stream.h"
#include "output/sound_devices.h"

namespace morsello {

namespace {

// Frames per device callback asked of ALSA and PulseAudio (a JACK server sets its own): short
// enough to keep the device's own latency small beside the ring of buffers.
constexpr unsigned int kDevicePeriodFrames = 512;

// The device counts as gone once a running stream has had no callback for this long, or for
// eight of its periods when they are longer.
constexpr std::chrono::milliseconds kMinimumStallLimit{2000};

constexpr const char* kStreamName = "Morsello";  // the JACK client's name

const std::string kNotOpenText = "The sound output device is not open.";
const std::string kDeviceGoneText =
    "The sound output device stopped playing: its sound server shut down or the device was removed.";
const std::string kNoDefaultText =
    "There is no default sound output: no PulseAudio, PipeWire or JACK server runs and ALSA has no "
    "default device.";

}  // namespace

struct RtAudioSink {
    const PlatformSeam* seam = nullptr;
    std::optional<DeviceListing> listing;  // the list handed out last: device numbers refer to it
    std::unique_ptr<RtAudio> audio;        // for the open device's API, while a device is open
    std::unique_ptr<SinkStream> stream;    // of the last open: the callback's user data
    bool streamOpened = false;             // openStream succeeded for this device
    std::atomic<bool> running{false};      // started and not stopped (a held stream runs), for the watchdog
    DeviceWatchdog watchdog;
    int32_t deviceRate = 0;

    RtAudioSink() = default;
    RtAudioSink(const RtAudioSink&) = delete;
    RtAudioSink& operator=(const RtAudioSink&) = delete;
    ~RtAudioSink();
};

namespace {

WaveOutResult Fail(std::string text) { return WaveOutResult{false, std::move(text), false}; }
WaveOutResult Lost() { return WaveOutResult{false, kDeviceGoneText, true}; }

// The opened stream was closed behind our back (RtAudio closes it when the JACK server shuts the
// client down) or the watchdog found it silent.
bool StreamGone(const RtAudioSink& sink) {
    return sink.streamOpened &&
           (!sink.audio->isStreamOpen() || sink.stream->lost.load(std::memory_order_acquire));
}

// Runs library calls, turning RtAudio's exception into its error text.
template <class Call>
WaveOutResult Guarded(RtAudioSink& sink, Call call) {
    try {
        call();
        return {};
    } catch (const RtAudioError& error) {
        return StreamGone(sink) ? Lost() : Fail(error.getMessage());
    }
}

// For calls that need a device playing: not open, or gone.
std::optional<WaveOutResult> Unusable(const RtAudioSink& sink) {
    if (!sink.streamOpened) return Fail(kNotOpenText);
    if (StreamGone(sink)) return Lost();
    return std::nullopt;
}

int DeviceCallback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus, void* user) {
    PlayInto(*static_cast<SinkStream*>(user), out, static_cast<int32_t>(frames));
    return 0;
}

// The configured rate when the device takes it, else the device's own (a JACK server has one
// rate): its preferred one, the next rate above, or its highest.
int32_t ChooseDeviceRate(const RtAudio::DeviceInfo& info, int32_t rate) {
    std::vector<unsigned int> rates = info.sampleRates;
    std::sort(rates.begin(), rates.end());
    const auto wanted = static_cast<unsigned int>(rate);
    if (rates.empty() || std::binary_search(rates.begin(), rates.end(), wanted)) return rate;
    if (std::binary_search(rates.begin(), rates.end(), info.preferredSampleRate)) {
        return static_cast<int32_t>(info.preferredSampleRate);
    }
    const auto above = std::upper_bound(rates.begin(), rates.end(), wanted);
    return static_cast<int32_t>(above != rates.end() ? *above : rates.back());
}

std::chrono::milliseconds StallLimit(unsigned int period, int32_t deviceRate) {
    const auto periods = std::chrono::milliseconds(8 * 1000 * static_cast<int64_t>(period) / deviceRate);
    return std::max(kMinimumStallLimit, periods);
}

// On the watchdog's thread: every queued buffer comes back, and the stream plays no more.
void OnStall(RtAudioSink& sink) {
    SinkStream& stream = *sink.stream;
    TakeConsumer(stream, ConsumerRole::Watchdog);
    stream.lost.store(true, std::memory_order_release);
    ReturnQueuedBuffers(stream);
    ReleaseConsumer(stream);
}

// Device number (or the default) to a device of a fresh listing.
std::optional<SoundDevice> ResolveDevice(RtAudioSink& sink, int32_t device, std::string& error) {
    DeviceListing fresh = ListSoundDevices();
    if (!sink.listing) sink.listing = fresh;
    if (device == kDefaultDevice) {
        if (!fresh.defaultDevice) error = kNoDefaultText;
        return fresh.defaultDevice;
    }
    const auto count = static_cast<int32_t>(sink.listing->devices.size());
    if (device < 0 || device >= count) {
        error = "There is no sound output device number " + std::to_string(device) + "; " +
                std::to_string(count) + " devices are listed.";
        return std::nullopt;
    }
    const SoundDevice& wanted = sink.listing->devices[static_cast<size_t>(device)];
    std::optional<SoundDevice> found = FindDevice(fresh, wanted);
    if (!found) error = "The sound output device \"" + wanted.name + "\" is no longer available.";
    return found;
}

// Opens and starts the stream; throws RtAudioError, returns the converter's error text.
std::string OpenStream(RtAudioSink& sink, const SoundDevice& device, const WaveFormat& format, int32_t generation) {
    sink.audio = OpenApi(device.api);
    const RtAudio::DeviceInfo info = sink.audio->getDeviceInfo(device.id);
    const int32_t channels = format.channels;
    const auto rate = static_cast<int32_t>(format.samplesPerSecond);
    const int32_t deviceChannels = channels == 1 && info.outputChannels >= 2 ? 2 : channels;
    sink.deviceRate = ChooseDeviceRate(info, rate);
    sink.stream = std::make_unique<SinkStream>();
    SinkStream& stream = *sink.stream;
    const std::string error = PrepareSinkStream(stream, channels, deviceChannels, rate, sink.deviceRate, generation,
                                                sink.seam->postMessage);
    if (!error.empty()) return error;

    RtAudio::StreamParameters parameters;
    parameters.deviceId = device.id;
    parameters.nChannels = static_cast<unsigned int>(deviceChannels);
    RtAudio::StreamOptions options;
    options.streamName = kStreamName;
    unsigned int period = kDevicePeriodFrames;
    sink.audio->openStream(&parameters, nullptr, stream.converting ? RTAUDIO_FLOAT32 : RTAUDIO_SINT16,
                           static_cast<unsigned int>(sink.deviceRate), &period, &DeviceCallback, &stream, &options);
    sink.streamOpened = true;
    sink.audio->startStream();
    sink.running.store(true, std::memory_order_release);
    StartWatchdog(sink.watchdog, WatchedStream{&stream.heartbeat, &sink.running, StallLimit(period, sink.deviceRate)},
                  [&sink] { OnStall(sink); });
    return {};
}

// Whether the callback has used up every written buffer.
bool EverythingPlayed(const RtAudioSink& sink) { return sink.stream && IsDrained(sink.stream->queue); }

// PulseAudio (and PipeWire's service for it) and ALSA take sound ahead of playing it, so the last
// buffers come back while their sound is still on its way. JACK plays what the callback gave in
// the same cycle, and RtAudio's drain of a JACK stream would wait for a cycle that a server gone
// away never runs.
bool HoldsSoundAhead(const RtAudioSink& sink) { return sink.audio->getCurrentApi() != RtAudio::UNIX_JACK; }

// Stops the callback so the main thread can take the consumer role; true when it was running.
// At the close, with every buffer used up, a device that holds sound ahead plays it first (the end
// of a soft stop); else what it holds is dropped at once.
bool HaltStream(RtAudioSink& sink, bool closing = false) {
    const bool wasRunning = sink.running.exchange(false, std::memory_order_acq_rel);
    if (!sink.audio->isStreamRunning()) return wasRunning;
    if (closing && EverythingPlayed(sink) && HoldsSoundAhead(sink) && !StreamGone(sink)) {
        sink.audio->stopStream();
    } else {
        sink.audio->abortStream();
    }
    return wasRunning;
}

void ReturnAllBuffers(RtAudioSink& sink) {
    TakeConsumer(*sink.stream, ConsumerRole::Main);
    ReturnQueuedBuffers(*sink.stream);
    ReleaseConsumer(*sink.stream);
}

WaveOutResult CloseDevice(RtAudioSink& sink) {
    if (!sink.audio) return {};
    StopWatchdog(sink.watchdog);
    WaveOutResult result = Guarded(sink, [&] { HaltStream(sink, true); });
    if (sink.stream) ReturnAllBuffers(sink);
    const WaveOutResult closed = Guarded(sink, [&] {
        if (sink.audio->isStreamOpen()) sink.audio->closeStream();
    });
    if (result.ok) result = closed;
    sink.audio.reset();
    sink.streamOpened = false;
    return result;
}

WaveOutResult OpenDevice(RtAudioSink& sink, int32_t device, const WaveFormat& format, int32_t generation) {
    CloseDevice(sink);
    std::string error;
    const std::optional<SoundDevice> found = ResolveDevice(sink, device, error);
    if (!found) return Fail(error);
    const WaveOutResult result = Guarded(sink, [&] { error = OpenStream(sink, *found, format, generation); });
    if (result.ok && error.empty()) return result;
    CloseDevice(sink);
    return result.ok ? Fail(error) : result;
}

// A pause holds the callback instead of stopping the stream. Stopping a JACK stream deactivates
// its client, which drops every connection made to its ports (a recorder or mixer patched in by
// the user) and leaves a gap while the client comes back; a note played while the sound goes on
// pauses and restarts the device.
WaveOutResult PauseDevice(RtAudioSink& sink) {
    if (auto failure = Unusable(sink)) return *failure;
    sink.stream->held.store(true, std::memory_order_release);
    return {};
}

WaveOutResult RestartDevice(RtAudioSink& sink) {
    if (auto failure = Unusable(sink)) return *failure;
    sink.stream->held.store(false, std::memory_order_release);
    return Guarded(sink, [&] {
        if (!sink.audio->isStreamRunning()) sink.audio->startStream();
        sink.running.store(true, std::memory_order_release);
    });
}

WaveOutResult WriteBuffer(RtAudioSink& sink, int32_t k, const int16_t* samples, int32_t bytes) {
    if (auto failure = Unusable(sink)) return *failure;
    const int32_t blockAlign = sink.stream->channels * 2;
    if (bytes <= 0 || bytes % blockAlign != 0) {
        return Fail("A buffer of " + std::to_string(bytes) + " bytes does not hold whole frames.");
    }
    if (!PushItem(sink.stream->queue, QueuedBuffer{k, samples, bytes / blockAlign})) {
        return Fail("The sound output device already holds " + std::to_string(BufferQueue::kCapacity) + " buffers.");
    }
    return {};
}

// Every queued buffer comes back; a running stream goes on running (empty) afterwards. With none
// queued there is nothing to take back, and the sound the device still holds plays on.
WaveOutResult ResetDevice(RtAudioSink& sink) {
    if (!sink.streamOpened || (EverythingPlayed(sink) && !StreamGone(sink))) return {};
    bool wasRunning = false;
    WaveOutResult result = Guarded(sink, [&] { wasRunning = HaltStream(sink); });
    ReturnAllBuffers(sink);
    if (!result.ok || !wasRunning || StreamGone(sink)) return result;
    return RestartDevice(sink);
}

}  // namespace

RtAudioSink::~RtAudioSink() { CloseDevice(*this); }

std::shared_ptr<RtAudioSink> CreateRtAudioSink(const PlatformSeam& seam) {
    auto sink = std::make_shared<RtAudioSink>();
    sink->seam = &seam;
    return sink;
}

WaveOut MakeRtAudioWaveOut(const std::shared_ptr<RtAudioSink>& sink) {
    WaveOut out;
    out.listDevices = [sink] {
        sink->listing = ListSoundDevices();
        return DescribeDevices(*sink->listing);
    };
    out.open = [sink](int32_t device, const WaveFormat& format, int32_t, int32_t generation) {
        return OpenDevice(*sink, device, format, generation);
    };
    out.pause = [sink] { return PauseDevice(*sink); };
    out.restart = [sink] { return RestartDevice(*sink); };
    out.write = [sink](int32_t k, const int16_t* samples, int32_t bytes) { return WriteBuffer(*sink, k, samples, bytes); };
    out.reset = [sink] { return ResetDevice(*sink); };
    out.close = [sink] { return CloseDevice(*sink); };
    out.underruns = [sink] { return ReadSinkStatus(*sink).underruns; };
    return out;
}

SinkStatus ReadSinkStatus(const RtAudioSink& sink) {
    SinkStatus status;
    status.open = sink.streamOpened && sink.audio->isStreamOpen();
    status.deviceRate = sink.deviceRate;
    if (sink.stream) {
        status.deviceChannels = sink.stream->deviceChannels;
        status.converting = sink.stream->converting;
        status.underruns = sink.stream->underruns.load(std::memory_order_relaxed);
    }
    return status;
}

}  // namespace morsello
