// Menu commands on the real window: loading sounds and every way a load fails, the test tone,
// output stereo, the about box, and the three ways out finishing an open recording.
#include "window_fixture.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>

#include "resources/menu_resource.h"

namespace morsello {
namespace {

using testing::Bytes;
using testing::FormatFields;
using testing::WindowTest;

// A mono sound, loud then quiet, so its loudness table is not flat.
Bytes LoudThenQuiet() {
    std::vector<int16_t> samples;
    // The sign flips at each sample: -20000, 20000 and so on for 3000 samples, then the same at
    // 200. The two halves give the loudness table a different front and back.
    for (int i = 0; i < 6000; ++i) samples.push_back(static_cast<int16_t>((i % 2 ? 1 : -1) * (i < 3000 ? 20000 : 200)));
    return testing::PcmWav(samples);
}

TEST_F(WindowTest, ALoadedSoundNamesTheWindowAndFreesTheTestToneItem) {
    std::filesystem::create_directory(dir.path / "loops");
    // A folder of its own tells two things apart later: the title shows the file name without the
    // path, and the recording lands in loops rather than in the starting directory.
    chosenFile = dir.Write("loops/Voice.WAV", LoudThenQuiet());
    Item(kMenuLoadSound)->trigger();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Open a sound file");
    EXPECT_EQ(choices[0].initialDirectory, dir.path.string());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Voice.WAV - Nibbet chops it");
    // The menu is opened before its items are read, as a user would find them.
    OpenMenu(Popup(1));
    EXPECT_TRUE(Item(kMenuTestTone)->isEnabled());
    EXPECT_FALSE(Item(kMenuTestTone)->isChecked());

    // Recordings now go where the sound came from.
    QTest::mouseClick(Control<QAbstractButton>(kRecordControl), Qt::LeftButton);
    // The second click ends the recording, so the file exists even though nothing was played.
    QTest::mouseClick(Control<QAbstractButton>(kRecordControl), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "loops" / "nibbet.wav"));
}

TEST_F(WindowTest, EveryFailedLoadShowsWhyAndGoesBackToTheTestTone) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string text;  // what the box says after the file's path, or all of it
    };
    const std::vector<int16_t> some(100, 1000);
    // Each row breaks one thing in the file. In align.wav two 16-bit channels need 4 bytes a frame
    // but the header says 2; in nodata.wav the format is fine and the data chunk is absent.
    const std::vector<Case> cases = {
        {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, " is not a WAV file"},
        {"short.wav", testing::Riff({testing::Chunk("fmt ", Bytes(8, 0)), testing::Chunk("data", Bytes(4, 0))}),
         "Error: Format block too short"},
        {"8bit.wav", testing::PcmWav(some, FormatFields{1, 1, 22050, 8, 1}), "Error: Only 16-bit sound files supported"},
        {"float.wav", testing::PcmWav(some, FormatFields{3, 1, 22050, 16}), "Error: Unsupported wave file type"},
        {"align.wav", testing::PcmWav(some, FormatFields{1, 2, 22050, 16, 2}), "Error: Invalid block align"},
        {"nodata.wav", testing::Riff({testing::FormatChunk({})}), "Error: Could not find sound data block"},
        {"empty.wav", testing::PcmWav({}), "Error: Empty data block"},
    };
    // A good sound first, so the first bad file has a title and a loudness table to undo. The
    // later rows start from the test tone the one before fell back to.
    chosenFile = dir.Write("good.wav", LoudThenQuiet());
    Item(kMenuLoadSound)->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the count of one box per file honest.
        messages.clear();
        chosenFile = dir.Write(c.name, c.bytes);
        Item(kMenuLoadSound)->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Soundfile error");
        EXPECT_EQ(messages[0].buttons, MessageButtons::Ok);
        // Searched for rather than compared, since the text may begin with the file's path.
        EXPECT_NE(messages[0].text.find(c.text), std::string::npos) << messages[0].text;
        EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");
        OpenMenu(Popup(1));
        EXPECT_FALSE(Item(kMenuTestTone)->isEnabled());
        EXPECT_TRUE(Item(kMenuTestTone)->isChecked());
        // Checks the whole table, so nothing of the earlier sound's envelope is left after a
        // failed load.
        for (const int16_t loudness : in().engine.source.amptable) ASSERT_EQ(loudness, kFlatLoudness);
    }
    messages.clear();
    // No file is written here, so the load fails at opening, before there is content to judge.
    chosenFile = (dir.path / "missing.wav").string();
    Item(kMenuLoadSound)->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error: Could not open " + *chosenFile);
    EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");
}

