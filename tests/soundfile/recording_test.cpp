// Recording the output: file names, the header and its sizes, whole play cycles, write failures.
#include "soundfile/recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "output/playback.h"
#include "support/fake_platform.h"
#include "support/filling_file.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::Bytes;
using testing::ReadFileBytes;
using testing::U16At;
using testing::U32At;

constexpr WaveFormat kStereo44100{1, 2, 44100, 176400, 4, 16, 0};

std::string Text(const Bytes& bytes, std::size_t at) {
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(start, start + 4);
}

// Checks a finished file's header against its format and data size.
void ExpectHeader(const Bytes& file, const WaveFormat& format, uint32_t dataSize) {
    ASSERT_GE(file.size(), 48u);
    EXPECT_EQ(Text(file, 0), "RIFF");
    EXPECT_EQ(U32At(file, 4), dataSize + 40);
    EXPECT_EQ(Text(file, 8), "WAVE");
    EXPECT_EQ(Text(file, 12), "fmt ");
    EXPECT_EQ(U32At(file, 16), 20u);
    EXPECT_EQ(U16At(file, 20), format.formatTag);
    EXPECT_EQ(U16At(file, 22), format.channels);
    EXPECT_EQ(U32At(file, 24), format.samplesPerSecond);
    EXPECT_EQ(U32At(file, 28), format.averageBytesPerSecond);
    EXPECT_EQ(U16At(file, 32), format.blockAlign);
    EXPECT_EQ(U16At(file, 34), format.bitsPerSample);
    EXPECT_EQ(U16At(file, 36), format.extraSize);
    EXPECT_EQ(U16At(file, 38), 0u);
    EXPECT_EQ(Text(file, 40), "data");
    EXPECT_EQ(U32At(file, 44), dataSize);
}

Bytes Data(const Bytes& file) { return Bytes(file.begin() + 48, file.end()); }

class RecordingTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) const { return dir.path / name; }
    void Toggle(const WaveFormat& format, int32_t bufferFrames) {
        ToggleRecord(recording, seam, dir.path.string(), format, bufferFrames);
    }

    // The first 48 bytes of the recording as they are on disk now.
    Bytes HeaderOnDisk() const {
        Bytes header(48);
        std::ifstream in(File("nibbet.wav"), std::ios::binary);
        in.read(reinterpret_cast<char*>(header.data()), 48);
        return header;
    }

    Recording recording;
    testing::FakePlatform platform;
    PlatformSeam seam = platform.Seam();
    testing::TempDir dir;
};

TEST(RecordingName, SameFileModeAlwaysUsesOneName) {
    Recording recording;
    recording.outputFileNumber = 7;
    EXPECT_EQ(NextRecordingName(recording), "nibbet.wav");
    EXPECT_EQ(NextRecordingName(recording), "nibbet.wav");
    EXPECT_EQ(recording.outputFileNumber, 7);
}

TEST(RecordingName, NumberedNamesPadWithABlankAndWrapAfter99) {
    struct Case {
        int number;
        const char* name;
        int next;
    };
    for (const Case c : {Case{0, "nibbet 0.wav", 1}, Case{9, "nibbet 9.wav", 10}, Case{10, "nibbet10.wav", 11},
                         Case{98, "nibbet98.wav", 99},
                         Case{99, "nibbet99.wav", 0}}) {
        Recording recording;
        recording.sameFileMode = 0;
        recording.outputFileNumber = c.number;
        EXPECT_EQ(NextRecordingName(recording), c.name);
        EXPECT_EQ(recording.outputFileNumber, c.next);
    }
}

TEST_F(RecordingTest, TenStereoBuffersOf1024Frames) {
    std::vector<int16_t> buffer(2 * 1024);
    Bytes expected;
    Toggle(kStereo44100, 1024);
    ASSERT_TRUE(recording.recording);
    for (int b = 0; b < 10; ++b) {
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            buffer[i] = static_cast<int16_t>(b * 3001 - static_cast<int>(i) * 17);
        }
        const Bytes bytes = testing::PcmBytes(buffer);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        RecordBuffer(recording, seam, kStereo44100, buffer.data(), 1024);
    }
    Toggle(kStereo44100, 1024);
    EXPECT_FALSE(recording.recording);
    EXPECT_EQ(recording.file, nullptr);

    const Bytes file = ReadFileBytes(File("nibbet.wav"));
    EXPECT_EQ(file.size(), 48u + 40960u);
    ExpectHeader(file, kStereo44100, 40960);
    EXPECT_EQ(Data(file), expected);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RecordingTest, NothingPlayedLeavesAnEmptyWav) {
    Toggle(kTestToneFormat, 4096);
    Toggle(kTestToneFormat, 4096);
    const Bytes file = ReadFileBytes(File("nibbet.wav"));
    EXPECT_EQ(file.size(), 48u);
    ExpectHeader(file, kTestToneFormat, 0);
}

