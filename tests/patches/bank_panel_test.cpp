// The bank panel's handler: slot clicks, the name edit, Save, Load, Close and Clear Patch with
// their questions, and what stays in the message pane.
#include "patches/bank_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "patches/bank_commands.h"
#include "patches/bank_controls.h"
#include "patches/bank_lifecycle.h"
#include "patches/bank_name.h"
#include "patches/patch_slots.h"
#include "patch_fixture.h"

namespace morsello {
namespace {

namespace fs = std::filesystem;
using testing::BankFile;
using testing::Bytes;
using testing::ReadFileBytes;

// n copies of a character of one or more bytes.
std::string Repeated(std::string_view character, int n) {
    // character is a whole UTF-8 sequence, so the length in bytes is n times its size: 40 of "é"
    // are 40 characters but 80 bytes.
    std::string text;
    for (int i = 0; i < n; ++i) text += character;
    return text;
}

class BankPanelTest : public testing::PatchTest {
protected:
    // Start-up runs before a test can write files, so a test begins with empty banks, bank A shown
    // and the Default Patch current.
    BankPanelTest() { ReadStartupBanks(*instrument); }

    // The handler is not told about Shift in its arguments; it has to ask the platform. The key is
    // held for this one call and then let go, or the next plain click would store instead of
    // recall.
    void Click(int id, bool shift = false) {
        platform.keys[Key::Shift] = shift;
        OnPatchControl(*instrument, id, ControlNotification::Clicked);
        platform.keys[Key::Shift] = false;
    }

    // The user types text into the name edit and leaves it.
    void LeaveName(const std::string& text) {
        // The text has to be in the control before the focus leaves, because the notification
        // carries none and the handler must read the edit.
        platform.controlText[kBankNameEdit] = text;
        OnPatchControl(*instrument, kBankNameEdit, ControlNotification::FocusLost);
    }

    std::string Message() { return platform.statusText[kMessagePane]; }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& m : platform.messages) titles.push_back(m.title);
        return titles;
    }

    // Bank b shown, as a click on its radio shows it.
    void Show(int b) { Click(BankRadio(b)); }

    // A bank file in dir/sub (created) with n patches; returns its path.
    std::string BankFileAt(const std::string& sub, const std::string& name, int n) {
        fs::create_directories(dir.path / sub);
        return dir.Write(sub + "/" + name + ".mbk", BankFile(n));
    }

    // The file dialog answers with path and remembers what it was asked.
    void ChooseAnswers(std::optional<std::string> path) {
        // path is captured by value, since the dialog opens after this function has returned. An
        // empty optional stands for a dialog that was cancelled.
        instrument->platform.chooseFile = [this, path](const FileChoice& choice) {
            choices.push_back(choice);
            return path;
        };
    }

    std::vector<FileChoice> choices;
};

TEST_F(BankPanelTest, ShiftClickStoresAndAPlainClickRecalls) {
    Slide(ParamId::GrainPitch, 9000);
    Click(SlotButton(4), true);
    EXPECT_EQ(Message(), "Stored current set of scrollbar values for grain generation");
    EXPECT_EQ(instrument->lastStatusId, kTextStoredPatch);
    EXPECT_EQ(bank(0).patches[3].values[Index(ParamId::GrainPitch)], 9000);
    EXPECT_EQ(platform.controlText[SlotButton(4)], "Patch 4*");

    // The slider is moved away from the stored 9000, so that only a real recall can bring it back.
    // The two panes get a text to show that the recall clears them.
    Slide(ParamId::GrainPitch, 7000);
    platform.statusText[kValuePane] = "readout";
    platform.statusText[kFigurePane] = "figure";
    Click(SlotButton(4));
    EXPECT_EQ(Message(), "Restore a patch for grain generation");
    EXPECT_EQ(Target(instrument->params, ParamId::GrainPitch), 9000);
    EXPECT_EQ(platform.statusText[kValuePane], "");
    EXPECT_EQ(platform.statusText[kFigurePane], "");

    Click(kDefaultPatchButton);
    EXPECT_EQ(Message(), "Restore the default patch (straight playback of sound)");
    EXPECT_EQ(banks().currentSlot, 0);
}

