// Scripted sessions run in-process: the order of the steps, stops, buffer sizes and the file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "morsello-render/outcome.h"
#include "render/render_test_support.h"

namespace morsello::testing {
namespace {

class RenderSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Sounds().stereo.empty()) << "sox could not make the test sounds"; }

    std::string OutPath(const std::string& name) const { return (dir.path / name).string(); }

    // Renders into dir/name; the file read back is nullopt when none was written.
    struct Rendered {
        InProcessRun run;
        std::optional<RenderedWav> wav;
    };
    Rendered Render(const std::string& name, std::vector<std::string> words) const {
        words.insert(words.begin(), {"-o", OutPath(name)});
        Rendered rendered{RunInProcess(words), std::nullopt};
        EXPECT_EQ(rendered.run.command.action, RenderAction::Render) << rendered.run.command.error;
        rendered.wav = ReadRenderedWav(OutPath(name));
        return rendered;
    }
    // A render expected to succeed, with its file.
    RenderedWav RenderOk(const std::string& name, const std::vector<std::string>& words) const {
        const Rendered rendered = Render(name, words);
        EXPECT_EQ(rendered.run.result.exitCode, kExitSuccess) << rendered.run.errors;
        EXPECT_TRUE(rendered.wav) << name;
        return rendered.wav.value_or(RenderedWav{});
    }

    TempDir dir;
};

struct FormatCase {
    std::vector<std::string> words;
    uint16_t channels;
    uint32_t rate;
};

TEST_F(RenderSession, HeaderDescribesTheFormatTheBuffersWereRenderedIn) {
    const std::vector<FormatCase> cases = {
        {{}, 1, 22050},
        {{"--stereo", "--rate", "44100"}, 2, 44100},
        {{"--rate", "8000"}, 1, 8000},
        // Neither the sound's own format nor the test tone's until the play start.
        {{"--sound", Sounds().stereo, "--rate", "16000"}, 1, 16000},
        {{"--sound", Sounds().mono, "--stereo", "--rate", "48000"}, 2, 48000},
    };
    for (const FormatCase& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"--frames", "1001", "--buffer-frames", "1000"});
        const RenderedWav wav = RenderOk("format.wav", words);
        const uint32_t dataSize = 2000u * 2 * c.channels;  // rounded up to two buffers
        EXPECT_EQ(wav.formatChunkSize, 20u);
        EXPECT_EQ(wav.formatTag, 1);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.averageBytes, c.rate * 2 * c.channels);
        EXPECT_EQ(wav.blockAlign, 2 * c.channels);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.dataSize, dataSize);
        EXPECT_EQ(wav.riffSize, dataSize + 40);
        EXPECT_EQ(wav.fileSize, 48 + dataSize);
    }
}

TEST_F(RenderSession, SameBytesWhateverTheBufferSize) {
    // Randomness everywhere, a sound, stereo, and an --at on a boundary of all three sizes
    // (512000 = lcm(256, 1000, 4096)) whose glide runs on across buffers.
    const std::vector<std::string> session = {
        "--sound", Sounds().stereo, "--stereo", "--rate", "8000", "--frames", "520000",
        "--set", "GrainFreq=9000", "--set", "GrainFreqRnd=128", "--set", "GrainLength=362",
        "--set", "GrainLengthRnd=100", "--set", "GrainPitchRnd=100", "--set", "PanRnd=200",
        "--set", "LoopLengthRnd=50", "--set", "OutputAmpAm=300", "--at", "512000:GrainPitch=3000"};
    std::vector<RenderedWav> renders;
    for (const std::string frames : {"256", "4096", "1000"}) {
        std::vector<std::string> words = session;
        words.insert(words.end(), {"--buffer-frames", frames});
        renders.push_back(RenderOk("split" + frames + ".wav", words));
        ASSERT_GE(renders.back().Frames(), 520000u);
    }
    const std::vector<int16_t> reference = FrameRange(renders[0], 0, 520000);
    EXPECT_FALSE(AllSilent(FrameRange(renders[0], 512000, 520000)));
    EXPECT_EQ(FrameRange(renders[1], 0, 520000), reference) << "4096-frame buffers";
    EXPECT_EQ(FrameRange(renders[2], 0, 520000), reference) << "1000-frame buffers";
}

TEST_F(RenderSession, SettingsAreInPlaceBeforeTheFirstFrame) {
    // The play start settles every ramp: nothing glides up from 0 at the start of the file, and
    // a --set does not glide from its default either.
    const RenderedWav plain = RenderOk("plain.wav", {"--frames", "256", "--buffer-frames", "256"});
    EXPECT_FALSE(AllSilent(plain.samples));
    const RenderedWav muted = RenderOk("muted.wav", {"--frames", "8192", "--set", "OutputAmp=0"});
    EXPECT_TRUE(AllSilent(muted.samples));
}

