// The audio callback's copying: queued buffers out to the device, buffer-done posts, underruns.
#include "output/sink_stream.h"

#include <algorithm>
#include <thread>

#include "output/wave_out.h"

namespace morsello {

namespace {

// Moves queued 16-bit buffers to the device from inside the audio callback and hands each one back
// by a posted message. PlayInto takes the consumer role, then writes silence or lets FillFrames
// work in chunks, pulled by PullFrames directly or through the rate converter and spread over the
// device's channels. The queue's front, offset, primed and the converter belong to whoever holds
// the role, so ReturnQueuedBuffers needs it too. PrepareSinkStream must come before the first
// callback, because it sizes the buffers the chunks pass through.
void PostDone(const SinkStream& stream, int32_t k) {
    if (stream.post) stream.post(kBufferDoneMessage, k, stream.generation);
}

// Copies up to `frames` frames out of the queued buffers; returns how many there were.
int32_t PullFrames(SinkStream& stream, int16_t* dst, int32_t frames) {
    const auto channels = static_cast<size_t>(stream.channels);
    int32_t got = 0;
    while (got < frames) {
        const QueuedBuffer* front = FrontItem(stream.queue);
        if (front == nullptr) break;
        // A request can span buffers: with 300 frames left in the front one and 1024 wanted, this
        // pass takes 300 and the next at most 724.
        const int32_t n = std::min(frames - got, front->frames - stream.offset);
        std::copy_n(front->samples + static_cast<size_t>(stream.offset) * channels, static_cast<size_t>(n) * channels,
                    dst + static_cast<size_t>(got) * channels);
        stream.offset += n;
        got += n;
        stream.primed = true;
        // Also true at once for a buffer of zero frames, which is popped and reported without
        // adding to got, so the loop cannot stick on it.
        if (stream.offset == front->frames) {
            const int32_t k = front->k;  // the slot is the producer's again after the pop
            PopItem(stream.queue);
            stream.offset = 0;
            // Posted only after the pop and the offset reset, so the slot is already free when the
            // receiver reacts.
            PostDone(stream, k);
        }
    }
    return got;
}

int32_t PullForConverter(void* context, int16_t* dst, int32_t frames) {
    return PullFrames(*static_cast<SinkStream*>(context), dst, frames);
}

// Buffer channels onto device channels: the same layout, or one channel onto all of them.
template <class Sample>
void Spread(const Sample* src, Sample* dst, int32_t frames, int32_t channels, int32_t deviceChannels) {
    if (channels == deviceChannels) {
        std::copy_n(src, static_cast<size_t>(frames) * static_cast<size_t>(channels), dst);
        return;
    }
    // Expects one source channel, since it reads one sample per frame: for a stereo device, frame
    // 5 puts src[5] into dst[10] and dst[11].
    for (int32_t frame = 0; frame < frames; ++frame) {
        std::fill_n(dst + static_cast<size_t>(frame) * static_cast<size_t>(deviceChannels),
                    deviceChannels, src[frame]);
    }
}

// One chunk of at most kStagingFrames; true when the queue ran dry.
bool FillDirect(SinkStream& stream, int16_t* out, int32_t frames) {
    const int32_t got = PullFrames(stream, stream.staging.data(), frames);
    // Past the frames just pulled, staging still holds the previous chunk; without the zeroes a
    // dry queue would repeat old sound.
    std::fill(stream.staging.begin() + static_cast<ptrdiff_t>(got) * stream.channels,
              stream.staging.begin() + static_cast<ptrdiff_t>(frames) * stream.channels, 0);
    Spread(stream.staging.data(), out, frames, stream.channels, stream.deviceChannels);
    return got < frames;
}

bool FillConverted(SinkStream& stream, float* out, int32_t frames) {
    const bool ranDry = ConvertFrames(stream.converter, stream.converted.data(), frames, PullForConverter, &stream);
    Spread(stream.converted.data(), out, frames, stream.channels, stream.deviceChannels);
    return ranDry;
}

void FillFrames(SinkStream& stream, void* out, int32_t frames) {
    const auto width = static_cast<size_t>(stream.deviceChannels);
    bool ranDry = false;
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(frames - done, kStagingFrames);
        const size_t at = static_cast<size_t>(done) * width;
        // The fill stands to the left of ||, so it runs for every chunk even after an earlier one
        // ran dry. The other way round, short-circuiting would leave the later chunks unwritten.
        ranDry = (stream.converting ? FillConverted(stream, static_cast<float*>(out) + at, n)
                                    : FillDirect(stream, static_cast<int16_t*>(out) + at, n)) || ranDry;
        done += n;
    }
    // Adds at most one underrun per callback, however many chunks ran dry. A first buffer that
    // starts and ends within this same call has already set primed, so it counts.
    if (ranDry && stream.primed) stream.underruns.fetch_add(1, std::memory_order_relaxed);
}

void FillSilence(const SinkStream& stream, void* out, int32_t frames) {
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(stream.deviceChannels);
    if (stream.converting) {
        std::fill_n(static_cast<float*>(out), samples, 0.0f);
    } else {
        std::fill_n(static_cast<int16_t*>(out), samples, int16_t{0});
    }
}

bool TryTakeConsumer(SinkStream& stream, ConsumerRole role) {
    ConsumerRole expected = ConsumerRole::None;
    // The strong form does not fail spuriously, which would cost the callback a needless stretch
    // of silence. A failed attempt reads none of the guarded fields, so relaxed order is enough
    // there.
    return stream.consumer.compare_exchange_strong(expected, role, std::memory_order_acquire,
                                                   std::memory_order_relaxed);
}

}  // namespace

