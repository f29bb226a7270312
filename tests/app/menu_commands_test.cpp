// Menu commands and the menu's enabling and checking rules, on a started instrument.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_fixture.h"
#include "app/menu_commands.h"
#include "app/menu_rules.h"
#include "output/play_cycle.h"
#include "resources/menu_resource.h"
#include "soundfile/recording.h"

namespace morsello {
namespace {

using testing::AppTest;

// Commands are sent to an instrument that AppTest has started on a fake platform and device, and
// the menu is compared after each step. StateOf computes the states anew on each call, so a check
// sees the effect of the command just sent; an id that is not in the menu fails the test and gives
// a default state. Sounds come in through chosenFile, the answer of the fake file dialog, while
// boxes, texts and dialog requests are read back from what the fakes recorded.
MenuItemState StateOf(const Instrument& instrument, int id) {
    for (const MenuItemState& state : CurrentMenuStates(instrument).items)
        if (state.id == id) return state;
    ADD_FAILURE() << "no menu item " << id;
    return {};
}

TEST(ToggledChannels, AChannelSwitchNeverLeavesBothOff) {
    struct Case {
        int32_t select, bit, expected;
    };
    // Bit 1 is the left channel and bit 2 the right. A switch flips its bit, as in 3 to 2 or 2 to
    // 3, but 1 with bit 1 would give 0, so the other channel comes on instead and the result is 2.
    const Case cases[] = {
        {1, 1, 2}, {2, 1, 3}, {3, 1, 2},  // left channel
        {2, 2, 1}, {1, 2, 3}, {3, 2, 1},  // right channel
    };
    for (const Case& c : cases) EXPECT_EQ(ToggledChannels(c.select, c.bit), c.expected) << c.select << " ^ " << c.bit;
}

TEST_F(AppTest, StartUpTakesTheDirectoriesAndShowsTheChangeTime) {
    // The fixture's constructor has already run StartInstrument, so this test only reads what the
    // start left behind.
    EXPECT_EQ(instrument->patchesDirectory, dir.path.string() + "/Patches/");
    EXPECT_EQ(instrument->soundDirectory, dir.path.string());
    EXPECT_EQ(platform.controlText[1037], "  \u2022  parm chng time: 1.00 s");
    EXPECT_TRUE(platform.controlCheck[1400]);
    EXPECT_EQ(instrument->output.device, 0);
    EXPECT_EQ(WindowCaption(*instrument), "Morsello");
}

TEST_F(AppTest, MenuStatesAtStartUp) {
    const MenuStates states = CurrentMenuStates(*instrument);
    // The test tone has one channel, so there is no input channel to choose. This flag is separate
    // from the items' own: both channel items are still expected as enabled below.
    EXPECT_FALSE(states.inputStereoEnabled);
    struct Expected {
        int id;
        bool enabled, checked;
    };
    const Expected expected[] = {
        {kMenuLoadSound, true, false},     {kMenuExit, true, false},         {kMenuGestureWindow, true, false},
        {kMenuTestTone, false, true},      {kMenuLeftChannel, true, false},  {kMenuRightChannel, true, false},
        {kMenuOutputStereo, true, false},  {kMenuNumberedFiles, true, false}, {kMenuSyncGrain, true, false},
        {kMenuRestartLoop, true, true},    {kMenuSoftStop, true, true},      {kMenuProgramChange, true, true},
        {kMenuMidiResponse, true, false},  {kMenuIoOptions, true, false},    {kMenuSoundView, true, true},
        {kMenuAbout, true, false},
    };
    // The loop uses one index for both lists, so a different length has to stop the test here. It
    // also makes the order of the items part of the expectation.
    ASSERT_EQ(states.items.size(), std::size(expected));
    for (std::size_t i = 0; i < states.items.size(); ++i) {
        EXPECT_EQ(states.items[i].id, expected[i].id);
        EXPECT_EQ(states.items[i].enabled, expected[i].enabled) << expected[i].id;
        EXPECT_EQ(states.items[i].checked, expected[i].checked) << expected[i].id;
    }
}

TEST_F(AppTest, PlayingAndRecordingGreyTheirItems) {
    // With a loaded sound the test tone item is enabled while idle, so its greying below can only
    // come from playing.
    chosenFile = WriteStereoSound("pair.wav");
    OnMenuCommand(*instrument, kMenuLoadSound);
    TogglePlay(*instrument, PlayReason::PlayControl);
    ASSERT_TRUE(instrument->play.playing);
    EXPECT_FALSE(StateOf(*instrument, kMenuLoadSound).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuTestTone).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuOutputStereo).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuGestureWindow).enabled);
    // The choice of file names depends on an open recording, not on playing, so it stays available
    // here.
    EXPECT_TRUE(StateOf(*instrument, kMenuNumberedFiles).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuMidiResponse).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuProgramChange).enabled);

    TogglePlay(*instrument, PlayReason::PlayControl);  // a soft stop: the device stays open a while
    EXPECT_FALSE(StateOf(*instrument, kMenuLoadSound).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuGestureWindow).enabled);
    // Closing the output is what gives the items back; the second toggle alone did not.
    CloseOutput(*instrument);
    EXPECT_TRUE(StateOf(*instrument, kMenuLoadSound).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuMidiResponse).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuTestTone).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuGestureWindow).enabled);

    // The recording starts with the output closed, so what is grey now is due to the open file
    // alone: the items for the output format and the file naming. The source may still be changed.
    ToggleRecord(instrument->recording, instrument->platform, instrument->soundDirectory, instrument->outputFormat,
                 instrument->output.bufferFrames);
    ASSERT_TRUE(instrument->recording.recording);
    EXPECT_FALSE(StateOf(*instrument, kMenuOutputStereo).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuNumberedFiles).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuLoadSound).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuTestTone).enabled);
}

