// morsello-render --patch: a stored patch recalled from its bank file before the --set moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "morsello-render/outcome.h"
#include "patches/bank_file.h"
#include "patches/patch_fixture.h"
#include "patches/patch_slots.h"
#include "render/render_test_support.h"

namespace morsello::testing {
namespace {

// The one patch of bank "Texture", in slot 1; its change time is not recalled.
const std::vector<std::pair<ParamId, int32_t>> kStored = {
    {ParamId::GrainFreq, 11000}, {ParamId::GrainPitch, 9000}, {ParamId::PanRnd, 200},
    {ParamId::LoopLength, 900},  {ParamId::GlissRnd, 60},     {ParamId::Decay, 40},
};

// Writes a real bank file through the instrument's own store and write functions before each test,
// so recalls are tested against what the program itself saves. The tests then name that file with
// --patch and compare the sound with a render that gets its values from --set.
class RenderPatch : public ::testing::Test {
protected:
    // The order matters: the values go into the parameters, StorePatch takes them into slot 1 of
    // the first bank, and the bank is named and then written. A fatal failure here makes
    // GoogleTest skip the test body.
    void SetUp() override {
        const auto instrument = std::make_unique<Instrument>();
        InitInstrument(*instrument);
        instrument->patchesDirectory = dir.path.string() + "/";
        for (const auto& [id, value] : kStored) SetFromSlider(instrument->params, id, value, Clock(*instrument));
        StorePatch(*instrument, 0, 1);
        // A reference, so the name reaches the instrument's own bank; it also becomes the file
        // name checked below.
        BankRecord& bank = instrument->banks.banks[0];
        bank.name = "Texture";
        ASSERT_NE(WritePatchBank(instrument->platform, instrument->patchesDirectory, bank), 0);
        bankPath = (dir.path / "Texture.mbk").string();
        ASSERT_TRUE(std::filesystem::exists(bankPath));
    }

    // The options in front are the same for all runs, so two files differ only through the words
    // under test. With the default buffer of 4096 the 30000 frames become 8 buffers, 32768 frames.
    InProcessRun Run(const std::string& name, std::vector<std::string> words) const {
        words.insert(words.begin(), {"-o", (dir.path / name).string(), "--stereo", "--frames", "30000"});
        return RunInProcess(words);
    }

    // Both files were rendered and hold the same sound, which is not silence.
    void ExpectSameSound(const std::string& expectedName, const std::string& gotName) const {
        const auto expected = ReadRenderedWav(dir.path / expectedName);
        const auto got = ReadRenderedWav(dir.path / gotName);
        // Both files are dereferenced next, so a missing one has to end the check here.
        ASSERT_TRUE(expected && got);
        EXPECT_EQ(got->samples, expected->samples);
        // Equal files could both be silent, which would prove nothing about the values.
        EXPECT_FALSE(AllSilent(got->samples));
    }

    TempDir dir;
    // Tests append a colon and the slot number to this path.
    std::string bankPath;
};

TEST_F(RenderPatch, SoundsAsTheSameValuesSetOneByOne) {
    std::vector<std::string> bySet;
    // A pair becomes two words, for example --set and GrainFreq=11000.
    for (const auto& [id, value] : kStored) bySet.insert(bySet.end(), {"--set", std::string(ParamName(id)) + "=" + std::to_string(value)});
    ASSERT_EQ(Run("set.wav", bySet).result.exitCode, kExitSuccess);
    const InProcessRun recalled = Run("patch.wav", {"--patch", bankPath + ":1"});
    ASSERT_EQ(recalled.result.exitCode, kExitSuccess) << recalled.errors;
    ExpectSameSound("set.wav", "patch.wav");
}

TEST_F(RenderPatch, SetMovesComeAfterTheRecall) {
    // The --set stands before --patch on purpose: applied in written order, the recall would bring
    // back the patch's audible level. Silence shows that the recall comes first wherever it
    // stands.
    const InProcessRun run = Run("muted.wav", {"--set", "OutputAmp=0", "--patch", bankPath + ":1"});
    ASSERT_EQ(run.result.exitCode, kExitSuccess) << run.errors;
    EXPECT_TRUE(AllSilent(ReadRenderedWav(dir.path / "muted.wav")->samples));
}

// A damaged or hand-made bank file: values no slider gives (GrainLengthRnd at 8,065,468 once made
// the grain spawner divide by zero) sound as the nearest value a slider reaches.
TEST_F(RenderPatch, ValuesOutOfRangeSoundAsTheirSlidersLimits) {
    // Starting from the defaults leaves exactly three values out of range, the count expected in
    // the message below. The record is put together directly because a slider would not give such
    // values.
    std::array<int32_t, kParamCount> values{};
    for (int k = 0; k < kParamCount; ++k) values[k] = DefaultValue(static_cast<ParamId>(k));
    values[Index(ParamId::GrainLengthRnd)] = 8'065'468;
    values[Index(ParamId::OutputAmp)] = INT32_MAX;
    values[Index(ParamId::GrainPitch)] = INT32_MIN;
    Bytes file = BankHeader(1);
    AppendRecord(file, "hand-made", values);
    const std::string damaged = dir.Write("Damaged.mbk", file);

    const InProcessRun recalled = Run("limited.wav", {"--patch", damaged + ":1"});
    ASSERT_EQ(recalled.result.exitCode, kExitSuccess) << recalled.errors;
    // Limiting is reported but is no failure: the render still succeeds, and the message names the
    // file and the count.
    EXPECT_NE(recalled.errors.find(damaged + ", limited to their sliders' range: 3"), std::string::npos)
        << recalled.errors;
    // These are the slider limits nearest to the damaged values: 8065468 comes down to 257,
    // INT32_MAX to 1025, and INT32_MIN comes up to -16387.
    const InProcessRun limits =
        Run("limits.wav", {"--set", "GrainLengthRnd=257", "--set", "OutputAmp=1025", "--set", "GrainPitch=-16387"});
    ASSERT_EQ(limits.result.exitCode, kExitSuccess) << limits.errors;
    ExpectSameSound("limits.wav", "limited.wav");
}

TEST_F(RenderPatch, BadPatchesWriteNothing) {
    const std::string notBank = (dir.path / "notes.txt").string();
    std::ofstream(notBank) << "not a bank file at all";
    struct Case { std::vector<std::string> words; int exitCode; };
    // The exit codes tell two situations apart: a slot or file that is not there is bad input,
    // while a file that exists but cannot be read as a bank is a failure.
    const std::vector<Case> cases = {
        {{"--patch", bankPath + ":2"}, kExitBadInput},                             // an empty slot
        {{"--patch", (dir.path / "none.mbk").string() + ":1"}, kExitBadInput},     // no such file
        {{"--patch", notBank + ":1"}, kExitFailure},                               // not a bank file
    };
    for (const Case& c : cases) {
        const InProcessRun run = Run("failed.wav", c.words);
        EXPECT_EQ(run.result.exitCode, c.exitCode) << c.words[1] << ": " << run.errors;
        // Checked after each run because the cases share the output name.
        EXPECT_FALSE(std::filesystem::exists(dir.path / "failed.wav")) << c.words[1];
    }
}

}  // namespace
}  // namespace morsello::testing
