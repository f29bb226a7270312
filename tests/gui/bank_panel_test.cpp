// The bank panel of the real window, driven by control id: Shift-click stores, a click recalls,
// the name edit, Load, Save, Close and Clear Patch with their questions answered, and patches that
// come back after a restart with the same values and the same sound.
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <filesystem>

#include "output/play_cycle.h"
#include "patches/bank_controls.h"
#include "resources/menu_resource.h"
#include "window_fixture.h"

namespace morsello::testing {
namespace {

namespace fs = std::filesystem;

// Drives the panel through its real widgets and checks both sides of each action: what the window
// shows (status pane, captions, checked buttons, name edit) and what the instrument holds in its
// banks. Message boxes are answered from a queue, so no test waits for a user.
class BankPanelWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Has to follow the base SetUp, since it sets the handler on the instrument that is there
        // by then. The restart test calls it again after Open for the same reason.
        Answering();
        window->activateWindow();
        // Qt gives keyboard focus to a widget only in an active window, and the name edit tests
        // depend on focus coming and going.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Message boxes take the answers in order (Ok when they are used up).
    void Answering() {
        in().platform.messageBox = [this](std::string_view title, std::string_view text, MessageButtons buttons) {
            // Recorded before an answer is picked, so a test can check the wording and the count
            // of boxes even when it queued no answers.
            messages.push_back({std::string(title), std::string(text), buttons});
            if (answers.empty()) return Answer::Ok;
            const Answer answer = answers.front();
            // An answer is used once. One left over would go to the next box, so tests assign a
            // fresh list instead of adding to the old one.
            answers.erase(answers.begin());
            return answer;
        };
    }

    QAbstractButton* Button(int id) { return Control<QAbstractButton>(id); }
    QLineEdit* NameEdit() { return Control<QLineEdit>(kBankNameEdit); }

    // A click where the button takes it: on a radio's indicator, in a push button's middle.
    void ClickButton(int id, Qt::KeyboardModifiers keys = {}) {
        QAbstractButton* button = Button(id);
        QPoint at = button->rect().center();
        if (auto* radio = qobject_cast<QRadioButton*>(button)) {
            // A radio takes clicks over its indicator and label only, so the middle of a wide one
            // could miss. The style knows where the indicator is drawn.
            QStyleOptionButton option;
            option.initFrom(radio);
            at = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center();
        }
        QTest::mouseClick(button, Qt::LeftButton, keys, at);
        // The offscreen platform knows the keys only from input events: let Shift go again.
        if (keys.testFlag(Qt::ShiftModifier)) QTest::keyRelease(button, Qt::Key_Shift);
    }
    void ShiftClick(int id) { ClickButton(id, Qt::ShiftModifier); }

    bool Checked(int id) { return Button(id)->isChecked(); }
    std::string Caption(int id) { return Button(id)->text().toStdString(); }