TEST_F(RecordingTest, SameFileModeOverwritesTheLastRecording) {
    std::vector<int16_t> buffer(256, 5);
    Toggle(kTestToneFormat, 256);
    RecordBuffer(recording, seam, kTestToneFormat, buffer.data(), 256);
    RecordBuffer(recording, seam, kTestToneFormat, buffer.data(), 256);
    Toggle(kTestToneFormat, 256);
    Toggle(kTestToneFormat, 256);
    RecordBuffer(recording, seam, kTestToneFormat, buffer.data(), 256);
    Toggle(kTestToneFormat, 256);
    const Bytes file = ReadFileBytes(File("nibbet.wav"));
    EXPECT_EQ(file.size(), 48u + 512u);
    ExpectHeader(file, kTestToneFormat, 512);
}

TEST_F(RecordingTest, NumberedRecordingsGoToSuccessiveFiles) {
    recording.sameFileMode = 0;
    recording.outputFileNumber = 9;
    for (int i = 0; i < 2; ++i) {
        Toggle(kTestToneFormat, 64);
        Toggle(kTestToneFormat, 64);
    }
    EXPECT_TRUE(std::filesystem::exists(File("nibbet 9.wav")));
    EXPECT_TRUE(std::filesystem::exists(File("nibbet10.wav")));
    EXPECT_EQ(recording.outputFileNumber, 11);
}

TEST_F(RecordingTest, WithoutARecordingNothingIsWritten) {
    const std::vector<int16_t> buffer(64);
    RecordBuffer(recording, seam, kTestToneFormat, buffer.data(), 64);
    EXPECT_EQ(recording.buffersWritten, 0u);
    CloseRecording(recording, 64);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(RecordingTest, AnUnopenableFileReleasesTheSwitchAndUsesUpTheNumber) {
    recording.sameFileMode = 0;
    recording.outputFileNumber = 42;
    platform.controlCheck[kRecordControl] = true;
    ToggleRecord(recording, seam, (dir.path / "missing").string(), kTestToneFormat, 64);

    EXPECT_FALSE(recording.recording);
    EXPECT_EQ(recording.file, nullptr);
    EXPECT_FALSE(platform.controlCheck.at(kRecordControl));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Soundfile error");
    EXPECT_EQ(platform.messages[0].text, "Could not open soundfile for output");
    EXPECT_EQ(recording.outputFileNumber, 43);

    Toggle(kTestToneFormat, 64);
    EXPECT_TRUE(recording.recording);
    Toggle(kTestToneFormat, 64);
    EXPECT_TRUE(std::filesystem::exists(File("nibbet43.wav")));
}

class FullDeviceTest : public RecordingTest {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    }
};

TEST_F(FullDeviceTest, AHeaderThatCannotBeWrittenFailsTheOpen) {
    EXPECT_EQ(OpenRecording(recording, seam, "/dev/full", kTestToneFormat), 0);
    EXPECT_EQ(recording.file, nullptr);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error writing soundfile");
}

TEST_F(FullDeviceTest, AShortWriteEndsTheRecording) {
    Toggle(kStereo44100, 1024);
    ASSERT_TRUE(recording.recording);
    // The disk fills up under the open recording.
    std::fclose(recording.file);
    recording.file = std::fopen("/dev/full", "wb");
    ASSERT_NE(recording.file, nullptr);
    std::setvbuf(recording.file, nullptr, _IONBF, 0);

    const std::vector<int16_t> buffer(2 * 1024, 1);
    RecordBuffer(recording, seam, kStereo44100, buffer.data(), 1024);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Soundfile error");
    EXPECT_EQ(platform.messages[0].text, "Error writing soundfile");
    EXPECT_FALSE(recording.recording);
    EXPECT_EQ(recording.file, nullptr);

    RecordBuffer(recording, seam, kStereo44100, buffer.data(), 1024);
    CloseRecording(recording, 1024);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(recording.buffersWritten, 1u);
}

