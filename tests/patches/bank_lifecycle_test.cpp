// Banks A to H at the ends of a run: read from their letter files at start-up, saved at exit, and
// the same patches found again after a restart.
#include "patches/bank_lifecycle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "patches/bank_commands.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/patch_slots.h"
#include "patch_fixture.h"

namespace morsello {
namespace {

namespace fs = std::filesystem;
using testing::BankFile;
using testing::BankHeader;
using testing::Bytes;
using testing::ReadFileBytes;
using testing::SampleValues;

using StartupTest = testing::PatchTest;

TEST_F(StartupTest, LetterFilesFillTheirBanksAndTheDefaultPatchIsCurrent) {
    dir.Write("A.mbk", BankFile(2));
    dir.Write("C.mbk", BankFile(1));
    const std::string empty = dir.Write("E.mbk", BankHeader(0));
    dir.Write("Other.mbk", BankFile(3));

    ReadStartupBanks(*instrument);
    EXPECT_EQ(bank(0).name, "A");
    EXPECT_EQ(bank(0).patchCount, 2);
    EXPECT_EQ(bank(2).name, "C");
    EXPECT_EQ(bank(2).patches[0].values, SampleValues(1));
    for (const int b : {1, 3, 4, 5, 6, 7}) {
        EXPECT_EQ(bank(b).name, "") << b;
        EXPECT_EQ(bank(b).patchCount, 0) << b;
    }
    for (int b = 0; b < kBankCount; ++b) EXPECT_EQ(bank(b).modified, kBankUnchanged) << b;

    ASSERT_EQ(platform.messages.size(), 1u) << "only the empty file is reported, not the missing ones";
    EXPECT_EQ(platform.messages[0].text, empty + " is empty. File deleted.");
    EXPECT_FALSE(fs::exists(empty));

    // The Default Patch lives in a bank of its own, outside banks A to H. A current slot of 0
    // stands for it, a patchBank of -1 says the current patch is in none of those banks, and
    // currentBank is the bank shown in the panel.
    const PatchRecord& defaultPatch = banks().defaultBank.patches[kDefaultPatch];
    EXPECT_TRUE(IsStored(defaultPatch));
    EXPECT_EQ(defaultPatch.values, instrument->params.defaultValues);
    EXPECT_EQ(banks().currentBank, 0);
    EXPECT_EQ(banks().patchBank, -1);
    EXPECT_EQ(banks().currentSlot, 0);
    EXPECT_TRUE(platform.controlCheck.at(kDefaultPatchButton));
    EXPECT_TRUE(platform.controlCheck.at(BankRadio(0)));
    EXPECT_EQ(platform.controlText.at(kBankNameEdit), "A");
    EXPECT_EQ(platform.controlText.at(SlotButton(2)), "Patch 2");
    EXPECT_EQ(platform.controlText.at(SlotButton(3)), "Slot 3");
}

// A letter file that is a directory, a FIFO or a device is reported; start-up goes on with the
// other banks, and a symlink to a bank file stands for it.
TEST_F(StartupTest, LetterFilesThatAreNotRegularFilesAreReportedAndTheRestIsRead) {
    const fs::path folder = dir.path / "A.mbk";
    fs::create_directory(folder);
    const fs::path fifo = dir.path / "B.mbk";
    // A plain open for reading blocks on a FIFO that has no writer, so a start-up that opened it
    // that way would hang here. The device linked below gives bytes without end and could never be
    // read to its end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.path / "C.mbk");
    dir.Write("real.mbk", BankFile(3));
    fs::create_symlink(dir.path / "real.mbk", dir.path / "D.mbk");
    dir.Write("E.mbk", BankFile(1));

    ReadStartupBanks(*instrument);
    for (const int b : {0, 1, 2}) {
        EXPECT_EQ(bank(b).name, "") << b;
        EXPECT_EQ(bank(b).patchCount, 0) << b;
    }
    EXPECT_EQ(bank(3).name, "D");
    EXPECT_EQ(bank(3).patchCount, 3);
    EXPECT_EQ(bank(4).patchCount, 1);
    std::vector<std::string> texts;
    for (const testing::ShownMessage& m : platform.messages) texts.push_back(m.title + ": " + m.text);
    const auto refused = [](const fs::path& path) {
        return "File error: " + path.string() + "\nis not a valid Morsello patch bank file";
    };
    EXPECT_EQ(texts, (std::vector<std::string>{refused(folder), refused(fifo), refused(dir.path / "C.mbk")}));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(StartupTest, TheMessagePaneTellsOfEachBankWithValuesOutOfRange) {
    auto values = SampleValues(1);
    values[Index(ParamId::GrainLengthRnd)] = 8'065'468;
    // Two values of one record are out of range, so bank A must count 2. values is used again
    // below with OutputAmp back at 0, which leaves one bad value in the second record of D and a
    // count of 1. B has none and is not mentioned.
    values[Index(ParamId::OutputAmp)] = -9;
    Bytes damaged = BankHeader(1);
    testing::AppendRecord(damaged, "a", values);
    dir.Write("A.mbk", damaged);
    dir.Write("B.mbk", BankFile(3));
    values[Index(ParamId::OutputAmp)] = 0;
    damaged = BankHeader(2);
    testing::AppendRecord(damaged, "d1", SampleValues(2));
    testing::AppendRecord(damaged, "d2", values);
    dir.Write("D.mbk", damaged);

    ReadStartupBanks(*instrument);
    EXPECT_EQ(platform.statusText[kMessagePane],
              "Values out of range in bank A, limited to their sliders' range: 2; "
              "Values out of range in bank D, limited to their sliders' range: 1");
    // Each bad value is moved to an end of its range: -9 becomes -3 and 8065468 becomes 257. The
    // record is kept, so D still has both patches.
    EXPECT_EQ(bank(0).patches[0].values[Index(ParamId::OutputAmp)], -3);
    EXPECT_EQ(bank(3).patches[1].values[Index(ParamId::GrainLengthRnd)], 257);
    EXPECT_EQ(bank(3).patchCount, 2);
    EXPECT_EQ(bank(3).name, "D");
    EXPECT_TRUE(platform.messages.empty());
}

class ExitTest : public testing::PatchTest {
protected:
    // Start-up runs before a test body can write files. What a test writes later is on disk but
    // was not read, so the banks begin empty and their names and paths are set by hand.
    ExitTest() { ReadStartupBanks(*instrument); }
    // A stored patch is taken from the sliders, so all patch parameters are moved to the sample
    // values of seed before StorePatch fills the slot.
    void StoreInto(int b, int slot, int32_t seed) {
        SelectBank(banks(), instrument->platform, b, true);
        for (int k = 0; k < kPatchParamCount; ++k) Slide(static_cast<ParamId>(k), SampleValues(seed)[k]);
        StorePatch(*instrument, b, slot);
    }
};

TEST_F(ExitTest, ChangedBanksAreSavedEmptyAndUnnamedOnesUnderTheirLetter) {
    dir.Write("B.mbk", BankFile(2));
    dir.Write("Keep.mbk", BankFile(2));
    StoreInto(0, 1, 1);           // A: unnamed, changed -> A.mbk
    bank(1).name = "Keep";        // B: emptied -> saved as "B", which deletes B.mbk without a question
    bank(1).filePath = BankPath("B");  // as it is when B.mbk was read at start-up
    // patchCount is still 0 from start-up, so with the changed flag this is the state of a bank
    // whose patches were all cleared.
    bank(1).modified = kBankPatchesChanged;
    StoreInto(3, 2, 2);           // D: named, changed -> Live.mbk
    bank(3).name = "Live";
    StoreInto(5, 1, 3);           // F: changed, then saved: nothing to do
    bank(5).name = "Done";
    WritePatchBank(instrument->platform, instrument->patchesDirectory, bank(5));
    // The save above cleared the changed flag. With the file taken away, a second write at exit
    // would show up as Done.mbk in the listing below.
    fs::remove(BankPath("Done"));

    EXPECT_EQ(SaveChangedBanks(*instrument), 1);
    EXPECT_TRUE(platform.messages.empty());
    // B.mbk is gone although its bank was named Keep, and Keep.mbk is still there: an emptied bank
    // is dealt with under its letter, not its name.
    EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"A.mbk", "Keep.mbk", "Live.mbk"}));
    for (int b = 0; b < kBankCount; ++b) EXPECT_EQ(bank(b).modified, kBankUnchanged) << b;
    EXPECT_EQ(bank(0).name, "A");
}

