// Recording the output to a WAV file while it plays.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/platform_seam.h"
#include "engine/wave_format.h"

namespace morsello {

constexpr int kWavHeaderSize = 48;
constexpr int kRecordControl = 1032;         // the "&Record" switch of the main window
constexpr int kGestureRecordControl = 2032;  // the "&Record" switch of the gesture window

struct Recording {
    bool recording = false;                    // a recording file is open
    std::FILE* file = nullptr;
    uint32_t buffersWritten = 0;
    uint32_t framesSinceSizes = 0;             // frames appended since the sizes on disk were updated
    std::array<uint8_t, kWavHeaderSize> header{};
    int sameFileMode = 1;                      // 1: always "nibbet.wav"; 0: numbered names
    int outputFileNumber = 0;                  // 0..99, the next numbered name
    std::string path;                          // of the file open now, or of the last one
};

// The file name the next recording takes: "nibbet.wav", or "nibbet%2d.wav" in numbered mode,
// which also advances the number (99 is followed by 0).
std::string NextRecordingName(Recording& recording);

// Starts a recording in soundDirectory when none is open, else ends the open one. A file that
// cannot be opened releases the Record switches through the seam. A start says "Recording to
// <path>" in the message pane.
void ToggleRecord(Recording& recording, const PlatformSeam& seam, const std::string& soundDirectory,
                  const WaveFormat& outputFormat, int32_t bufferFrames);

// Creates the file and writes the header with the given format. Returns 1, or 0 after the
// "Could not open soundfile for output" box.
int OpenRecording(Recording& recording, const PlatformSeam& seam, const std::string& path,
                  const WaveFormat& outputFormat);

// Appends one rendered buffer (frames x blockAlign bytes) when a recording is open; the first one
// also puts its format into the header. Once a second of audio the header on disk is brought up
// to date in place, so that a crash leaves a file that reads up to its last second. A short write shows "Error writing soundfile" and ends the
// recording, with the sizes of the buffers written whole and both Record switches released. A
// buffer that would take the data past what the header's 32-bit sizes describe is not written:
// the recording ends as by EndRecording and a box says that the file is full.
void RecordBuffer(Recording& recording, const PlatformSeam& seam, const WaveFormat& outputFormat,
                  const int16_t* samples, int32_t frames);

// Writes the sizes into the header, closes the file and ends the recording. Does nothing when no
// file is open.
void CloseRecording(Recording& recording, int32_t bufferFrames);

// The end of a recording that the user sees: CloseRecording, then neither Record switch (1032,
// 2032) is left pressed, and the message pane says what was written ("<path>: 12.4 s"). Every end
// goes this way or releases the switches as it does.
void EndRecording(Recording& recording, const PlatformSeam& seam, int32_t bufferFrames);

// What a recording wrote: "<path>: 12.4 s", the seconds of the buffers written at the header's rate.
std::string RecordedText(const Recording& recording, int32_t bufferFrames);

}  // namespace morsello