// Every way a recording ends shows on both Record switches (the main window's and the gesture
// window's), so that the next click starts a recording instead of cutting the last one.
class RecordingEndTest : public RecordingTest {
protected:
    void Start() {
        platform.controlCheck[kRecordControl] = true;
        platform.controlCheck[kGestureRecordControl] = true;
        Toggle(kStereo44100, 1024);
        ASSERT_TRUE(recording.recording);
    }

    // The disk fills up under the open recording: the file has room for `buffers` buffers and a few
    // bytes.
    void FillDiskAfter(int buffers) {
        std::fclose(recording.file);
        recording.file = testing::OpenFillingFile(File("nibbet.wav"), 48 + buffers * kBufferBytes + 100);
        ASSERT_NE(recording.file, nullptr);
    }

    void Record(int buffers) {
        for (int b = 0; b < buffers; ++b) RecordBuffer(recording, seam, kStereo44100, buffer.data(), 1024);
    }

    void ExpectEnded() {
        EXPECT_FALSE(recording.recording);
        EXPECT_EQ(recording.file, nullptr);
        EXPECT_FALSE(platform.controlCheck.at(kRecordControl));
        EXPECT_FALSE(platform.controlCheck.at(kGestureRecordControl));
    }

    static constexpr int kBufferBytes = 1024 * 4;
    const std::vector<int16_t> buffer = std::vector<int16_t>(2 * 1024, 3);
};

TEST_F(RecordingEndTest, StoppingReleasesBothSwitches) {
    Start();
    Record(2);
    Toggle(kStereo44100, 1024);
    ExpectEnded();
    ExpectHeader(ReadFileBytes(File("nibbet.wav")), kStereo44100, 2 * kBufferBytes);
}

// The message pane says where a take goes when it starts and how long it is when it ends.
TEST_F(RecordingEndTest, TheMessagePaneNamesTheFileAndThenItsLength) {
    Start();
    const std::string path = dir.path.string() + "/nibbet.wav";
    EXPECT_EQ(platform.statusText.at(kMessagePane), "Recording to " + path);
    Record(22);  // 22 x 1024 frames at 44100 Hz: 0.51 s
    Toggle(kStereo44100, 1024);
    ExpectEnded();
    EXPECT_EQ(platform.statusText.at(kMessagePane), path + ": 0.5 s");

    // Nothing played: an empty take of 0.0 s.
    Start();
    Toggle(kStereo44100, 1024);
    EXPECT_EQ(platform.statusText.at(kMessagePane), path + ": 0.0 s");
}

TEST_F(RecordingEndTest, AFullDiskEndsTheRecordingKeepsTheTakeAndReleasesBothSwitches) {
    Start();
    Record(1);
    FillDiskAfter(2);
    Record(3);  // the second of these no longer fits
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error writing soundfile");
    ExpectEnded();
    // The header describes the buffers that were written whole.
    const Bytes file = ReadFileBytes(File("nibbet.wav"));
    ExpectHeader(file, kStereo44100, 2 * kBufferBytes);
    EXPECT_EQ(file.size(), 48u + 2 * kBufferBytes + 100);

    // Clicking the released switch starts a new take, the old one was kept until then.
    platform.controlCheck[kRecordControl] = true;
    Toggle(kStereo44100, 1024);
    EXPECT_TRUE(recording.recording);
}