TEST_F(BankPanelTest, AnEmptySlotGivesTheCheckBackToTheCurrentPatch) {
    Click(SlotButton(2), true);  // the current patch: bank A, slot 2
    // A real radio group moves the check to the clicked button by itself. The test does this by
    // hand, and the handler must undo it when the slot turns out to be empty.
    platform.controlCheck[SlotButton(9)] = true;  // the radio group's doing
    platform.controlCheck[SlotButton(2)] = false;
    Click(SlotButton(9));
    EXPECT_EQ(Message(), "This slot is empty. Shift-click to store current set of scrollbar values");
    EXPECT_FALSE(platform.controlCheck[SlotButton(9)]);
    EXPECT_TRUE(platform.controlCheck[SlotButton(2)]);
    EXPECT_EQ(banks().currentSlot, 2);

    // In another bank the current patch's button is not shown, so none is checked again.
    Show(1);
    platform.controlCheck[SlotButton(2)] = false;
    Click(SlotButton(9));
    EXPECT_FALSE(platform.controlCheck[SlotButton(9)]);
    EXPECT_FALSE(platform.controlCheck[SlotButton(2)]);
    // The bank shown and the bank of the current patch are separate: B is on screen, but slot 2 of
    // A is still the current patch.
    EXPECT_EQ(banks().currentSlot, 2);
    EXPECT_EQ(banks().patchBank, 0);
}

TEST_F(BankPanelTest, ShiftClickOnTheDefaultPatchStoresNothing) {
    Click(SlotButton(5), true);
    // This is a copy, not a reference, or the comparison below would set the default bank against
    // itself.
    const BankRecord before = banks().defaultBank;
    platform.controlCheck[kDefaultPatchButton] = true;
    platform.controlCheck[SlotButton(5)] = false;
    Click(kDefaultPatchButton, true);
    EXPECT_FALSE(platform.controlCheck[kDefaultPatchButton]);
    EXPECT_TRUE(platform.controlCheck[SlotButton(5)]);
    EXPECT_EQ(banks().currentSlot, 5);
    EXPECT_EQ(banks().defaultBank.patches[0].values, before.patches[0].values);
    EXPECT_EQ(Message(), "Stored current set of scrollbar values for grain generation") << "no text of its own";

    // With the Default Patch current, its button stays checked.
    Click(kDefaultPatchButton);
    Click(kDefaultPatchButton, true);
    EXPECT_TRUE(platform.controlCheck[kDefaultPatchButton]);
}

TEST_F(BankPanelTest, BankTextsGoAtTheNextActionWithoutATextButPatchTextsStay) {
    Show(3);
    EXPECT_EQ(Message(), "View a different patch bank");
    EXPECT_EQ(banks().currentBank, 3);
    Click(kClearPatchButton);  // nothing current to clear: stops before the message pane
    EXPECT_EQ(Message(), "View a different patch bank");
    // This notification yields no text of its own. A text about banks is then wiped and
    // lastStatusId goes back to 0, while a text about a patch, as after the store below, stays.
    OnPatchControl(*instrument, kBankNameEdit, ControlNotification::Other);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(instrument->lastStatusId, 0);

    Click(SlotButton(1), true);
    OnPatchControl(*instrument, kBankNameEdit, ControlNotification::Other);
    EXPECT_EQ(Message(), "Stored current set of scrollbar values for grain generation");
    Click(kClearPatchButton);
    EXPECT_EQ(Message(), "Deleted current patch");
    EXPECT_EQ(bank(3).patchCount, 0);
}

// name and edit are checked apart because the handler must also write the cleaned name back, or
// the edit would go on showing characters the bank's name does not have.
struct NameCase {
    const char* what;
    std::string typed;
    std::string name;       // the bank's name afterwards
    std::string edit;       // the edit's text afterwards
    int32_t modified;
};

// GoogleTest finds this function by argument-dependent lookup and prints the label in place of the
// raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class BankNameTest : public BankPanelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(BankNameTest, LeavingTheEditNamesTheBank) {
    const NameCase& c = GetParam();
    // The name is set directly, which leaves modified at kBankUnchanged, so that typing the same A
    // again can be seen to change nothing.
    bank(0).name = "A";
    LeaveName(c.typed);
    EXPECT_EQ(bank(0).name, c.name);
    EXPECT_EQ(platform.controlText[kBankNameEdit], c.edit);
    EXPECT_EQ(bank(0).modified, c.modified);
}