TEST_F(WindowTest, ACancelledLoadChangesNothing) {
    // chosenFile was not set, so the file dialog comes back with nothing, as after Cancel.
    Item(kMenuLoadSound)->trigger();
    EXPECT_EQ(choices.size(), 1u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");
}

TEST_F(WindowTest, TheTestToneAfterALoadKeepsItsEnvelope) {
    chosenFile = dir.Write("voice.wav", LoudThenQuiet());
    Item(kMenuLoadSound)->trigger();
    // A copy, so the comparison below sees a change made in the instrument.
    const std::vector<int16_t> envelope = in().engine.source.amptable;
    // A flat table would let the test pass without proving anything.
    ASSERT_NE(envelope.front(), envelope.back());
    OpenMenu(Popup(1));
    Item(kMenuTestTone)->trigger();
    EXPECT_TRUE(IsTestTone(in().engine.source, in().engine.tables));
    // Unlike a failed load, which flattens the table, choosing the tone keeps the loaded sound's
    // loudness and swaps just the sound under it.
    EXPECT_EQ(in().engine.source.amptable, envelope);
    EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");
    OpenMenu(Popup(1));
    EXPECT_FALSE(Item(kMenuTestTone)->isEnabled());
    EXPECT_TRUE(Item(kMenuTestTone)->isChecked());
}

TEST_F(WindowTest, OutputStereoTwiceGivesBackTheFormatAndPlaysInIt) {
    const WaveFormat before = in().outputFormat;
    Item(kMenuOutputStereo)->trigger();
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    EXPECT_EQ(device.format.channels, 2);
    // 4096 frames with two samples each, so a buffer holds 8192.
    EXPECT_EQ(device.written.at(0).size(), 2u * 4096);
    // Without the soft stop the next click ends playing outright, so nothing is left to play out
    // when the format changes back.
    in().output.softStop = false;
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    Item(kMenuOutputStereo)->trigger();
    EXPECT_EQ(in().outputFormat.channels, before.channels);
    // Both figures follow from the channel count, so they have to be worked out again on the way
    // back and not merely left at their stereo values.
    EXPECT_EQ(in().outputFormat.blockAlign, before.blockAlign);
    EXPECT_EQ(in().outputFormat.averageBytesPerSecond, before.averageBytesPerSecond);
    // The ring must shrink too: one sample a frame again, or buffers would play twice as long in
    // mono.
    EXPECT_EQ(in().ring.samples[0].size(), 4096u);
}

TEST_F(WindowTest, AboutShowsTheBox) {
    Item(kMenuAbout)->trigger();
    EXPECT_EQ(Titles(), std::vector<std::string>{"Nibbet - Sound sliceress"});
}

TEST_F(WindowTest, SoundFileDialogFiltersWithoutRegardToCase) {
    dir.Write("LOUD.WAV", {});
    dir.Write("quiet.wav", {});
    dir.Write("notes.txt", {});
    // Made directly, because the other tests replace the file dialog with a prepared choice.
    QFileDialog* dialog = MakeFileDialog(window.get(), {"Open a sound file", "Wav files (*.wav);;All files (*.*)",
                                                        dir.path.string()});
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Open a sound file");
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Wav files (*.wav)", "All files (*.*)"}));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    // Connected before the dialog is shown. The model reads directories in the background, so its
    // rows can't be counted until it reports.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&loaded] { return loaded; }));
    QCoreApplication::processEvents();
    auto* view = dialog->findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    std::vector<std::string> shown;
    const QModelIndex root = view->rootIndex();
    // Counted through the view's own model and root, so the list is what the user sees after
    // filtering.
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        shown.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
    std::sort(shown.begin(), shown.end());
    // The filter applies to files, so the Patches folder stays while notes.txt goes. Plain sorting
    // puts capitals before small letters.
    EXPECT_EQ(shown, (std::vector<std::string>{"LOUD.WAV", "Patches", "quiet.wav"}));
    // Deleted while loaded is still in scope, since the connected lambda refers to it.
    delete dialog;
}

// Escape, the close box and "E&xit\tEsc" all run the exit command.
enum class WayOut { Escape, CloseBox, ExitItem };

// Runs the same checks for three ways of leaving, so a way that skipped a step of the exit command
// would fail under its own name.
class ExitTest : public WindowTest, public ::testing::WithParamInterface<WayOut> {
protected:
    void Leave() {
        switch (GetParam()) {
            case WayOut::Escape: QTest::keyClick(window.get(), Qt::Key_Escape); break;
            case WayOut::CloseBox: window->close(); break;
            case WayOut::ExitItem: Item(kMenuExit)->trigger(); break;
        }
    }
};

TEST_P(ExitTest, EndsTheProgramAfterFinishingTheRecordingAndSavingBanks) {
    // Recording is switched on before playing starts, so the buffers played go into the file.
    QTest::mouseClick(Control<QAbstractButton>(kRecordControl), Qt::LeftButton);
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    PlayBuffers(2);
    // Changes the records directly instead of through the panel: a name, one stored patch, the
    // count and the changed mark together make a bank worth saving.
    in().banks.banks[1].name = "Drones";
    in().banks.banks[1].patches[0].flags = kPatchStored;
    in().banks.banks[1].patchCount = 1;
    in().banks.banks[1].modified = kBankPatchesChanged;

    Leave();
    EXPECT_EQ(window->endResult(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(in().recording.recording);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "Patches" / "Drones.mbk"));
    const Bytes file = testing::ReadFileBytes(dir.path / "nibbet.wav");
    ASSERT_GE(file.size(), 48u);
    const uint32_t dataSize = testing::U32At(file, 44);
    // Mono 16-bit: 4096 frames of 2 bytes per buffer. Two buffers would give 16384.
    EXPECT_EQ(dataSize, in().recording.buffersWritten * 4096u * 2u);
    EXPECT_GT(dataSize, 0u);
    EXPECT_EQ(file.size(), 48u + dataSize);
    // The size at offset 4 leaves out the first 8 bytes of the file. With 16384 bytes of data the
    // file has 16432 and this field 16424.
    EXPECT_EQ(testing::U32At(file, 4), dataSize + 40);

    // Once ended, the window takes no more messages and closes when asked.
    PostWindowMessage(in().platform, kBufferDoneMessage, 1, in().deviceGeneration);
    // The message carries the current generation, so it isn't stale; it must be ignored because
    // the window has ended.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->close());
    // The soft stop was still playing out: the device is closed before the buffers go.
    ASSERT_TRUE(device.open);
    // Destroying the window has to close the device while the ring's buffers still exist, as the
    // device may be reading them.
    window.reset();
    EXPECT_FALSE(device.open);
}

TEST_P(ExitTest, ACancelledSaveKeepsTheWindowOpen) {
    BankRecord& bank = in().banks.banks[0];
    bank.name = "Mine";
    bank.patches[0].flags = kPatchStored;
    bank.patchCount = 1;
    bank.modified = kBankRenamed;
    // A file of the bank's name is already there, so leaving has a question to ask before it is
    // written over.
    dir.Write("Patches/Mine.mbk", Bytes{1});
    in().platform.messageBox = [this](std::string_view title, std::string_view, MessageButtons) {
        // Text and buttons are filled in with fixed values, so the title is the one part of this
        // record worth checking.
        messages.push_back({std::string(title), "", MessageButtons::OkCancel});
        return Answer::Cancel;
    };
    Leave();
    // No result yet: Cancel stops the exit before the window ends.
    EXPECT_FALSE(window->endResult());
    EXPECT_TRUE(window->isVisible());
    // One box and no more, so the cancel isn't followed by another question.
    EXPECT_EQ(Titles(), std::vector<std::string>{"Save the patches!"});
}

// Each TEST_P above runs three times, once for each value.
INSTANTIATE_TEST_SUITE_P(WaysOut, ExitTest, ::testing::Values(WayOut::Escape, WayOut::CloseBox, WayOut::ExitItem));

}  // namespace
}  // namespace morsello