TEST_F(AppTest, OptionItemsToggleAndShowTheirChecks) {
    struct Case {
        int id;
        bool checkedBefore;
    };
    const Case cases[] = {{kMenuOutputStereo, false}, {kMenuNumberedFiles, false}, {kMenuSyncGrain, false},
                          {kMenuRestartLoop, true},   {kMenuSoftStop, true},      {kMenuProgramChange, true},
                          {kMenuSoundView, true}};
    // Each item is toggled twice and ends as it began, so no row depends on the rows before it.
    for (const Case& c : cases) {
        EXPECT_EQ(StateOf(*instrument, c.id).checked, c.checkedBefore) << c.id;
        OnMenuCommand(*instrument, c.id);
        EXPECT_EQ(StateOf(*instrument, c.id).checked, !c.checkedBefore) << c.id;
        OnMenuCommand(*instrument, c.id);
        EXPECT_EQ(StateOf(*instrument, c.id).checked, c.checkedBefore) << c.id;
    }
    // The mode is the inverse of the item's check: 1 means the fixed file name and an unchecked
    // item.
    EXPECT_EQ(instrument->recording.sameFileMode, 1);
}

TEST_F(AppTest, LoadingASoundAsksInTheSoundDirectoryAndMovesItThere) {
    std::filesystem::create_directory(dir.path / "loops");
    chosenFile = (dir.path / "loops").string() + "/" + "pair.wav";
    // WriteStereoSound writes only into the fixture's root directory, so the file is moved to
    // where chosenFile already points.
    std::filesystem::rename(WriteStereoSound("pair.wav"), *chosenFile);

    OnMenuCommand(*instrument, kMenuLoadSound);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Open a sound file");
    EXPECT_EQ(choices[0].filter, "Wav files (*.wav);;All files (*.*)");
    // The request was recorded before the load, so it still shows the old directory; the sound
    // directory moves only afterwards.
    EXPECT_EQ(choices[0].initialDirectory, dir.path.string());
    EXPECT_TRUE(platform.messages.empty());

    EXPECT_EQ(instrument->soundPath, *chosenFile);
    EXPECT_EQ(instrument->soundDirectory, (dir.path / "loops").string());
    EXPECT_EQ(WindowCaption(*instrument), "pair.wav - Nibbet chops it");
    const MenuStates states = CurrentMenuStates(*instrument);
    // The file has two channels, so the load sets the channel selection to 3 and both channel
    // items are checked.
    EXPECT_TRUE(states.inputStereoEnabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuTestTone).enabled);
    EXPECT_FALSE(StateOf(*instrument, kMenuTestTone).checked);
    EXPECT_TRUE(StateOf(*instrument, kMenuLeftChannel).checked);
    EXPECT_TRUE(StateOf(*instrument, kMenuRightChannel).checked);

    // Left clicked while both are read leaves the right one; clicked again, both.
    OnMenuCommand(*instrument, kMenuLeftChannel);
    EXPECT_FALSE(StateOf(*instrument, kMenuLeftChannel).checked);
    EXPECT_TRUE(StateOf(*instrument, kMenuRightChannel).checked);
    // Only the right channel is on (2), and clearing it would leave none, so the left one takes
    // over (1). The left click after it does the reverse and gives 2 again.
    OnMenuCommand(*instrument, kMenuRightChannel);
    EXPECT_EQ(instrument->engine.source.channelSelect, 1);
    OnMenuCommand(*instrument, kMenuLeftChannel);
    EXPECT_EQ(instrument->engine.source.channelSelect, 2);

    // The next dialog starts there.
    chosenFile.reset();
    // The fake dialog records the request before it answers with the empty optional, so the start
    // directory can be read even for a cancelled dialog.
    OnMenuCommand(*instrument, kMenuLoadSound);
    EXPECT_EQ(choices.back().initialDirectory, (dir.path / "loops").string());
    EXPECT_EQ(instrument->soundPath, (dir.path / "loops" / "pair.wav").string());  // a cancel changes nothing
}