TEST_F(ExitTest, CancellingTheOverwriteQuestionStopsTheExitAtThatBank) {
    const Bytes old = BankFile(4);
    // This file is written after start-up, so it is not known as bank A's own. Saving the unnamed
    // bank under its letter runs into it and has to ask.
    dir.Write("A.mbk", old);
    StoreInto(0, 1, 1);
    bank(0).name = "";
    bank(0).modified = kBankRenamed;  // the name was erased in the edit
    StoreInto(1, 1, 2);
    bank(1).name = "Later";
    bank(1).modified = kBankPatchesChanged;
    platform.answers = {Answer::Cancel};

    // The result is 0 when the exit is stopped and 1 when it may go on. Banks are taken in order,
    // so a stop at A leaves B unwritten and still marked as changed.
    EXPECT_EQ(SaveChangedBanks(*instrument), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Save the patches!");
    EXPECT_EQ(ReadFileBytes(BankPath("A")), old);
    EXPECT_EQ(bank(0).name, "A") << "the letter given for the exit stays";
    EXPECT_EQ(bank(0).modified, kBankRenamed);
    EXPECT_FALSE(fs::exists(BankPath("Later")));
    EXPECT_EQ(bank(1).modified, kBankPatchesChanged);
}

TEST_F(ExitTest, AFileErrorAlsoStopsTheExit) {
    StoreInto(2, 1, 1);
    bank(2).name = "C";
    // Below a plain file, where not even the superuser can make the directory.
    std::ofstream(dir.path / "file") << "x";
    instrument->patchesDirectory = (dir.path / "file" / "gone" / "").string();
    EXPECT_EQ(SaveChangedBanks(*instrument), 0);
    EXPECT_EQ(bank(2).modified, kBankPatchesChanged);
}

TEST_F(ExitTest, StoredPatchesComeBackAfterARestart) {
    UseLoadedSound("/sounds/bell.wav");
    Slide(ParamId::ChangeTime, 200);
    StoreInto(0, 1, 11);
    StoreInto(0, 7, 12);
    StoreInto(6, 20, 13);
    // These copies keep the patches in their first slots. The table below holds references into
    // them, so they must live until the loop ends.
    const BankRecord bankA = bank(0);
    const BankRecord bankG = bank(6);
    ASSERT_EQ(SaveChangedBanks(*instrument), 1);

    testing::FakePlatform restartedPlatform;
    auto restarted = std::make_unique<Instrument>();
    InitInstrument(*restarted);
    restarted->platform = restartedPlatform.Seam();
    restarted->patchesDirectory = instrument->patchesDirectory;
    ReadStartupBanks(*restarted);
    EXPECT_TRUE(restartedPlatform.messages.empty());
    // ChangeTime gets the same 200 as in the first run, so the last loop, which compares all
    // kParamCount targets, does not depend on RecallPatch restoring it.
    SetFromSlider(restarted->params, ParamId::ChangeTime, 200, Clock(*restarted));

    struct Recalled {
        int bank;
        int slotAfter;  // the slots come back compacted from slot 1
        const PatchRecord& before;
    };
    // patches counts from 0 and slots from 1. Slots 1 and 7 of A come back as 1 and 2, so
    // patches[6] is compared with slot 2; slot 20 of G, patches[19], comes back as slot 1.
    for (const Recalled r : {Recalled{0, 1, bankA.patches[0]}, Recalled{0, 2, bankA.patches[6]},
                             Recalled{6, 1, bankG.patches[19]}}) {
        SCOPED_TRACE(std::to_string(r.bank) + "/" + std::to_string(r.slotAfter));
        const PatchRecord& after = SlotPatch(restarted->banks, r.bank, r.slotAfter);
        EXPECT_EQ(after.values, r.before.values);
        EXPECT_EQ(after.name, r.before.name);
        SelectBank(restarted->banks, restarted->platform, r.bank, true);
        ASSERT_EQ(RecallPatch(*restarted, r.bank, r.slotAfter), kTextRecalledPatch);
        for (int k = 0; k < kParamCount; ++k)
            EXPECT_EQ(Target(restarted->params, static_cast<ParamId>(k)), r.before.values[k]) << k;
    }
}

// Bank C, read from C.mbk at start-up, and what the user does to it before the exit.
class ExitOverAFileTest : public testing::PatchTest {
protected:
    // A fresh run that reads old as C.mbk at start-up and shows bank C.
    void StartWith(const Bytes& old) {
        // One test runs its cases in a single fixture, so files, platform and instrument are
        // replaced each time. No leftover answer or rewritten C.mbk reaches the next case.
        for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove(entry.path());
        dir.Write("C.mbk", old);
        drums = dir.Write("Drums.mbk", BankFile(2));
        platform = testing::FakePlatform{};
        instrument = std::make_unique<Instrument>();
        InitInstrument(*instrument);
        instrument->platform = platform.Seam();
        instrument->patchesDirectory = dir.path.string() + "/";
        ReadStartupBanks(*instrument);
        SelectBank(banks(), instrument->platform, 2, true);
    }

    // What the user did to bank C before the exit.
    enum class Change { LoadDrumsThenEmpty, CloseThenStore, CloseStoreSaveAsCThenStore, Store, Empty };
    // An ASSERT returns from the function it stands in, which therefore must return void. A
    // failure here leaves only Make, and the calling test goes on.
    void Make(Change change) {
        switch (change) {
            case Change::LoadDrumsThenEmpty:
                instrument->platform.chooseFile = [this](const FileChoice&) { return std::optional<std::string>(drums); };
                ASSERT_EQ(LoadBankCommand(*instrument)->id, kTextLoadedBank);
                ASSERT_EQ(bank(2).name, "Drums");
                // The bank now belongs to Drums.mbk and no longer to C.mbk. At exit the emptied
                // bank falls back to its letter and would delete C.mbk, which calls for the
                // question.
                EmptyTheBank();
                break;
            case Change::CloseThenStore:
                // Closing cuts the tie between the bank and C.mbk. The patch stored next sits in
                // an unnamed bank, which is saved as C at exit and finds a file there that is not
                // its own.
                CloseBankCommand(*instrument);
                StorePatch(*instrument, 2, 1);
                break;
            case Change::CloseStoreSaveAsCThenStore:
                Make(Change::CloseThenStore);
                bank(2).name = "C";
                bank(2).modified = kBankRenamed;
                // This answers the question of the save itself. Once the bank has written C.mbk,
                // the file is its own again and the exit must not ask.
                platform.answers = {Answer::Ok};
                ASSERT_EQ(WritePatchBank(instrument->platform, instrument->patchesDirectory, bank(2)), kTextSavedBank);
                ASSERT_EQ(platform.messages.size(), 1u) << "the overwrite question of the save";
                StorePatch(*instrument, 2, 2);
                break;
            case Change::Store: StorePatch(*instrument, 2, 4); break;
            case Change::Empty: EmptyTheBank(); break;
        }
    }
    void EmptyTheBank() {
        // ClearPatch works on the current patch, so each slot is recalled first. A bank read from
        // a file is packed from slot 1: with three patches, slots 1, 2 and 3 are cleared and the
        // loop ends at a count of 0.
        for (int slot = 1; bank(2).patchCount > 0; ++slot) {
            RecallPatch(*instrument, 2, slot);
            ClearPatch(banks(), instrument->platform);
        }
    }

    std::string drums;
};

TEST_F(ExitOverAFileTest, ABankSavesOverOrDeletesOnlyItsOwnFileWithoutAQuestion) {
    enum class After { Same, Gone, Rewritten };
    struct Case {
        const char* what;
        Change change;
        std::vector<Answer> answers;
        bool asked;
        After file;
    };
    const Case cases[] = {
        {"Drums.mbk loaded into C and emptied, Cancel", Change::LoadDrumsThenEmpty, {Answer::Cancel}, true, After::Same},
        {"Drums.mbk loaded into C and emptied, OK", Change::LoadDrumsThenEmpty, {Answer::Ok}, true, After::Gone},
        {"C closed and stored into, Cancel", Change::CloseThenStore, {Answer::Cancel}, true, After::Same},
        {"C closed and stored into, OK", Change::CloseThenStore, {Answer::Ok}, true, After::Rewritten},
        {"C closed, stored into, saved as C.mbk, stored into", Change::CloseStoreSaveAsCThenStore, {}, false,
         After::Rewritten},
        {"C as read, stored into", Change::Store, {}, false, After::Rewritten},
        {"C as read, emptied", Change::Empty, {}, false, After::Gone},
    };
    const Bytes old = BankFile(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(old);
        Make(c.change);
        // Make may have shown a question of its own, and only those of the exit are to be counted.
        platform.messages.clear();
        platform.answers = c.answers;
        const bool cancelled = c.answers == std::vector<Answer>{Answer::Cancel};

        EXPECT_EQ(SaveChangedBanks(*instrument), cancelled ? 0 : 1);
        ASSERT_EQ(platform.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(platform.messages[0].title, "Save the patches!");
            EXPECT_EQ(platform.messages[0].text, BankPath("C") + "\nThis file exists. Do you want to overwrite?");
            EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
        }
        switch (c.file) {
            case After::Same: EXPECT_EQ(ReadFileBytes(BankPath("C")), old); break;
            case After::Gone: EXPECT_FALSE(fs::exists(BankPath("C"))); break;
            case After::Rewritten:
                EXPECT_NE(ReadFileBytes(BankPath("C")), old);
                // Byte 8 of a bank file starts the patch count. It is 1 after closing and storing,
                // 2 after saving as C and storing again, and 4 for the three patches as read plus
                // one.
                EXPECT_EQ(testing::U32At(ReadFileBytes(BankPath("C")), 8), static_cast<uint32_t>(bank(2).patchCount));
                break;
        }
        EXPECT_EQ(ReadFileBytes(drums), BankFile(2)) << "the file loaded is never touched";
        EXPECT_EQ(bank(2).modified == kBankUnchanged, !cancelled);
    }
}

}  // namespace
}  // namespace morsello