    // The user clicks into the edit, selects everything, types text over it.
    void TypeName(const std::string& text) {
        // Leaves the focus in the edit, so the bank still has its old name until something else
        // takes the focus. A failed ASSERT here ends this helper but not the test that called it.
        QLineEdit* edit = NameEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    // Slider value v for every parameter 0 to 26, as the user drags them.
    void DragAll(int32_t seed) {
        for (int k = 0; k < kPatchParamCount; ++k) {
            const SliderSpec& row = SliderTable[k];
            // The remainder runs from 0 to max - min - 1, so the value lies in min + 1..max. For a
            // range of 0..100 and seed 3, parameter 0 gives 111 % 100 = 11, value 12, and the
            // slider goes to position 88.
            const int32_t value = row.min + 1 + (seed * 37 + k * 11) % (row.max - row.min);
            // The sliders run upside down: position p stands for the value min + max - p.
            DragTo(window->slider(static_cast<ParamId>(k)), row.min + row.max - value);
        }
    }

    // A patch that sounds: the defaults with the grains' rate, pitch, glissando and attack moved.
    void DragPatch(int32_t seed) {
        // Seed 1 gives 11500, 4700, 100 and 50; seed 2 gives 12000, 5400, 200 and 60. Nothing here
        // limits the values, so a seed must keep them inside the sliders' ranges.
        const std::array<std::pair<ParamId, int32_t>, 4> moves = {{{ParamId::GrainFreq, 11000 + 500 * seed},
                                                                   {ParamId::GrainPitch, 4000 + 700 * seed},
                                                                   {ParamId::Gliss, 100 * seed},
                                                                   {ParamId::Attack, 40 + 10 * seed}}};
        for (const auto& [id, value] : moves) {
            const SliderSpec& row = SliderTable[Index(id)];
            DragTo(window->slider(id), row.min + row.max - value);
        }
    }

    // Taken from the front, one for each box.
    std::vector<Answer> answers;
};

TEST_F(BankPanelWindowTest, ShiftClickStoresAndAClickRecalls) {
    DragAll(3);
    // Read back from the instrument rather than worked out again from the seed, so the test holds
    // whatever formula DragAll uses.
    const int32_t pitch = Target(in().params, ParamId::GrainPitch);
    ShiftClick(SlotButton(5));
    EXPECT_EQ(Pane(kMessagePane), "Stored current set of scrollbar values for grain generation");
    // The star marks a patch not yet in a file; after a Save the caption is plain "Patch 1" in the
    // naming test below.
    EXPECT_EQ(Caption(SlotButton(5)), "Patch 5*");
    EXPECT_TRUE(Checked(SlotButton(5)));
    // Slots count from 1 on the buttons and from 0 in the record, so slot 5 is patches[4].
    EXPECT_EQ(in().banks.banks[0].patches[4].values[Index(ParamId::GrainPitch)], pitch);

    // Moves the sliders off the stored values, and the default patch moves them again, so the
    // recall can't pass by leaving things as they were.
    DragAll(4);
    ClickButton(kDefaultPatchButton);
    EXPECT_EQ(Pane(kMessagePane), "Restore the default patch (straight playback of sound)");
    ClickButton(SlotButton(5));
    EXPECT_EQ(Pane(kMessagePane), "Restore a patch for grain generation");
    EXPECT_EQ(Target(in().params, ParamId::GrainPitch), pitch);
    const SliderSpec& row = SliderTable[Index(ParamId::GrainPitch)];
    // The recall has to move the slider as well as the target, to the mirrored position.
    EXPECT_EQ(window->slider(ParamId::GrainPitch)->position(), row.min + row.max - pitch);
    EXPECT_TRUE(Checked(SlotButton(5)));
    EXPECT_FALSE(Checked(kDefaultPatchButton));
}

TEST_F(BankPanelWindowTest, AnEmptySlotReleasesItsButtonAndChecksTheCurrentPatchAgain) {
    ShiftClick(SlotButton(2));
    // Slot 9 holds nothing, so the click must not change the current patch. Both buttons are read
    // because a radio that took the click could be left showing the wrong one.
    ClickButton(SlotButton(9));
    EXPECT_EQ(Pane(kMessagePane), "This slot is empty. Shift-click to store current set of scrollbar values");
    EXPECT_FALSE(Checked(SlotButton(9)));
    EXPECT_TRUE(Checked(SlotButton(2)));

    // Shift on the Default Patch stores nothing and leaves the slot checked.
    ShiftClick(kDefaultPatchButton);
    EXPECT_FALSE(Checked(kDefaultPatchButton));
    EXPECT_TRUE(Checked(SlotButton(2)));
    // currentSlot counts from 1 like the buttons, unlike the index into patches.
    EXPECT_EQ(in().banks.currentSlot, 2);
}

TEST_F(BankPanelWindowTest, BankRadiosShowTheirBanks) {
    ShiftClick(SlotButton(3));
    ClickButton(BankRadio(4));
    EXPECT_EQ(Pane(kMessagePane), "View a different patch bank");
    EXPECT_TRUE(Checked(BankRadio(4)));
    EXPECT_FALSE(Checked(BankRadio(0)));
    // Bank 4 is empty, so the same button now carries the caption of a free slot.
    EXPECT_EQ(Caption(SlotButton(3)), "Slot 3");
    EXPECT_FALSE(Checked(SlotButton(3)));
    ClickButton(BankRadio(0));
    // The star is still there: looking at another bank neither saves the patch nor drops it, and
    // slot 3 is current again.
    EXPECT_EQ(Caption(SlotButton(3)), "Patch 3*");
    EXPECT_TRUE(Checked(SlotButton(3)));
}

TEST_F(BankPanelWindowTest, AProgramChangeWithShiftHeldStores) {
    QTest::keyPress(window.get(), Qt::Key_Shift, Qt::ShiftModifier);
    // The message waits in the queue until processEvents, so Shift must stay down until after that
    // call. Released earlier, this would be a plain click on an empty slot and store nothing.
    PostWindowMessage(in().platform, kClickControlMessage, SlotButton(5));
    QCoreApplication::processEvents();
    QTest::keyRelease(window.get(), Qt::Key_Shift);
    EXPECT_TRUE(IsStored(in().banks.banks[0].patches[4]));
    EXPECT_EQ(Caption(SlotButton(5)), "Patch 5*");
}

TEST_F(BankPanelWindowTest, ANameTypedLosesTheForbiddenCharactersWhenTheEditIsLeft) {
    ShiftClick(SlotButton(1));
    TypeName("My:Bank?");
    EXPECT_EQ(in().banks.banks[0].name, "") << "not before the edit is left";
    // The click takes the focus from the edit first, so the name is cleaned and handed to the bank
    // before Save uses it for the file: "My:Bank?" becomes MyBank.mbk.
    ClickButton(kSaveButton);
    EXPECT_EQ(NameEdit()->text().toStdString(), "MyBank");
    EXPECT_EQ(in().banks.banks[0].name, "MyBank");
    EXPECT_EQ(Pane(kMessagePane), "Saved current patch bank as <Bank name>.mbk");
    EXPECT_TRUE(fs::exists(dir.path / "Patches" / "MyBank.mbk"));
    EXPECT_EQ(Caption(SlotButton(1)), "Patch 1");
}

TEST_F(BankPanelWindowTest, SaveWithoutANameAsksInTheEditAndTheLeftPromptNamesNothing) {
    ShiftClick(SlotButton(1));
    ClickButton(kSaveButton);
    EXPECT_EQ(Pane(kMessagePane), "You must name this bank to save as a file");
    EXPECT_EQ(NameEdit()->text().toStdString(), "Bank Name?");
    // The prompt is left selected so that typing replaces it.
    EXPECT_EQ(NameEdit()->selectedText().toStdString(), "Bank Name?");
    EXPECT_TRUE(NameEdit()->hasFocus());

    // The untouched prompt must not turn into a name. Stripping the question mark alone would have
    // left "Bank Name", so the edit has to come back empty.
    QTest::keyClick(NameEdit(), Qt::Key_Tab);
    EXPECT_FALSE(NameEdit()->hasFocus());
    EXPECT_EQ(NameEdit()->text().toStdString(), "");
    EXPECT_EQ(in().banks.banks[0].name, "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(BankPanelWindowTest, LoadAsksToSaveFirstAndReadsTheChosenFile) {
    // An unsaved, named bank gives Load something to ask about.
    ShiftClick(SlotButton(1));
    TypeName("Keys");
    fs::create_directories(dir.path / "other");
    // The empty file serves for its path; the Save below writes over it. With no answers queued, a
    // box on the way gets Ok.
    const std::string file = dir.Write("other/Winds.mbk", Bytes{});
    // A bank file of two patches, written by the window itself.
    ClickButton(BankRadio(7));
    ShiftClick(SlotButton(1));
    ShiftClick(SlotButton(2));
    TypeName("Winds");
    // Points Save at the other folder for this one file, then back, so the directory checks at the
    // end can tell the two apart.
    in().patchesDirectory = (dir.path / "other").string() + "/";
    ClickButton(kSaveButton);
    in().patchesDirectory = (dir.path / "Patches").string() + "/";
    // Bank 7 has done its work once the file exists; the load itself goes into bank 0.
    ClickButton(kCloseButton);
    ClickButton(BankRadio(0));
    // Drops boxes raised during the preparation, so that Titles lists just what Load asks.
    messages.clear();

    chosenFile = file;
    answers = {Answer::Cancel};
    ClickButton(kLoadButton);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Save the patches!"});
    EXPECT_EQ(messages[0].text, "Do you want to save Keys before loading a new bank?");
    // Cancel stops the load before the file dialog, so the bank stays as it was for the second
    // try.
    EXPECT_TRUE(choices.empty());

    // No goes on without saving Keys, and the file dialog opens.
    answers = {Answer::No};
    ClickButton(kLoadButton);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Open Patch Bank");
    EXPECT_EQ(choices[0].initialDirectory, (dir.path / "Patches").string() + "/");
    EXPECT_EQ(Pane(kMessagePane), "Loaded a patch bank file into current bank");
    EXPECT_EQ(NameEdit()->text().toStdString(), "Winds");
    EXPECT_EQ(Caption(SlotButton(2)), "Patch 2");
    EXPECT_EQ(Caption(SlotButton(3)), "Slot 3");
    // Slot 1 is filled by the load but not made current; its patch plays after a click on it.
    EXPECT_FALSE(Checked(SlotButton(1)));
    // Loading moves the patches directory to the folder the file came from.
    EXPECT_EQ(in().patchesDirectory, (dir.path / "other").string() + "/");
}

TEST_F(BankPanelWindowTest, CloseAsksThenEmptiesTheBankAndReleasesTheCurrentSlot) {
    ShiftClick(SlotButton(4));
    TypeName("Bells");
    // No closes the bank without saving, which the missing Bells.mbk confirms at the end.
    answers = {Answer::No};
    ClickButton(kCloseButton);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Save the patches!"});
    EXPECT_EQ(messages[0].text, "Do you want to save Bells before closing bank?");
    EXPECT_EQ(Pane(kMessagePane), "Closed current patch bank");
    EXPECT_EQ(NameEdit()->text().toStdString(), "");
    EXPECT_EQ(Caption(SlotButton(4)), "Slot 4");
    EXPECT_FALSE(Checked(SlotButton(4)));
    EXPECT_FALSE(fs::exists(dir.path / "Patches" / "Bells.mbk"));
}

TEST_F(BankPanelWindowTest, ClearPatchEmptiesTheCurrentSlot) {
    ShiftClick(SlotButton(6));
    ClickButton(kClearPatchButton);
    EXPECT_EQ(Pane(kMessagePane), "Deleted current patch");
    EXPECT_EQ(Caption(SlotButton(6)), "Slot 6");
    EXPECT_FALSE(Checked(SlotButton(6)));
    // The count must fall along with the slot's flag, or the bank would seem to hold a patch
    // still.
    EXPECT_EQ(in().banks.banks[0].patchCount, 0);
}

// Patches stored in the window and saved come back after a restart: loaded, recalled, the same
// 28 values and, once the glides have settled, the same sound.
TEST_F(BankPanelWindowTest, StoredPatchesComeBackAfterARestartWithTheSameSound) {
    DragPatch(1);
    // Slots 2 and 9 leave a gap on purpose: the file keeps the order of the patches but not their
    // places.
    ShiftClick(SlotButton(2));
    DragPatch(2);
    ShiftClick(SlotButton(9));
    TypeName("Journey");
    ClickButton(kSaveButton);
    // A copy, because the instrument is replaced when the window is opened again below.
    const std::array<int32_t, kParamCount> stored = in().banks.banks[0].patches[8].values;

    ClickButton(SlotButton(9));
    // Ends the glides at once, so the sound depends on the patch and not on how long ago the
    // sliders moved.
    SettleAll(in().params);
    device.written.clear();
    ClickButton(kPlayControl);
    PlayBuffers(4);
    // Copied before the second click, so what the stop may still write is left out of the
    // comparison.
    const std::vector<std::vector<int16_t>> before = device.written;
    ClickButton(kPlayControl);
    ASSERT_FALSE(before.empty());
    // Guards against two silent runs passing as the same sound.
    EXPECT_TRUE(std::any_of(before.back().begin(), before.back().end(), [](int16_t s) { return s != 0; }));
    // 4000 + 700 * 2, the pitch of seed 2, which was stored in slot 9.
    EXPECT_EQ(Target(in().params, ParamId::GrainPitch), 5400);

    Open(WindowLayout::Large);
    Answering();
    chosenFile = (dir.path / "Patches" / "Journey.mbk").string();
    ClickButton(kLoadButton);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(NameEdit()->text().toStdString(), "Journey");
    EXPECT_EQ(Caption(SlotButton(2)), "Patch 2") << "the slots come back from slot 1";
    // The second patch of the file, from slot 9, is now in slot 2 and so at index 1.
    const PatchRecord& loaded = in().banks.banks[0].patches[1];
    EXPECT_EQ(loaded.values, stored);

    ClickButton(SlotButton(2));
    // ChangeTime is left out: the loop stops at the 27 values a patch recalls, while the
    // comparison above covers all 28.
    for (int k = 0; k < kPatchParamCount; ++k) EXPECT_EQ(Target(in().params, static_cast<ParamId>(k)), stored[k]) << k;
    SettleAll(in().params);
    device.written.clear();
    ClickButton(kPlayControl);
    PlayBuffers(4);
    // Both runs start from settled values and an emptied record, so the buffers can be compared
    // one for one.
    ASSERT_EQ(device.written.size(), before.size());
    EXPECT_EQ(device.written, before);
    ClickButton(kPlayControl);
}

}  // namespace
}  // namespace morsello::testing