std::string PrepareSinkStream(SinkStream& stream, int32_t channels, int32_t deviceChannels,
                              int32_t inputRate, int32_t outputRate, int32_t generation, PostFunction post) {
    stream.channels = channels;
    stream.deviceChannels = deviceChannels;
    stream.generation = generation;
    stream.post = std::move(post);
    stream.staging.assign(static_cast<size_t>(kStagingFrames) * static_cast<size_t>(channels), 0);
    stream.converting = inputRate != outputRate;
    if (!stream.converting) return {};
    stream.converted.assign(stream.staging.size(), 0.0f);
    // Room for the input of one chunk at the largest step down (48000 to 8000 is 6 to 1).
    const int32_t capacity = kStagingFrames * inputRate / outputRate + 64;
    // From 48000 to 8000 the capacity is 1024 * 48000 / 8000 + 64 = 6208 frames.
    return OpenRateConverter(stream.converter, channels, inputRate, outputRate, capacity);
}

void PlayInto(SinkStream& stream, void* out, int32_t frames) {
    // Counted before the role is tried, so callbacks that only play silence still show that the
    // device is asking for sound.
    stream.heartbeat.fetch_add(1, std::memory_order_relaxed);
    if (!TryTakeConsumer(stream, ConsumerRole::Callback)) {
        FillSilence(stream, out, frames);
        return;
    }
    if (stream.lost.load(std::memory_order_relaxed) || stream.held.load(std::memory_order_acquire)) {
        FillSilence(stream, out, frames);
    } else {
        FillFrames(stream, out, frames);
    }
    // Reached after silence as well as sound; a role kept here would leave TakeConsumer spinning
    // for good.
    ReleaseConsumer(stream);
}

void TakeConsumer(SinkStream& stream, ConsumerRole role) {
    // The callback holds the role for one callback at most and never waits for anything.
    while (!TryTakeConsumer(stream, role)) std::this_thread::yield();
}

void ReleaseConsumer(SinkStream& stream) { stream.consumer.store(ConsumerRole::None, std::memory_order_release); }

void ReturnQueuedBuffers(SinkStream& stream) {
    while (const QueuedBuffer* front = FrontItem(stream.queue)) {
        // Read before the pop, which gives the slot that front points to back to the producer.
        const int32_t k = front->k;
        PopItem(stream.queue);
        PostDone(stream, k);
    }
    // The offset belonged to a buffer that is now gone; if it stayed, the next one written would
    // start partway in.
    stream.offset = 0;
    stream.primed = false;
    if (stream.converting) ResetRateConverter(stream.converter);
}

}  // namespace morsello