// Forbidden characters go first, then the name is cut. 62 x and two euro signs are 64 characters,
// so one euro sign goes. 63 four-byte characters take 252 bytes, 256 with ".mbk", which is one too
// many; 62 take 248, or 252 with the ending.
INSTANTIATE_TEST_SUITE_P(
    Names, BankNameTest,
    ::testing::Values(NameCase{"plain", "Drones", "Drones", "Drones", kBankRenamed},
                      NameCase{"colon and question mark", "My:Bank?", "MyBank", "MyBank", kBankRenamed},
                      NameCase{"every forbidden character", "a\"b*c?d\\e/f<g>h:i", "abcdefghi", "abcdefghi", kBankRenamed},
                      NameCase{"unchanged", "A", "A", "A", kBankUnchanged},
                      NameCase{"emptied", "", "", "", kBankRenamed},
                      NameCase{"too long", std::string(70, 'x'), std::string(63, 'x'), std::string(63, 'x'), kBankRenamed},
                      // Characters, not bytes, are counted, and a name is never cut inside one.
                      NameCase{"40 e acute", Repeated("é", 40), Repeated("é", 40), Repeated("é", 40), kBankRenamed},
                      NameCase{"70 e acute", Repeated("é", 70), Repeated("é", 63), Repeated("é", 63), kBankRenamed},
                      NameCase{"62 x and a euro sign", Repeated("x", 62) + "€€", Repeated("x", 62) + "€",
                               Repeated("x", 62) + "€", kBankRenamed},
                      NameCase{"forbidden characters between", "é:é?€", "éé€", "éé€", kBankRenamed},
                      // Four-byte characters: the file name "<name>.mbk" must fit in 255 bytes.
                      NameCase{"63 four-byte characters", Repeated("🎹", 63), Repeated("🎹", 62), Repeated("🎹", 62),
                               kBankRenamed}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // The label becomes part of the test's name, which may hold only letters, digits and
        // underscores. The cast is needed because isalnum is undefined for a negative char, as a
        // byte of a UTF-8 sequence can be.
        std::string name = info.param.what;
        for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(BankPanelTest, TheSelectedPromptIsTakenOutAndNamesNothing) {
    // This gives Save something to write, so that it gets as far as the missing name and does not
    // stop at "Nothing to save in bank".
    Click(SlotButton(1), true);
    Click(kSaveButton);
    EXPECT_EQ(Message(), "You must name this bank to save as a file");
    EXPECT_EQ(platform.controlText[kBankNameEdit], "Bank Name?");
    EXPECT_EQ(platform.textSelected, std::vector<int>{kBankNameEdit});

    // The prompt is still in the edit when the focus leaves. It must not be taken for a name,
    // which without its question mark would be "Bank Name", and the flag must stay at
    // kBankPatchesChanged rather than turn to kBankRenamed.
    OnPatchControl(*instrument, kBankNameEdit, ControlNotification::FocusLost);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "");
    EXPECT_EQ(bank(0).name, "");
    EXPECT_EQ(bank(0).modified, kBankPatchesChanged);
    EXPECT_EQ(Message(), "You must name this bank to save as a file") << "the edit's stop leaves the pane";
}

TEST_F(BankPanelTest, SaveWritesTheNamedBankAndDropsTheStars) {
    Click(kSaveButton);
    EXPECT_EQ(Message(), "Nothing to save in bank");
    EXPECT_TRUE(FilesInDirectory().empty());

    Click(SlotButton(3), true);
    LeaveName("Winds");
    Click(kSaveButton);
    EXPECT_EQ(Message(), "Saved current patch bank as <Bank name>.mbk");
    EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"Winds.mbk"});
    EXPECT_EQ(platform.controlText[SlotButton(3)], "Patch 3");
    EXPECT_EQ(bank(0).modified, kBankUnchanged);

    Click(kSaveButton);
    EXPECT_EQ(Message(), "Nothing to save in bank");
}