// A dropped file loads as a chosen one does, unless the load item is greyed: then the message
// pane says why and the sound stays.
TEST_F(AppTest, ADroppedFileLoadsAsTheMenuLoadsItButNotWhilePlaying) {
    const std::string pair = WriteStereoSound("pair.wav");
    TogglePlay(*instrument, PlayReason::PlayControl);
    ASSERT_TRUE(instrument->play.playing);
    EXPECT_FALSE(DropSoundFile(*instrument, pair));
    EXPECT_EQ(platform.statusText.at(kMessagePane), "Stop playing to load a soundfile");
    // The refused drop must leave the source from start-up in place.
    EXPECT_TRUE(IsTestTone(instrument->engine.source, instrument->engine.tables));
    CloseOutput(*instrument);

    std::vector<bool> busy;
    // True means that the drop was taken up, not that a sound was loaded: the text file below also
    // gives true. The callback must report busy before the load and idle after it.
    EXPECT_TRUE(DropSoundFile(*instrument, pair, [&](bool on) { busy.push_back(on); }));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(choices.empty());  // no dialog
    EXPECT_EQ(instrument->soundPath, pair);
    // The fixture writes 8000 samples of 2 bytes; 16000 bytes at 4 bytes a frame make 4000 frames.
    EXPECT_EQ(instrument->engine.source.frames, 4000);
    EXPECT_EQ(instrument->soundDirectory, dir.path.string());
    EXPECT_EQ(instrument->loadDirectory, dir.path.string());

    // A file that is no sound: the loader's box, and the test tone, as from the menu.
    EXPECT_TRUE(DropSoundFile(*instrument, dir.Write("notes.txt", {'h', 'i'})));
    // Two bytes are fewer than the 20 that open a WAV file, so the load fails at its first read.
    EXPECT_FALSE(platform.messages.empty());
    EXPECT_TRUE(IsTestTone(instrument->engine.source, instrument->engine.tables));
}

// The dialog opens where the last sound of an earlier run came from, not in the sound directory.
TEST_F(AppTest, TheLoadDialogOpensInTheLastSoundDirectory) {
    // Only the load directory is changed. As chosenFile is empty the dialog is cancelled, and the
    // two directories stay apart.
    instrument->loadDirectory = "/somewhere/else";
    OnMenuCommand(*instrument, kMenuLoadSound);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].initialDirectory, "/somewhere/else");
    EXPECT_EQ(instrument->soundDirectory, dir.path.string());  // recordings still go there
}