TEST_F(RenderSession, TimedSettingsApplyAtTheFirstBoundaryAtOrAfterTheirFrame) {
    // ChangeTime below 1 makes every change at once, so the mute shows exactly where it applies.
    const std::vector<std::string> base = {"--set", "ChangeTime=-2", "--buffer-frames", "1000", "--frames", "4000"};
    auto with = [&base](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };
    const RenderedWav reference = RenderOk("reference.wav", base);
    ASSERT_FALSE(AllSilent(FrameRange(reference, 2000, 4000)));
    ASSERT_FALSE(AllSilent(FrameRange(reference, 1000, 2000)));

    for (const std::string at : {"1001", "2000"}) {
        const RenderedWav muted = RenderOk("muted" + at + ".wav", with({"--at", at + ":OutputAmp=0"}));
        EXPECT_EQ(FrameRange(muted, 0, 2000), FrameRange(reference, 0, 2000)) << "--at " << at;
        EXPECT_TRUE(AllSilent(FrameRange(muted, 2000, 4000))) << "--at " << at;
    }

    // Both are due at frame 1000; they apply in command-line order, not in the order of their frames.
    const RenderedWav restored = RenderOk("restored.wav", with({"--at", "900:OutputAmp=0", "--at", "500:OutputAmp=461"}));
    EXPECT_EQ(restored.samples, reference.samples);
    const RenderedWav muted = RenderOk("mutedlast.wav", with({"--at", "500:OutputAmp=461", "--at", "900:OutputAmp=0"}));
    EXPECT_EQ(FrameRange(muted, 0, 1000), FrameRange(reference, 0, 1000));
    EXPECT_TRUE(AllSilent(FrameRange(muted, 1000, 4000)));
}

TEST_F(RenderSession, SoftStopEndsAtTheFirstBoundaryWithNoGrainLeft) {
    // 16 s grains, about 20 a second: at the stop some 160 sound, each cut to half a second.
    const std::vector<std::string> session = {"--rate", "8000", "--buffer-frames", "1000", "--set",
                                              "GrainLength=4096", "--stop-at", "7500"};
    auto render = [&](const std::string& name, int64_t frames) {
        std::vector<std::string> words = session;
        words.insert(words.end(), {"--frames", std::to_string(frames)});
        return Render(name, words);
    };
    const Rendered stopped = render("stopped.wav", 80000);
    const SessionResult& result = stopped.run.result;
    ASSERT_EQ(result.exitCode, kExitSuccess) << stopped.run.errors;
    EXPECT_TRUE(result.stopRequested);
    EXPECT_EQ(result.activeGrainsAtEnd, 0);
    EXPECT_EQ(result.framesRendered % 1000, 0);
    EXPECT_GT(result.framesRendered, 8000);
    EXPECT_LE(result.framesRendered, 8000 + 4000 + 1000);  // half a second after the stop's boundary
    ASSERT_TRUE(stopped.wav);
    EXPECT_EQ(stopped.wav->Frames(), static_cast<std::size_t>(result.framesRendered));
    EXPECT_EQ(stopped.wav->dataSize, result.framesRendered * 2);

    // One buffer earlier a grain still sounded, so no earlier boundary would have ended it.
    const Rendered shorter = render("shorter.wav", result.framesRendered - 1000);
    EXPECT_EQ(shorter.run.result.framesRendered, result.framesRendered - 1000);
    EXPECT_GT(shorter.run.result.activeGrainsAtEnd, 0);

    // Up to the stop the session is the one without a stop.
    const RenderedWav unstopped = RenderOk("unstopped.wav", {"--rate", "8000", "--buffer-frames", "1000", "--set",
                                                             "GrainLength=4096", "--frames", "8000"});
    EXPECT_EQ(FrameRange(*stopped.wav, 0, 8000), unstopped.samples);
}

struct QuietStopCase {
    std::vector<std::string> words;
    int64_t frames;
};

TEST_F(RenderSession, SoftStopOnABoundaryWithNoGrainEndsThere) {
    const std::vector<QuietStopCase> cases = {
        // One grain of 2207 frames at frame 0, the next some 19 s later.
        {{"--set", "GrainFreq=25", "--stop-at", "4096", "--buffer-frames", "4096"}, 4096},
        // That grain still sounds at the stop and plays out unchanged (less than half a second
        // left): the session ends at the boundary after its end.
        {{"--set", "GrainFreq=25", "--stop-at", "1000", "--buffer-frames", "1024"}, 3072},
        // Nothing has started before the first buffer.
        {{"--stop-at", "0", "--buffer-frames", "4096"}, 0},
    };
    for (const QuietStopCase& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"--frames", "40960"});
        const Rendered rendered = Render("quiet.wav", words);
        EXPECT_EQ(rendered.run.result.framesRendered, c.frames) << c.words[1] << " --stop-at " << c.words[3];
        ASSERT_TRUE(rendered.wav);
        EXPECT_EQ(rendered.wav->dataSize, c.frames * 2);
        EXPECT_EQ(rendered.wav->riffSize, c.frames * 2 + 40);
    }
}