TEST_F(BankPanelTest, LoadReadsIntoTheShownBankAndMovesThePatchesDirectory) {
    const std::string path = BankFileAt("elsewhere", "Strings", 3);
    ChooseAnswers(path);
    Show(2);
    Click(kLoadButton);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Open Patch Bank");
    EXPECT_EQ(choices[0].filter, "Morsello Patch banks (*.mbk)");
    EXPECT_EQ(choices[0].initialDirectory, dir.path.string() + "/");
    EXPECT_FALSE(choices[0].save);

    EXPECT_EQ(Message(), "Loaded a patch bank file into current bank");
    EXPECT_EQ(bank(2).name, "Strings");
    EXPECT_EQ(bank(2).patchCount, 3);
    EXPECT_EQ(bank(2).modified, kBankUnchanged);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "Strings");
    EXPECT_EQ(platform.controlText[SlotButton(3)], "Patch 3");
    // The Default Patch was current before, as slot 0. A load leaves no patch current, which is
    // slot -1, whereas closing a bank keeps the Default Patch.
    EXPECT_EQ(banks().currentSlot, -1);
    EXPECT_EQ(instrument->patchesDirectory, (dir.path / "elsewhere").string() + "/");

    // Later saves go to that directory.
    Click(SlotButton(4), true);
    Click(kSaveButton);
    EXPECT_EQ(testing::U32At(ReadFileBytes(path), 8), 4u);
}

TEST_F(BankPanelTest, LoadTellsHowManyValuesWereLimited) {
    auto values = testing::SampleValues(3);
    values[Index(ParamId::GrainLengthRnd)] = 8'065'468;
    Bytes file = testing::BankHeader(1);
    testing::AppendRecord(file, "x", values);
    ChooseAnswers(dir.Write("Damaged.mbk", file));
    Click(kLoadButton);
    // The count takes the place of the usual text about a loaded file. Only GrainLengthRnd is out
    // of range, hence 1.
    EXPECT_EQ(Message(), "Values out of range in bank Damaged, limited to their sliders' range: 1");
    EXPECT_EQ(bank(0).name, "Damaged");
    EXPECT_EQ(bank(0).patches[0].values[Index(ParamId::GrainLengthRnd)], 257);

    Click(SlotButton(1));
    EXPECT_EQ(Target(instrument->params, ParamId::GrainLengthRnd), 257);
}

