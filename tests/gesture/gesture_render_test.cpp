// A blend played from the gesture window sounds exactly as morsello-render with the blended
// values set, worked out by hand for one place of the marker.
#include <string>
#include <vector>

#include "gesture/gesture_fixture.h"
#include "render/render_test_support.h"

namespace morsello::testing {
namespace {

// The corner patches differ from the defaults in five parameters.
struct Corners {
    ParamId id;
    std::array<int32_t, kCornerCount> values;  // top-left, top-right, bottom-left, bottom-right
};
const Corners kCorners[] = {
    {ParamId::GrainFreq, {8000, 12000, 4000, 16000}},
    {ParamId::GrainPitch, {6144, 12288, 3072, 6144}},
    {ParamId::GrainLength, {2000, 400, 1000, 3000}},
    {ParamId::OutputAmp, {512, 1024, 256, 0}},
    {ParamId::Gliss, {-512, 512, 0, 2048}},
};

// The marker a quarter of the way across and down: weights 0.75 x 0.75 = 0.5625 (top left),
// 0.25 x 0.75 = 0.1875 (top right), 0.75 x 0.25 = 0.1875 (bottom left), 0.0625 (bottom right).
//   GrainFreq   4500 + 2250 + 750 + 1000 = 8500
//   GrainPitch  3456 + 2304 + 576 + 384 = 6720
//   GrainLength 1125 + 75 + 187.5 + 187.5 = 1575 (1575.5 truncated)
//   OutputAmp   288 + 192 + 48 + 0 = 528
//   Gliss       -288 + 96 + 0 + 128 = -64, and -63.5 truncates toward zero to -63
const std::vector<std::string> kBlendSettings = {"GrainFreq=8500", "GrainLength=1575", "GrainPitch=6720",
                                                 "OutputAmp=528", "Gliss=-63"};

constexpr int32_t kFrames = 1024;
constexpr int kBuffers = 32;  // the ring's 8 at the start, then 24 refills

OutputConfig RenderDefaults() {
    OutputConfig config;
    config.rate = 22050;
    config.bufferFrames = kFrames;
    return config;
}

class GestureRender : public GestureTest {};

TEST_F(GestureRender, PlayingFromTheWindowMatchesTheRendererWithTheBlendSet) {
    cycle.instrument->output = RenderDefaults();
    AllocateOutputBuffers(in(), 0);
    for (int k = 0; k < kCornerCount; ++k) {
        Values values = in().params.defaultValues;
        for (const Corners& c : kCorners) values[Index(c.id)] = c.values[k];
        Store(0, k + 1, values);
    }
    Open();
    PutMarker(dialog.area.x0 + 96, dialog.area.y0 + 80);
    Click(kGesturePlayControl);
    ASSERT_TRUE(cycle.play().playing);
    cycle.Play(kBuffers - 8);
    const std::array<int32_t, 5> blend = {8500, 6720, 1575, 528, -63};
    for (size_t k = 0; k < blend.size(); ++k) EXPECT_EQ(Target(in().params, kCorners[k].id), blend[k]);

    std::vector<int16_t> played;
    for (const std::vector<int16_t>& buffer : cycle.device.written) played.insert(played.end(), buffer.begin(), buffer.end());
    ASSERT_EQ(played.size(), static_cast<size_t>(kBuffers) * kFrames);

    TempDir scratch;
    const std::string out = (scratch.path / "blend.wav").string();
    std::vector<std::string> words = {"-o", out, "--buffer-frames", std::to_string(kFrames), "--frames",
                                      std::to_string(kBuffers * kFrames)};
    for (const std::string& setting : kBlendSettings) words.insert(words.end(), {"--set", setting});
    const ToolRun run = RunTool(words, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::optional<RenderedWav> wav = ReadRenderedWav(out);
    ASSERT_TRUE(wav);
    ASSERT_FALSE(AllSilent(played));
    EXPECT_TRUE(wav->samples == played) << "the window's blend and the renderer's settings sound different";
}

}  // namespace
}  // namespace morsello::testing
