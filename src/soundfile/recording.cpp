// Recording the output to a WAV file while it plays.
#include "soundfile/recording.h"

#include <bit>
#include <string_view>

#include "app/little_endian.h"

namespace morsello {
namespace {

// Offsets in the 48-byte header: RIFF lead, a 20-byte format chunk, the data chunk header.
constexpr std::size_t kRiffTagAt = 0;
constexpr std::size_t kRiffSizeAt = 4;
constexpr std::size_t kWaveTagAt = 8;
constexpr std::size_t kFmtTagAt = 12;
constexpr std::size_t kFmtSizeAt = 16;
constexpr std::size_t kFormatAt = 20;  // the 18-byte output format record, then two zero bytes
constexpr std::size_t kBlockAlignAt = 32;
constexpr std::size_t kDataTagAt = 40;
constexpr std::size_t kDataSizeAt = 44;

constexpr uint32_t kFmtChunkSize = 20;
constexpr uint32_t kRiffOverData = 40;  // RIFF size = data size + the header after the RIFF size
// The most data whose RIFF size still fits in the header's 32 bits.
constexpr uint64_t kMaxDataSize = UINT32_MAX - kRiffOverData;
constexpr int kLastFileNumber = 99;

constexpr std::string_view kErrorTitle = "Soundfile error";

// Buffers go to the file as they lie in memory, which must then be little-endian 16-bit.
static_assert(std::endian::native == std::endian::little);

using Header = std::array<uint8_t, kWavHeaderSize>;

void PutTag(Header& header, std::size_t at, std::string_view tag) {
    for (std::size_t i = 0; i < tag.size(); ++i) header[at + i] = static_cast<uint8_t>(tag[i]);
}

void PutFormat(Header& header, const WaveFormat& format) {
    WriteU16(&header[kFormatAt + 0], format.formatTag);
    WriteU16(&header[kFormatAt + 2], format.channels);
    WriteU32(&header[kFormatAt + 4], format.samplesPerSecond);
    WriteU32(&header[kFormatAt + 8], format.averageBytesPerSecond);
    WriteU16(&header[kFormatAt + 12], format.blockAlign);
    WriteU16(&header[kFormatAt + 14], format.bitsPerSample);
    WriteU16(&header[kFormatAt + 16], format.extraSize);
}

// The header of an empty file with the given format: data size 0, RIFF size 40.
Header StartHeader(const WaveFormat& format) {
    Header header{};
    PutTag(header, kRiffTagAt, "RIFF");
    WriteU32(&header[kRiffSizeAt], kRiffOverData);
    PutTag(header, kWaveTagAt, "WAVE");
    PutTag(header, kFmtTagAt, "fmt ");
    WriteU32(&header[kFmtSizeAt], kFmtChunkSize);
    PutFormat(header, format);
    PutTag(header, kDataTagAt, "data");
    return header;
}

bool WriteHeader(const Recording& recording) {
    return std::fwrite(recording.header.data(), 1, recording.header.size(), recording.file) ==
           recording.header.size();
}

void CloseFile(Recording& recording) {
    std::fclose(recording.file);
    recording.file = nullptr;
    recording.recording = false;
}

// Rewrites the header in place with the sizes of the buffers written so far: one write that
// changes the two size fields (and, the first time, puts the played format on disk).
bool WriteSizes(Recording& recording, int32_t bufferFrames) {
    const uint32_t blockAlign = ReadU16(&recording.header[kBlockAlignAt]);
    const uint32_t dataSize = blockAlign * recording.buffersWritten * static_cast<uint32_t>(bufferFrames);
    WriteU32(&recording.header[kDataSizeAt], dataSize);
    WriteU32(&recording.header[kRiffSizeAt], dataSize + kRiffOverData);
    return std::fseek(recording.file, 0, SEEK_SET) == 0 && WriteHeader(recording);
}

// Whatever ends a recording, neither Record switch may stay pressed: a click on a pressed switch
// would start a new recording under the same name and cut the take.
void ShowRecordingEnded(const PlatformSeam& seam) {
    SetControlCheck(seam, kRecordControl, false);
    SetControlCheck(seam, kGestureRecordControl, false);
}

// A short write: the file is closed and the recording ends, on the switches too.
void FailWrite(Recording& recording, const PlatformSeam& seam) {
    CloseFile(recording);
    ShowRecordingEnded(seam);
    ShowMessage(seam, kErrorTitle, "Error writing soundfile");
}

}  // namespace

std::string NextRecordingName(Recording& recording) {
    if (recording.sameFileMode == 1) return "nibbet.wav";
    char name[32];
    std::snprintf(name, sizeof name, "nibbet%2d.wav", recording.outputFileNumber);
    recording.outputFileNumber = recording.outputFileNumber + 1 > kLastFileNumber ? 0 : recording.outputFileNumber + 1;
    return name;
}

void ToggleRecord(Recording& recording, const PlatformSeam& seam, const std::string& soundDirectory,
                  const WaveFormat& outputFormat, int32_t bufferFrames) {
    if (recording.recording) {
        EndRecording(recording, seam, bufferFrames);
        return;
    }
    const std::string path = soundDirectory + "/" + NextRecordingName(recording);
    recording.recording = OpenRecording(recording, seam, path, outputFormat) == 1;
    if (!recording.recording) {
        ShowRecordingEnded(seam);
        return;
    }
    recording.path = path;
    SetStatusText(seam, kMessagePane, "Recording to " + path);
}

int OpenRecording(Recording& recording, const PlatformSeam& seam, const std::string& path,
                  const WaveFormat& outputFormat) {
    recording.file = std::fopen(path.c_str(), "wb");
    if (!recording.file) {
        ShowMessage(seam, kErrorTitle, "Could not open soundfile for output");
        return 0;
    }
    // Unbuffered: each buffer is one write straight from the rendered samples, and a short
    // write shows at once.
    std::setvbuf(recording.file, nullptr, _IONBF, 0);
    recording.header = StartHeader(outputFormat);
    recording.buffersWritten = 0;
    recording.framesSinceSizes = 0;
    if (!WriteHeader(recording)) {
        FailWrite(recording, seam);
        return 0;
    }
    return 1;
}

void RecordBuffer(Recording& recording, const PlatformSeam& seam, const WaveFormat& outputFormat,
                  const int16_t* samples, int32_t frames) {
    if (!recording.recording) return;
    // The output format is derived at the play start, after the file was opened.
    if (recording.buffersWritten == 0) PutFormat(recording.header, outputFormat);
    const std::size_t bytes = static_cast<std::size_t>(frames) * outputFormat.blockAlign;
    if (uint64_t{recording.buffersWritten + 1} * bytes > kMaxDataSize) {
        EndRecording(recording, seam, frames);
        ShowMessage(seam, kErrorTitle, "Recording stopped: the file reached the 4 GB limit of WAV files");
        return;
    }
    if (std::fwrite(samples, 1, bytes, recording.file) < bytes) {
        // The buffers written whole stay readable: a rewrite in place needs no room on the disk.
        WriteSizes(recording, frames);
        FailWrite(recording, seam);
    }
    ++recording.buffersWritten;  // counted in either case
    if (!recording.recording) return;

    // A take cut off by a crash stays readable up to its last second.
    recording.framesSinceSizes += static_cast<uint32_t>(frames);
    if (recording.framesSinceSizes < outputFormat.samplesPerSecond) return;
    recording.framesSinceSizes = 0;
    if (!WriteSizes(recording, frames) || std::fseek(recording.file, 0, SEEK_END) != 0) FailWrite(recording, seam);
}

void CloseRecording(Recording& recording, int32_t bufferFrames) {
    if (!recording.file) return;
    WriteSizes(recording, bufferFrames);
    CloseFile(recording);
}

void EndRecording(Recording& recording, const PlatformSeam& seam, int32_t bufferFrames) {
    const bool open = recording.file != nullptr;
    CloseRecording(recording, bufferFrames);
    recording.recording = false;
    ShowRecordingEnded(seam);
    if (open) SetStatusText(seam, kMessagePane, RecordedText(recording, bufferFrames));
}

std::string RecordedText(const Recording& recording, int32_t bufferFrames) {
    const uint32_t rate = ReadU32(&recording.header[kFormatAt + 4]);
    const double frames = static_cast<double>(recording.buffersWritten) * bufferFrames;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", rate == 0 ? 0.0 : frames / rate);
    return recording.path + ": " + seconds;
}

}  // namespace morsello