TEST_F(RenderSession, HardStopEndsAtTheStopBoundaryWithGrainsStillSounding) {
    const Rendered stopped = Render("hard.wav", {"--hard-stop", "--stop-at", "1500", "--buffer-frames", "1000",
                                                 "--frames", "10000"});
    EXPECT_EQ(stopped.run.result.exitCode, kExitSuccess);
    EXPECT_EQ(stopped.run.result.framesRendered, 2000);
    EXPECT_GT(stopped.run.result.activeGrainsAtEnd, 0);  // the grain from frame 0 lasts 2207 frames
    ASSERT_TRUE(stopped.wav);
    const RenderedWav unstopped = RenderOk("unstopped.wav", {"--buffer-frames", "1000", "--frames", "2000"});
    EXPECT_EQ(stopped.wav->samples, unstopped.samples);
}

TEST_F(RenderSession, ChannelsChooseWhatGrainsReadOfAStereoSound) {
    const std::vector<std::string> session = {"--sound", Sounds().stereo, "--frames", "8192"};
    auto render = [&](const std::string& channels) {
        std::vector<std::string> words = session;
        if (!channels.empty()) words.insert(words.end(), {"--channels", channels});
        return RenderOk("channels-" + channels + ".wav", words).samples;
    };
    const std::vector<int16_t> unchosen = render("");
    const std::vector<int16_t> left = render("left");
    const std::vector<int16_t> right = render("right");
    const std::vector<int16_t> both = render("both");
    EXPECT_EQ(both, unchosen);  // a two-channel sound loads with both channels selected
    EXPECT_NE(left, both);
    EXPECT_NE(right, both);
    EXPECT_NE(right, left);
}

TEST_F(RenderSession, SyncGrainAddsGrainsOnlyFromTheFirstLoopWrap) {
    // The 1 s sound at its own speed wraps a little after 22050 frames.
    const std::vector<std::string> session = {"--sound", Sounds().stereo, "--frames", "44100"};
    std::vector<std::string> synced = session;
    synced.push_back("--sync-grain");
    const RenderedWav plain = RenderOk("plain.wav", session);
    const RenderedWav sync = RenderOk("sync.wav", synced);
    EXPECT_EQ(FrameRange(sync, 0, 20000), FrameRange(plain, 0, 20000));
    EXPECT_NE(sync.samples, plain.samples);
}

struct FailureCase {
    std::vector<std::string> words;
    int exitCode;
    std::string message;
};

TEST_F(RenderSession, FailuresReportOneLineAndWriteNothing) {
    const std::string missing = (dir.path / "missing.wav").string();
    const std::vector<FailureCase> cases = {
        {{"--sound", Sounds().notWav}, kExitFailure, "morsello-render: Soundfile error: "},
        {{"--sound", missing}, kExitBadInput, "morsello-render: --sound: no such file '" + missing + "'"},
        {{"--sound", Sounds().mono, "--channels", "right"}, kExitBadInput,
         "morsello-render: --channels needs a two-channel sound; this one has 1"},
        {{"--channels", "both"}, kExitBadInput,  // the test tone
         "morsello-render: --channels needs a two-channel sound; this one has 1"},
    };
    for (const FailureCase& c : cases) {
        const Rendered rendered = Render("failed.wav", c.words);
        EXPECT_EQ(rendered.run.result.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(rendered.run.errors.rfind(c.message, 0), 0u) << rendered.run.errors;
        EXPECT_EQ(rendered.run.errors.find('\n'), rendered.run.errors.size() - 1) << rendered.run.errors;
        EXPECT_FALSE(std::filesystem::exists(OutPath("failed.wav"))) << c.message;
    }
}

TEST_F(RenderSession, OutputThatCannotBeCreatedFails) {
    const std::vector<std::string> words = {"-o", (dir.path / "no-such-dir" / "out.wav").string()};
    const InProcessRun run = RunInProcess(words);
    EXPECT_EQ(run.result.exitCode, kExitFailure);
    EXPECT_EQ(run.errors, "morsello-render: Soundfile error: Could not open soundfile for output\n");
}

}  // namespace
}  // namespace morsello::testing