// A WAV header describes at most 2^32 - 1 - 40 bytes of data. The count of buffers starts near
// that, so that the limit is reached without writing 4 GiB.
TEST_F(RecordingEndTest, TheBufferThatWouldPassTheWavLimitEndsTheRecordingCleanly) {
    constexpr uint32_t kWhole = (0xFFFFFFFFu - 40) / kBufferBytes;  // buffers a header can describe
    Start();
    Record(1);  // the format goes into the header with the first buffer
    recording.buffersWritten = kWhole - 1;
    Record(1);  // still fits
    EXPECT_TRUE(recording.recording);
    EXPECT_TRUE(platform.messages.empty());
    Record(1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Soundfile error");
    EXPECT_EQ(platform.messages[0].text, "Recording stopped: the file reached the 4 GB limit of WAV files");
    ExpectEnded();
    const Bytes file = ReadFileBytes(File("nibbet.wav"));
    EXPECT_EQ(file.size(), 48u + 2 * kBufferBytes);  // the refused buffer was not written
    ExpectHeader(file, kStereo44100, kWhole * kBufferBytes);

    Record(1);
    EXPECT_EQ(platform.messages.size(), 1u);
}

// While recording, the header on disk is never more than a second of audio behind the data, so
// that a program killed mid-take leaves a file that players read up to the last second.
TEST_F(RecordingTest, TheSizesOnDiskFollowTheDataWithinASecond) {
    struct Case {
        WaveFormat format;
        int32_t frames;  // per buffer
    };
    constexpr WaveFormat kMono8000{1, 1, 8000, 16000, 2, 16, 0};
    for (const Case c : {Case{kStereo44100, 256}, Case{kStereo44100, 4096}, Case{kMono8000, 16384}}) {
        SCOPED_TRACE(c.frames);
        const std::vector<int16_t> buffer(static_cast<std::size_t>(c.frames) * c.format.channels, 9);
        const uint64_t bytesPerBuffer = uint64_t{c.format.blockAlign} * static_cast<uint32_t>(c.frames);
        const uint64_t second = uint64_t{c.format.blockAlign} * c.format.samplesPerSecond;
        Toggle(kTestToneFormat, c.frames);  // opened before the play start derived the format
        uint64_t written = 0;
        uint64_t lastOnDisk = 0;
        const uint32_t buffers = 3 * c.format.samplesPerSecond / static_cast<uint32_t>(c.frames) + 2;  // over 3 s
        for (uint32_t b = 0; b < buffers; ++b) {
            RecordBuffer(recording, seam, c.format, buffer.data(), c.frames);
            written += bytesPerBuffer;
            ASSERT_EQ(std::filesystem::file_size(File("nibbet.wav")), 48 + written);
            const Bytes file = HeaderOnDisk();
            const uint32_t onDisk = U32At(file, 44);
            EXPECT_EQ(U32At(file, 4), onDisk + 40);
            EXPECT_LT(written - onDisk, second) << "after buffer " << b;
            EXPECT_EQ(onDisk % bytesPerBuffer, 0u);
            EXPECT_GE(onDisk, lastOnDisk);
            lastOnDisk = onDisk;
            if (onDisk > 0) ExpectHeader(file, c.format, onDisk);  // with the format played
        }
        EXPECT_GT(lastOnDisk, 0u);
        Toggle(c.format, c.frames);
        ExpectHeader(ReadFileBytes(File("nibbet.wav")), c.format, static_cast<uint32_t>(written));
    }
}

// Whole play cycles through the instrument: the file is opened with the default format, and the
// first play start derives the one the buffers are rendered in.
class RecordedPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitInstrument(*instrument);
        instrument->platform = platform.Seam();
        instrument->soundDirectory = dir.path.string();
        instrument->output.rate = 44100;
        instrument->output.stereo = true;
        instrument->output.bufferFrames = 512;
    }

    void Toggle() {
        ToggleRecord(instrument->recording, instrument->platform, instrument->soundDirectory, instrument->outputFormat,
                     instrument->output.bufferFrames);
    }

    // Renders buffers as the play cycle does; returns their bytes.
    Bytes Play(int buffers) {
        BeginPlayback(*instrument, PlayReason::PlayControl);
        Bytes played;
        std::vector<int16_t> out(2 * 512);
        for (int b = 0; b < buffers; ++b) {
            RenderOutputBuffer(*instrument, out.data());
            const Bytes bytes = testing::PcmBytes(out);
            played.insert(played.end(), bytes.begin(), bytes.end());
        }
        RequestStop(*instrument);
        return played;
    }

    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
    testing::FakePlatform platform;
    testing::TempDir dir;
};

TEST_F(RecordedPlaybackTest, TwoPassagesLandInOneFileWithThePlayedFormat) {
    ASSERT_EQ(instrument->outputFormat, kTestToneFormat);
    Toggle();
    ASSERT_TRUE(instrument->recording.recording);
    Bytes expected = Play(3);
    const Bytes second = Play(2);
    expected.insert(expected.end(), second.begin(), second.end());
    Toggle();

    const Bytes file = ReadFileBytes(dir.path / "nibbet.wav");
    ASSERT_EQ(file.size(), 48u + 5u * 512u * 4u);
    ExpectHeader(file, kStereo44100, 5 * 512 * 4);
    EXPECT_EQ(Data(file), expected);
    EXPECT_NE(expected, Bytes(expected.size(), 0));  // the tone really sounded
}

}  // namespace
}  // namespace morsello