TEST_F(BankPanelTest, LoadTakesAFileNameOfAtMost63CharactersAsTheBanksName) {
    struct Case {
        std::string name;
        bool loaded;
    };
    // 64 of "é" take 128 bytes, 132 with ".mbk", which is well within a file name of 255 bytes.
    // The refusal must therefore come from the count of characters, and 63 must pass with one byte
    // each as well as with two.
    const Case cases[] = {{Repeated("é", 63), true}, {Repeated("x", 63), true}, {Repeated("é", 64), false},
                          {Repeated("x", 64), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.messages.clear();
        // A refused load leaves the bank as it was, so without this reset the two patches of an
        // earlier pass would still be there where 0 are expected.
        bank(0) = BankRecord{};
        ChooseAnswers(BankFileAt("long", c.name, 2));
        Click(kLoadButton);
        EXPECT_EQ(bank(0).patchCount, c.loaded ? 2 : 0);
        EXPECT_EQ(bank(0).name, c.loaded ? c.name : "");
        ASSERT_EQ(platform.messages.size(), c.loaded ? 0u : 1u);
        if (!c.loaded) {
            EXPECT_EQ(platform.messages[0].title, "Load patch bank");
        }
    }
}

TEST_F(BankPanelTest, AFileOfAnOpenUnchangedBankOnlyShowsIt) {
    const std::string path = BankFileAt("x", "PADS", 3);
    // The bank is filled by hand so that it counts as unchanged. Its name differs from PADS in
    // case only, and the two must be taken for the same bank. One patch here against three in the
    // file shows whether the file was read.
    bank(5).name = "pads";
    bank(5).patches[0].flags = kPatchStored;
    bank(5).patchCount = 1;
    ChooseAnswers(path);
    Click(kLoadButton);
    EXPECT_EQ(banks().currentBank, 5);
    EXPECT_TRUE(platform.controlCheck[BankRadio(5)]);
    EXPECT_FALSE(platform.controlCheck[BankRadio(0)]);
    EXPECT_EQ(bank(5).patchCount, 1) << "the file is not read again";
    EXPECT_EQ(bank(0).patchCount, 0);
    EXPECT_EQ(bank(5).name, "pads");
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(BankPanelTest, AFileOfAnOpenChangedBankAsksToRevertIt) {
    const std::string path = BankFileAt("x", "Pads", 3);
    bank(6).name = "pads";
    Show(6);
    // The store also marks bank G as changed, so the load has to ask instead of just showing the
    // bank.
    Click(SlotButton(1), true);  // the current patch, in the bank to revert
    // B is shown when the load starts. After Cancel it must still be shown; after OK the panel
    // must move to G, and B must stay empty.
    Show(1);
    ChooseAnswers(path);

    platform.answers = {Answer::Cancel};
    Click(kLoadButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Load patch bank");
    EXPECT_EQ(platform.messages[0].text, "Revert pads to saved file?");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(bank(6).patchCount, 1);
    EXPECT_EQ(banks().currentBank, 1);

    platform.answers = {Answer::Ok};
    Click(kLoadButton);
    EXPECT_EQ(bank(6).patchCount, 3);
    EXPECT_EQ(bank(6).name, "Pads");
    EXPECT_EQ(bank(6).modified, kBankUnchanged);
    EXPECT_EQ(banks().currentBank, 6);
    // The current patch was in the bank that has just been replaced, so no patch is current any
    // more.
    EXPECT_EQ(banks().patchBank, -1);
    EXPECT_EQ(banks().currentSlot, -1);
    EXPECT_EQ(bank(1).patchCount, 0);
    EXPECT_EQ(Message(), "Loaded a patch bank file into current bank");
}

// dialogOpened tells how far the load got: false means that it ended at the question, before a
// file could be chosen.
struct SaveFirstCase {
    const char* what;
    std::string name;
    Answer answer;
    std::string question;
    bool dialogOpened;
    std::string message;  // in the pane afterwards
};

class LoadSaveFirstTest : public BankPanelTest, public ::testing::WithParamInterface<SaveFirstCase> {};

TEST_P(LoadSaveFirstTest, AChangedBankIsOfferedForSavingFirst) {
    const SaveFirstCase& c = GetParam();
    Click(SlotButton(2), true);
    bank(0).name = c.name;
    platform.answers = {c.answer};
    // The dialog is cancelled in all cases, so the bank keeps its one patch and the pane shows
    // what the answer alone left there.
    ChooseAnswers(std::nullopt);
    Click(kLoadButton);
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages[0].title, "Save the patches!");
    EXPECT_EQ(platform.messages[0].text, c.question);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(choices.size(), c.dialogOpened ? 1u : 0u);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(bank(0).patchCount, 1);
}

// Cancel and a Yes that cannot save both end the load before the dialog. After No the pane still
// has the text of the store, because a cancelled dialog sets none; after a Yes that saves it has
// the text of the save.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoadSaveFirstTest,
    ::testing::Values(
        SaveFirstCase{"Cancel", "Keys", Answer::Cancel, "Do you want to save Keys before loading a new bank?", false,
                      "Stored current set of scrollbar values for grain generation"},
        SaveFirstCase{"No", "Keys", Answer::No, "Do you want to save Keys before loading a new bank?", true,
                      "Stored current set of scrollbar values for grain generation"},
        SaveFirstCase{"Yes", "Keys", Answer::Yes, "Do you want to save Keys before loading a new bank?", true,
                      "Saved current patch bank as <Bank name>.mbk"},
        SaveFirstCase{"Yes_without_a_name", "", Answer::Yes, "Do you want to save changes before loading a new bank?",
                      false, "You must name this bank to save as a file"}),
    [](const ::testing::TestParamInfo<SaveFirstCase>& info) { return std::string(info.param.what); });

TEST_F(BankPanelTest, LoadWithoutANameKeepsThePromptInTheEdit) {
    Click(SlotButton(2), true);
    platform.answers = {Answer::Yes};
    // No dialog answer is set up, because the load stops at the missing name. The prompt must stay
    // selected, ready to be typed over.
    Click(kLoadButton);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "Bank Name?");
    EXPECT_EQ(platform.wholeTextSelected.count(kBankNameEdit), 1u);
}