TEST_F(AppTest, ALoadShowsTheBusyIndicatorAroundTheLoadOnly) {
    std::vector<bool> busy;
    OnMenuCommand(*instrument, kMenuLoadSound, [&](bool on) { busy.push_back(on); });
    EXPECT_TRUE(busy.empty());  // cancelled: nothing loads
    chosenFile = WriteStereoSound("pair.wav");
    OnMenuCommand(*instrument, kMenuLoadSound, [&](bool on) { busy.push_back(on); });
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(AppTest, AFailedLoadLeavesTheTestToneWithAFlatEnvelope) {
    // A good load comes first, so that the failure has a measured envelope, a caption and a menu
    // state to undo.
    chosenFile = WriteStereoSound("pair.wav");
    OnMenuCommand(*instrument, kMenuLoadSound);
    // Four bytes begin like a WAV file but end within its 20-byte lead, so reading the format
    // fails.
    chosenFile = dir.Write("broken.wav", testing::Bytes{'R', 'I', 'F', 'F'});
    OnMenuCommand(*instrument, kMenuLoadSound);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Soundfile error");
    EXPECT_EQ(WindowCaption(*instrument), "Morsello");
    EXPECT_FALSE(StateOf(*instrument, kMenuTestTone).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuTestTone).checked);
    EXPECT_EQ(instrument->soundDirectory, dir.path.string());
    // A failed load resets the loudness table too, unlike the test tone command, which keeps it.
    for (const int16_t loudness : instrument->engine.source.amptable) ASSERT_EQ(loudness, kFlatLoudness);
}

TEST_F(AppTest, TheTestToneAfterALoadKeepsTheLoadedEnvelope) {
    chosenFile = WriteStereoSound("pair.wav");
    OnMenuCommand(*instrument, kMenuLoadSound);
    // The table is copied, because the command below changes the source it belongs to.
    const std::vector<int16_t> envelope = instrument->engine.source.amptable;
    const int32_t channels = instrument->engine.source.channelSelect;
    // A flat table would make the later comparison prove nothing. The 4000 frames give 40 entries,
    // above the 20 needed for measuring, and the loud first half against the quiet second keeps
    // the ends apart.
    ASSERT_NE(envelope.front(), envelope.back());

    OnMenuCommand(*instrument, kMenuTestTone);
    const SourceSound& source = instrument->engine.source;
    EXPECT_TRUE(IsTestTone(source, instrument->engine.tables));
    // The tone does not need the loaded samples, so their block must be gone.
    EXPECT_TRUE(source.loadedSamples.empty());
    EXPECT_EQ(source.channels, 1);
    EXPECT_EQ(source.amptable, envelope);
    // The selection stays at 3 although the tone has a single channel.
    EXPECT_EQ(source.channelSelect, channels);
    EXPECT_EQ(instrument->outputFormat, kTestToneFormat);
    EXPECT_EQ(WindowCaption(*instrument), "Morsello");
    EXPECT_FALSE(StateOf(*instrument, kMenuTestTone).enabled);
    EXPECT_TRUE(StateOf(*instrument, kMenuTestTone).checked);
    EXPECT_FALSE(CurrentMenuStates(*instrument).inputStereoEnabled);
}

TEST_F(AppTest, OutputStereoToggledTwiceGivesBackTheFormat) {
    const WaveFormat before = instrument->outputFormat;
    OnMenuCommand(*instrument, kMenuOutputStereo);
    EXPECT_EQ(instrument->outputFormat.channels, 2);
    EXPECT_EQ(instrument->outputFormat.blockAlign, 4);
    // Two channels of 2 bytes at 22050 frames a second make 88200 bytes. The rate is the one in
    // the format, not the 8000 that the fixture puts into output.rate.
    EXPECT_EQ(instrument->outputFormat.averageBytesPerSecond, 2u * 22050 * 2);
    // The ring's buffers have to follow the format: 500 frames of two channels take 1000 samples,
    // and one channel takes 500 again.
    EXPECT_EQ(instrument->ring.samples[0].size(), 2u * 500);
    OnMenuCommand(*instrument, kMenuOutputStereo);
    EXPECT_EQ(instrument->outputFormat, before);
    EXPECT_EQ(instrument->ring.samples[0].size(), 500u);
    EXPECT_EQ(instrument->engine.unitsPerOutputSample, UnitsPerOutputSample(22050));
}