TEST_F(BankPanelTest, AFileThatCannotBeReadLeavesTheBankAsItWas) {
    fs::create_directories(dir.path / "x");
    const std::string bad = dir.Write("x/Broken.mbk", Bytes{'M', 'b', 'n', 'x', 100, 0, 0, 0, 1, 0, 0, 0});
    const std::string longName = BankFileAt("x", std::string(64, 'n'), 1);
    Click(SlotButton(7), true);
    Click(kSaveButton);  // unnamed: prompts, saves nothing
    // The flag is cleared by hand, or the load would first ask whether to save the bank and the
    // titles below would not match.
    bank(0).modified = kBankUnchanged;
    for (const std::string& path : {bad, longName}) {
        SCOPED_TRACE(path);
        platform.messages.clear();
        ChooseAnswers(path);
        Click(kLoadButton);
        // The two files are refused for different reasons: contents that are not valid give "File
        // error", a name of 64 characters gives "Load patch bank". Either way slot 7 must stay
        // stored and current.
        EXPECT_EQ(Titles(), std::vector<std::string>{path == bad ? "File error" : "Load patch bank"});
        EXPECT_EQ(bank(0).patchCount, 1);
        EXPECT_TRUE(IsStored(bank(0).patches[6]));
        EXPECT_EQ(bank(0).name, "");
        EXPECT_EQ(banks().currentSlot, 7);
    }
    EXPECT_EQ(instrument->patchesDirectory, (dir.path / "x").string() + "/") << "after the file that was not valid";
}

TEST_F(BankPanelTest, CloseOffersToSaveThenEmptiesTheBank) {
    Show(4);
    Click(SlotButton(3), true);
    Click(SlotButton(8), true);
    bank(4).name = "Bells";

    platform.answers = {Answer::Cancel};
    Click(kCloseButton);
    EXPECT_EQ(platform.messages.back().text, "Do you want to save Bells before closing bank?");
    EXPECT_EQ(bank(4).patchCount, 2);

    // No closes without saving: both patches are dropped and nothing may be written to the
    // directory. Slot 8 held the current patch, so afterwards no patch is current.
    platform.answers = {Answer::No};
    Click(kCloseButton);
    EXPECT_EQ(Message(), "Closed current patch bank");
    EXPECT_EQ(bank(4).patchCount, 0);
    EXPECT_EQ(bank(4).name, "");
    EXPECT_EQ(bank(4).modified, kBankUnchanged);
    for (const PatchRecord& patch : bank(4).patches) {
        EXPECT_EQ(patch.flags, 0);
        EXPECT_TRUE(patch.name.empty());
    }
    EXPECT_EQ(platform.controlText[SlotButton(8)], "Slot 8");
    EXPECT_FALSE(platform.controlCheck[SlotButton(8)]);
    EXPECT_EQ(banks().patchBank, -1);
    EXPECT_EQ(banks().currentSlot, -1);
    EXPECT_TRUE(FilesInDirectory().empty());
}

TEST_F(BankPanelTest, CloseKeepsTheDefaultPatchCurrentAndAnUnnamedBankOpen) {
    // The stored patch is in the bank to be closed, but the Default Patch is made current again.
    // It lies outside that bank, so closing must leave it current and checked.
    Click(SlotButton(3), true);
    Click(kDefaultPatchButton);
    platform.answers = {Answer::No};
    Click(kCloseButton);
    EXPECT_EQ(banks().currentSlot, 0);
    EXPECT_TRUE(platform.controlCheck[kDefaultPatchButton]);

    Click(SlotButton(3), true);
    // Yes cannot be carried out without a name. The bank must then stay open with its patch, since
    // closing it would lose what the user asked to save.
    platform.answers = {Answer::Yes};
    Click(kCloseButton);
    EXPECT_EQ(platform.messages.back().text, "Do you want to save changes before closing bank?");
    EXPECT_EQ(Message(), "You must name this bank to save as a file");
    EXPECT_EQ(bank(0).patchCount, 1);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "Bank Name?");
}

TEST_F(BankPanelTest, AnEmptiedBankAsksAboutItsFileOnClose) {
    const std::string path = dir.Write("Voices.mbk", BankFile(2));
    bank(0).name = "Voices";
    // No patches together with a changed flag is the state of an emptied bank. In place of the
    // usual question about saving, Close asks a single one about the file: Cancel keeps file and
    // name, Yes deletes the file and closes the bank.
    bank(0).modified = kBankPatchesChanged;  // its patches were cleared
    platform.answers = {Answer::Cancel};
    Click(kCloseButton);
    EXPECT_EQ(Titles(), std::vector<std::string>{"File management"});
    EXPECT_EQ(bank(0).name, "Voices");
    EXPECT_TRUE(fs::exists(path));

    platform.answers = {Answer::Yes};
    Click(kCloseButton);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Message(), "Closed current patch bank");
}

}  // namespace
}  // namespace morsello