TEST_F(AppTest, AboutShowsItsBox) {
    OnMenuCommand(*instrument, kMenuAbout);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Nibbet - Sound sliceress");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
}

// The gesture window is opened by the main window itself, as the I/O options are.
TEST_F(AppTest, CommandsOfLaterDialogsAndUnknownIdsDoNothing) {
    // Program Change does flip its check, as the option item test shows. What is checked here is
    // that none of these ids shows a box or ends the program.
    for (const int id : {0, 1, 40002, kMenuGestureWindow, kMenuProgramChange, kMenuMidiResponse}) {
        OnMenuCommand(*instrument, id);
    }
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(endResult);
}

TEST_F(AppTest, ExitFinishesAnOpenRecordingAndSavesChangedBanks) {
    for (const int id : {kCancelCommand, kMenuExit}) {
        SCOPED_TRACE(id);
        // The recording is opened before playing starts, so the buffers rendered from the start
        // reach the file. With the fixed file name the second pass writes to the same path as the
        // first.
        ToggleRecord(instrument->recording, instrument->platform, instrument->soundDirectory,
                     instrument->outputFormat, instrument->output.bufferFrames);
        TogglePlay(*instrument, PlayReason::PlayControl);
        instrument->banks.banks[2].modified = kBankPatchesChanged;
        // The first pass leaves a 1 here, which would let the second pass succeed without any
        // exit.
        endResult.reset();

        OnMenuCommand(*instrument, id);
        EXPECT_EQ(endResult, 1);
        EXPECT_FALSE(instrument->recording.recording);
        EXPECT_EQ(instrument->banks.banks[2].modified, kBankUnchanged);
        const testing::Bytes file = testing::ReadFileBytes(dir.path / "nibbet.wav");
        // The sizes are read at offsets 4 and 44, so the 48-byte header has to be there first.
        ASSERT_GE(file.size(), 48u);
        const uint32_t dataSize = testing::U32At(file, 44);
        EXPECT_EQ(file.size(), 48u + dataSize);
        // The RIFF size leaves out the 8 bytes of its own tag and size field: 48 plus the data,
        // less 8, is the data plus 40.
        EXPECT_EQ(testing::U32At(file, 4), dataSize + 40);
        EXPECT_GT(dataSize, 0u);
        // The next pass needs a closed output, so that its toggle starts playing instead of
        // stopping.
        CloseOutput(*instrument);
    }
}

TEST_F(AppTest, ACancelledBankSaveKeepsTheProgramRunning) {
    BankRecord& bank = instrument->banks.banks[0];
    bank.name = "Mine";
    bank.patches[0].flags = kPatchStored;
    bank.patchCount = 1;
    bank.modified = kBankRenamed;
    dir.Write("Patches/Mine.mbk", testing::Bytes{1});  // renamed onto an existing file: the overwrite question
    ToggleRecord(instrument->recording, instrument->platform, instrument->soundDirectory, instrument->outputFormat,
                 instrument->output.bufferFrames);
    // This answers the overwrite question that the renamed bank leads to.
    platform.answers = {Answer::Cancel};

    OnMenuCommand(*instrument, kMenuExit);
    EXPECT_FALSE(endResult);
    // A cancel must leave everything as it was, so the recording may not be closed before the bank
    // question is answered.
    EXPECT_TRUE(instrument->recording.recording);
    // Exactly one box shows that the cancel is final: no second question and no error follows it.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Save the patches!");
}

}  // namespace
}  // namespace morsello
