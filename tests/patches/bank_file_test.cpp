// Bank files: the byte layout, reading with every refusal, saving with its questions, and a save
// that never leaves a half-written file.
#include "patches/bank_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "patches/bank_controls.h"
#include "patch_fixture.h"
#include "support/special_files.h"
#include "support/unprivileged.h"

namespace morsello {
namespace {

namespace fs = std::filesystem;
using testing::AppendRecord;
using testing::AppendU32;
using testing::BankFile;
using testing::BankHeader;
using testing::Bytes;
using testing::Name;
using testing::ReadFileBytes;
using testing::SampleValues;

// Plain values that can be handed back from a child process, whose changes to the record and to
// the recorded messages do not reach the test.
struct SaveOutcome {
    int result;
    std::size_t messages;  // boxes shown
};

// Tests fill a BankRecord, save it with Write and check the bytes or read them back with Read. The
// platform records the boxes and supplies the prepared answers. A save returns one of the kText
// values, or 0 when it was cancelled or failed; a read returns 1 or 0.
class BankFileTest : public testing::PatchTest {
protected:
    int Read(const std::string& path, BankRecord& into) { return ReadPatchBank(instrument->platform, path, into); }
    int Write(BankRecord& record) { return WritePatchBank(instrument->platform, instrument->patchesDirectory, record); }

    // A save by a user whom file permissions bind: as the superuser, in a child process as
    // "nobody", on files handed over to it first.
    std::optional<SaveOutcome> WriteUnprivileged(BankRecord& record) {
        // The box count is taken inside the callback, next to the save, because a child process
        // works on its own copy of platform.messages.
        return testing::RunUnprivileged<SaveOutcome>([&] {
            const int result = Write(record);
            return SaveOutcome{result, platform.messages.size()};
        });
    }

    // Puts a stored, unsaved patch into slot (1 to 20) of record.
    static void Fill(BankRecord& record, int slot, const std::string& name, int32_t seed) {
        PatchRecord& patch = record.patches[slot - 1];
        // Filling a slot twice must not count it twice, so the old flags are checked before they
        // are overwritten.
        if (!IsStored(patch)) ++record.patchCount;
        patch.flags = kPatchStored | kPatchUnsaved;
        patch.name = Name(name);
        patch.values = SampleValues(seed);
        // Overwrites an earlier mark, so a test that needs kBankRenamed or kBankUnchanged sets it
        // after its last Fill.
        record.modified = kBankPatchesChanged;
    }

    // A bank that holds one patch, to show that a failed read leaves it as it was.
    static BankRecord Sentinel() {
        BankRecord record;
        Fill(record, 4, "kept", 99);
        // Fill marks the bank as changed, while this one should look like a bank just saved.
        record.modified = kBankUnchanged;
        return record;
    }

    // Compares the count and the 20 slots. The bank's name and its modified mark are not part of
    // the comparison.
    static void ExpectSame(const BankRecord& a, const BankRecord& b) {
        EXPECT_EQ(a.patchCount, b.patchCount);
        for (int i = 0; i < kSlotCount; ++i) {
            EXPECT_EQ(a.patches[i].flags, b.patches[i].flags) << i;
            EXPECT_EQ(a.patches[i].name, b.patches[i].name) << i;
            EXPECT_EQ(a.patches[i].values, b.patches[i].values) << i;
        }
    }

    // Reading path into a bank returns 0 after one "File error" box with text; the bank stays as it was.
    void ExpectRefused(const std::string& path, const std::string& text) {
        // Boxes from earlier calls would spoil the count of exactly one, as some tests call this
        // in a loop.
        platform.messages.clear();
        BankRecord record = Sentinel();
        EXPECT_EQ(Read(path, record), 0);
        ExpectOneMessage("File error", text);
        ExpectSame(record, Sentinel());
    }

    // The ASSERT guards the access to messages[0]. It leaves this helper alone, so the calling
    // test carries on after a wrong count.
    void ExpectOneMessage(std::string_view title, const std::string& text) {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, title);
        EXPECT_EQ(platform.messages[0].text, text);
        EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
    }
};

TEST_F(BankFileTest, WrittenBytesFollowTheFormatTable) {
    BankRecord record;
    record.name = "Golden";
    auto first = SampleValues(1);
    first[Index(ParamId::GrainPitch)] = -6144;
    first[Index(ParamId::LoopLength)] = 4097;
    Fill(record, 2, "ab", 0);
    record.patches[1].values = first;
    Fill(record, 4, "cleared", 2);
    // Clearing the flags is enough to keep slot 4 out of the file, even though its name and values
    // are still there. The count is lowered by hand to match the two stored patches that remain.
    record.patches[3].flags = 0;
    --record.patchCount;
    Fill(record, 7, "/snd/x.wav", 3);
    // Without the unsaved mark this patch still has to be written: a save writes the stored
    // patches, not just the changed ones.
    record.patches[6].flags = kPatchStored;  // saved before, then the bank was changed elsewhere

    ASSERT_EQ(Write(record), kTextSavedBank);

    Bytes expected = {'M', 'b', 'n', 'k', 100, 0, 0, 0, 2, 0, 0, 0};
    // The record starts with its flags and its name length, both little-endian. The flags are 1
    // although slot 2 also carries the unsaved mark, which stays out of the file. The length 3
    // counts the closing zero byte of "ab".
    expected.insert(expected.end(), {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0});
    for (const int32_t v : first) AppendU32(expected, static_cast<uint32_t>(v));
    AppendRecord(expected, "/snd/x.wav", SampleValues(3));
    const Bytes written = ReadFileBytes(BankPath("Golden"));
    EXPECT_EQ(written, expected);
    // Parameter 13 of the first record, -6144, at 12 + 11 + 4 * 13.
    EXPECT_EQ(Bytes(written.begin() + 75, written.begin() + 79), (Bytes{0x00, 0xE8, 0xFF, 0xFF}));
    // 120 is the fixed part of a record: 4 bytes of flags, 4 of name length and 28 values of 4
    // bytes. The names add 3 and 11 bytes, closing zeros included.
    EXPECT_EQ(written.size(), 12u + (120 + 3) + (120 + 11));
}

TEST_F(BankFileTest, AHandMadeFileIsReadIntoSlotsFromOne) {
    Bytes file = BankHeader(2);
    AppendRecord(file, "nibbet_sine", SampleValues(1));
    AppendRecord(file, "", SampleValues(2), 1, false);  // a record without a name: L = 0
    // The bank starts with a patch in slot 4, beyond the two records, so the read has to empty
    // that slot as well as fill the first two.
    BankRecord record = Sentinel();
    ASSERT_EQ(Read(dir.Write("hand.mbk", file), record), 1);
    EXPECT_EQ(record.patchCount, 2);
    EXPECT_EQ(record.patches[0].flags, kPatchStored);
    EXPECT_EQ(record.patches[0].name, Name("nibbet_sine"));
    EXPECT_EQ(record.patches[0].values, SampleValues(1));
    EXPECT_TRUE(record.patches[1].name.empty());
    EXPECT_EQ(record.patches[1].values, SampleValues(2));
    EXPECT_EQ(record.patches[3].flags, 0) << "slots after the last record are emptied";
    EXPECT_TRUE(record.patches[3].name.empty());
    EXPECT_TRUE(platform.messages.empty());
}

// The file holds no slot numbers, just the stored patches in slot order. Slots 1, 5 and 9
// therefore come back as 1, 2 and 3, and the gaps are lost.
TEST_F(BankFileTest, SavedSlotsComeBackCompactedFromSlotOne) {
    BankRecord record;
    record.name = "Spread";
    Fill(record, 1, "one", 1);
    Fill(record, 5, "five", 5);
    Fill(record, 9, "nine", 9);
    ASSERT_EQ(Write(record), kTextSavedBank);

    BankRecord back;
    ASSERT_EQ(Read(BankPath("Spread"), back), 1);
    EXPECT_EQ(back.patchCount, 3);
    const std::pair<const char*, int32_t> expected[] = {{"one", 1}, {"five", 5}, {"nine", 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.patches[i].flags, kPatchStored);
        EXPECT_EQ(back.patches[i].name, Name(expected[i].first));
        EXPECT_EQ(back.patches[i].values, SampleValues(expected[i].second));
    }
    for (int i = 3; i < kSlotCount; ++i) EXPECT_EQ(back.patches[i].flags, 0) << i;
}

TEST_F(BankFileTest, ASaveClearsTheUnsavedMarksAndASecondSaveWritesNothing) {
    BankRecord record;
    record.name = "Twice";
    Fill(record, 3, "x", 1);
    ASSERT_EQ(Write(record), kTextSavedBank);
    EXPECT_EQ(record.patches[2].flags, kPatchStored);
    EXPECT_EQ(record.modified, kBankUnchanged);
    // With the file gone, a second save that wrote anything would bring it back. The modified mark
    // is what stops it, as the patch itself is still stored.
    fs::remove(BankPath("Twice"));
    EXPECT_EQ(Write(record), kTextNothingToSave);
    EXPECT_FALSE(fs::exists(BankPath("Twice")));
}

TEST_F(BankFileTest, AShorterSaveOverALongerFileHoldsOnlyTheNewRecords) {
    dir.Write("Five.mbk", BankFile(5));
    BankRecord record;
    record.name = "Five";
    for (int slot = 1; slot <= 3; ++slot) Fill(record, slot, "n" + std::to_string(slot), slot + 10);
    ASSERT_EQ(Write(record), kTextSavedBank);
    EXPECT_TRUE(platform.messages.empty()) << "a bank overwrites its own file silently";
    // Names such as "n1" take 3 bytes with the closing zero, so the file is 12 + 3 * 123 = 381
    // bytes long. Bytes left over from the five old records would make it longer.
    EXPECT_EQ(fs::file_size(BankPath("Five")), 12u + 3 * (120 + 3));

    BankRecord back;
    ASSERT_EQ(Read(BankPath("Five"), back), 1);
    EXPECT_EQ(back.patchCount, 3);
    EXPECT_EQ(back.patches[2].values, SampleValues(13));
    EXPECT_EQ(back.patches[3].flags, 0);
}

// A bank without patches but with a pending change takes this path. Yes deletes the file and
// empties both the name and its edit field. No keeps file and name but settles the change, so the
// next save does not ask again. Cancel returns 0 and leaves the change pending. The name "C" is
// treated like Yes, without the question.
TEST_F(BankFileTest, AnEmptiedBankDeletesItsFileAskingOnlyForARealName) {
    struct Case {
        const char* what;
        const char* name;
        std::vector<Answer> answers;
        bool asked;
        int result;
        bool fileKept;
        std::string nameAfter;
        int32_t modifiedAfter;
    };
    const Case cases[] = {
        {"a start-up bank's letter", "C", {}, false, kTextNothingToSave, false, "", kBankUnchanged},
        {"a name, Yes", "Voices", {Answer::Yes}, true, kTextNothingToSave, false, "", kBankUnchanged},
        {"a name, No", "Voices", {Answer::No}, true, kTextNothingToSave, true, "Voices", kBankUnchanged},
        {"a name, Cancel", "Voices", {Answer::Cancel}, true, 0, true, "Voices", kBankPatchesChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.messages.clear();
        // The edit field is checked with at(), so text left from the case before would hide a
        // missing update.
        platform.controlText.clear();
        platform.answers = c.answers;
        dir.Write(std::string(c.name) + ".mbk", BankFile(2));
        BankRecord record;
        record.name = c.name;
        record.modified = kBankPatchesChanged;

        EXPECT_EQ(Write(record), c.result);
        ASSERT_EQ(platform.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(platform.messages[0].title, "File management");
            EXPECT_EQ(platform.messages[0].text,
                      std::string(c.name) + " is empty\nDo you want to delete the associated file if it exists?");
            EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);
        }
        EXPECT_EQ(fs::exists(BankPath(c.name)), c.fileKept);
        EXPECT_EQ(record.name, c.nameAfter);
        EXPECT_EQ(record.modified, c.modifiedAfter);
        if (!c.fileKept) {
            EXPECT_EQ(platform.controlText.at(kBankNameEdit), "");
        }
        // Removes the file that the No and Cancel cases keep. Removing a file that is already gone
        // is no error here.
        fs::remove(BankPath(c.name));
    }
}

TEST_F(BankFileTest, AnEmptiedBankWithoutAFileIsNoError) {
    BankRecord record;
    record.name = "Gone";
    record.modified = kBankPatchesChanged;
    platform.answers = {Answer::Yes};
    EXPECT_EQ(Write(record), kTextNothingToSave);
    // The single box is the question itself; a second one would be an error report about the
    // missing file.
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(BankFileTest, AnUnnamedBankAsksForANameAndWritesNothing) {
    BankRecord record;
    Fill(record, 1, "x", 1);
    EXPECT_EQ(Write(record), kTextNameTheBank);
    EXPECT_EQ(platform.controlText.at(kBankNameEdit), "Bank Name?");
    // The placeholder is selected so that typing replaces it. The bank keeps its changed and
    // unsaved marks, so a save under the new name still finds something to write.
    EXPECT_EQ(platform.textSelected, std::vector<int>{kBankNameEdit});
    EXPECT_TRUE(FilesInDirectory().empty());
    EXPECT_EQ(record.modified, kBankPatchesChanged);
    EXPECT_EQ(record.patches[0].flags, kPatchStored | kPatchUnsaved);
}

TEST_F(BankFileTest, ARenamedBankAsksBeforeOverwritingAnExistingFile) {
    const Bytes old = BankFile(5);
    dir.Write("Taken.mbk", old);
    BankRecord record;
    record.name = "Taken";
    Fill(record, 1, "mine", 1);
    // This mark decides whether the save asks: a bank that merely has changed patches overwrites
    // its own file silently. It comes after Fill, which would reset it.
    record.modified = kBankRenamed;

    platform.answers = {Answer::Cancel};
    EXPECT_EQ(Write(record), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Save the patches!");
    EXPECT_EQ(platform.messages[0].text, BankPath("Taken") + "\nThis file exists. Do you want to overwrite?");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ReadFileBytes(BankPath("Taken")), old);
    // The mark has to survive the Cancel, otherwise the next save would overwrite the other bank's
    // file without asking.
    EXPECT_EQ(record.modified, kBankRenamed);

    platform.answers = {Answer::Ok};
    EXPECT_EQ(Write(record), kTextSavedBank);
    EXPECT_EQ(fs::file_size(BankPath("Taken")), 12u + 120 + 5);
}

// The question depends on both conditions, the renamed mark and an existing file. Here the second
// is missing.
TEST_F(BankFileTest, ARenamedBankWritesANewFileWithoutAQuestion) {
    BankRecord record;
    record.name = "Fresh";
    Fill(record, 1, "mine", 1);
    record.modified = kBankRenamed;
    EXPECT_EQ(Write(record), kTextSavedBank);
    EXPECT_TRUE(platform.messages.empty());
}

// 62 of them, 248 bytes: the longest name of such characters that the name edit leaves.
TEST_F(BankFileTest, TheLongestNameOfFourByteCharactersIsSavedAndReadBack) {
    BankRecord record;
    // With ".mbk" the file name is 252 bytes long, close to the usual Linux limit of 255. A
    // temporary file named by adding a longer ending to it would not fit, so this also covers the
    // way a save picks its working name.
    for (int i = 0; i < 62; ++i) record.name += "🎹";
    Fill(record, 1, "x", 1);
    ASSERT_EQ(Write(record), kTextSavedBank) << (platform.messages.empty() ? "" : platform.messages[0].text);
    BankRecord back;
    ASSERT_EQ(Read(BankPath(record.name), back), 1);
    EXPECT_EQ(back.patches[0].values, SampleValues(1));
    EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{record.name + ".mbk"});
}

// An intact header with a count of 0 is the one refusal that removes the file. Damaged files are
// kept.
TEST_F(BankFileTest, AFileWithNoRecordsIsReportedAndDeleted) {
    const std::string path = dir.Write("Nil.mbk", BankHeader(0));
    ExpectRefused(path, path + " is empty. File deleted.");
    EXPECT_FALSE(fs::exists(path));
}

// Absence is told apart from damage: the result is 0 in both cases, but no box appears and the
// bank keeps its patch.
TEST_F(BankFileTest, AMissingFileReadsAsNothingWithoutAMessage) {
    BankRecord record = Sentinel();
    EXPECT_EQ(Read(BankPath("Absent"), record), 0);
    EXPECT_TRUE(platform.messages.empty());
    ExpectSame(record, Sentinel());
}

TEST_F(BankFileTest, AFileThatIsNotAWholeBankIsRefusedAndTheBankKept) {
    const Bytes good = BankFile(2);
    // Offset of the second record: the header, then a first record with a 3-byte name. Damage
    // placed there is met after the first record has been read, which shows that the bank is not
    // filled piece by piece.
    const std::size_t secondRecord = 12 + 120 + 3;
    Bytes badMagic = good;
    badMagic[3] = 'K';
    Bytes tooMany = BankHeader(21);
    // The 21 records are complete, so nothing but the count can cause the refusal.
    for (int i = 0; i < 21; ++i) AppendRecord(tooMany, "p", SampleValues(i));
    Bytes hugeName = good;
    // The length becomes 0xFFFFFFFF. Taken as signed it is -1, and added to a 32-bit offset it
    // wraps around, so it has to be compared with the bytes that are left.
    hugeName[12 + 4] = hugeName[12 + 5] = hugeName[12 + 6] = hugeName[12 + 7] = 0xFF;
    Bytes nameTooLong = good;
    // The longer name pushes the values back by one byte, and the last value then ends one byte
    // past the end of the file.
    nameTooLong[secondRecord + 4] = static_cast<uint8_t>(3 + 1);  // one byte more than the file holds
    Bytes notStored = good;
    notStored[secondRecord] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The cuts fall in different fields: 12 + 6 is inside the first name length, 12 + 9 is after
    // one byte of the first name, and secondRecord + 60 is 49 bytes into the second record's
    // values.
    const Case cases[] = {
        {"wrong magic", badMagic},
        {"shorter than a header", Bytes(good.begin(), good.begin() + 11)},
        {"count above 20", tooMany},
        {"name length beyond the file", hugeName},
        {"last name one byte too long", nameTooLong},
        {"cut in a record's fixed part", Bytes(good.begin(), good.begin() + 12 + 6)},
        {"cut in a name", Bytes(good.begin(), good.begin() + 12 + 9)},
        {"cut in the values", Bytes(good.begin(), good.begin() + secondRecord + 60)},
        {"last byte missing", Bytes(good.begin(), good.end() - 1)},
        {"a record without its stored bit", notStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("Bad.mbk", c.bytes);
        ExpectRefused(path, path + "\nis not a valid Morsello patch bank file");
        EXPECT_TRUE(fs::exists(path));
    }
}

// A directory or a FIFO would throw or block the reader, /dev/zero would be read without end.
TEST_F(BankFileTest, WhatIsNotARegularFileIsRefusedAndTheBankKept) {
    testing::SpecialFiles special;
    for (const testing::SpecialFile& f : special.files) {
        SCOPED_TRACE(f.name);
        ExpectRefused(f.path, f.path + "\nis not a valid Morsello patch bank file");
    }
    // A symlink to a bank file is read like the file.
    const std::string file = dir.Write("Real.mbk", BankFile(2));
    const std::string link = BankPath("Link");
    // The check for a regular file has to look at the link's target, not at the link itself.
    fs::create_symlink(file, link);
    BankRecord record;
    EXPECT_EQ(Read(link, record), 1);
    EXPECT_EQ(record.patchCount, 2);
}

TEST_F(BankFileTest, ValuesNoSliderReachesAreLimitedAndNothingElseIsLost) {
    struct Case {
        ParamId id;
        int32_t stored;
        int32_t read;
    };
    // The accepted range is wider than the row: from min - 3, the value at the scroll maximum, to
    // max + 1, which the LoopLength default of 4097 needs. OutputAmp, with a maximum of 1024, is
    // therefore limited to 1025.
    const Case cases[] = {
        {ParamId::GrainLengthRnd, 8'065'468, 257},  // max + 1
        {ParamId::GrainFreq, INT32_MIN, 22},        // min - 3
        {ParamId::OutputAmp, INT32_MAX, 1025},
        {ParamId::LoopStart, -4, -3},
        {ParamId::AttackRnd, 257, 256},
        {ParamId::ChangeTime, -3, -2},
        {ParamId::LoopLength, 4097, 4097},  // the ends themselves are kept
        {ParamId::SfRate, -8195, -8195},
        {ParamId::PanRndAm, 257, 257},
    };
    // The cases in the second of two records; the first holds only values in range.
    auto stored = SampleValues(2);
    auto read = stored;
    int32_t outside = 0;
    for (const Case& c : cases) {
        stored[Index(c.id)] = c.stored;
        read[Index(c.id)] = c.read;
        // Counts the values that have to change, six of the nine; the three that lie on an end of
        // their range are not counted.
        if (c.stored != c.read) ++outside;
    }
    Bytes file = BankHeader(2);
    AppendRecord(file, "fine", SampleValues(1));
    AppendRecord(file, "/snd/damaged.wav", stored);
    BankRecord record;
    // Starts at a value no count can have, so the comparison fails if the read does not set it.
    int32_t limited = -1;
    ASSERT_EQ(ReadPatchBank(instrument->platform, dir.Write("Hand.mbk", file), record, &limited), 1);
    EXPECT_EQ(limited, outside);
    EXPECT_EQ(record.patchCount, 2);
    EXPECT_EQ(record.patches[0].values, SampleValues(1));
    EXPECT_EQ(record.patches[1].name, Name("/snd/damaged.wav"));
    EXPECT_EQ(record.patches[1].flags, kPatchStored);
    for (int k = 0; k < kParamCount; ++k) EXPECT_EQ(record.patches[1].values[k], read[k]) << ParamName(static_cast<ParamId>(k));
    EXPECT_TRUE(platform.messages.empty());

    EXPECT_EQ(LimitedValuesMessage("Hand", 6).text, "Values out of range in bank Hand, limited to their sliders' range: 6");
}

// The version number is read past without a check, and the count alone decides where the records
// end. Missing bytes are refused, extra ones are not.
TEST_F(BankFileTest, AnyVersionIsAcceptedAndBytesAfterTheRecordsIgnored) {
    Bytes file = BankHeader(1, 7);
    AppendRecord(file, "v7", SampleValues(4));
    file.insert(file.end(), 300, 0xAB);
    BankRecord record;
    ASSERT_EQ(Read(dir.Write("Old.mbk", file), record), 1);
    EXPECT_EQ(record.patchCount, 1);
    EXPECT_EQ(record.patches[0].values, SampleValues(4));
}

TEST_F(BankFileTest, AMissingPatchesDirectoryIsCreatedByTheFirstSave) {
    // Several levels are missing, so creating just the last directory would not do. The path ends
    // in a slash because file names are appended to it directly.
    instrument->patchesDirectory = (dir.path / "home/.local/share/Tonesmiths/Morsello/Patches/").string();
    BankRecord record;
    record.name = "First";
    Fill(record, 2, "x", 7);
    ASSERT_EQ(Write(record), kTextSavedBank);
    EXPECT_TRUE(platform.messages.empty());
    BankRecord back;
    ASSERT_EQ(Read(instrument->patchesDirectory + "First.mbk", back), 1);
    // The patch was saved from slot 2 and comes back in slot 1.
    EXPECT_EQ(back.patches[0].values, SampleValues(7));
}

TEST_F(BankFileTest, ABankFileThatCannotBeCreatedIsReported) {
    // Below a plain file: no directory can be made there, root's save included.
    std::ofstream(dir.path / "blocker") << "x";
    // The empty last part gives the path its closing slash.
    instrument->patchesDirectory = (dir.path / "blocker" / "missing" / "").string();
    BankRecord record;
    record.name = "Nowhere";
    Fill(record, 1, "x", 1);
    EXPECT_EQ(Write(record), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "File error");
    // Checks how the text begins: the full path and a line break. What follows is left open.
    EXPECT_EQ(platform.messages[0].text.rfind(instrument->patchesDirectory + "Nowhere.mbk\n", 0), 0u);
    EXPECT_EQ(record.modified, kBankPatchesChanged);
    EXPECT_EQ(record.patches[0].flags, kPatchStored | kPatchUnsaved);
}

// Lets writes to files stop at a size, as a full disk would stop them, for one scope.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into a failed write that the save can report, so the handler is changed before the limit
    // takes effect. The limit applies to the whole process, not just to the bank file.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Lowers just the soft limit. An unprivileged process may raise that again up to the hard
        // limit, but could not restore a lowered hard limit.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // Undone in reverse order, so the low limit is gone before the signal can end the process
        // again.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
};

TEST_F(BankFileTest, ASaveThatFailsHalfwayLeavesTheOldFileWhole) {
    const Bytes old = BankFile(5);
    dir.Write("Safe.mbk", old);
    BankRecord record;
    record.name = "Safe";
    for (int slot = 1; slot <= 3; ++slot) Fill(record, slot, "new", slot);
    int result = -1;
    {
        // The three records need 12 + 3 * 124 = 384 bytes. The limit of 200 falls between the end
        // of the first record at 136 and that of the second at 260. The inner scope lifts it
        // before the checks run.
        FileSizeLimit limit(200);  // the header and part of the first record
        result = Write(record);
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "File error");
    EXPECT_EQ(ReadFileBytes(BankPath("Safe")), old);
    EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"Safe.mbk"}) << "no partial file left behind";
    // The marks may be cleared only after the file is complete; otherwise the retry below would
    // find nothing to save.
    EXPECT_EQ(record.modified, kBankPatchesChanged);
    EXPECT_EQ(record.patches[0].flags, kPatchStored | kPatchUnsaved);

    EXPECT_EQ(Write(record), kTextSavedBank) << "the next save, with room, goes through";
}

TEST_F(BankFileTest, ASaveInAReadOnlyDirectoryLeavesTheOldFile) {
    const Bytes old = BankFile(2);
    dir.Write("Locked.mbk", old);
    ASSERT_TRUE(testing::HandOver(dir.path));
    // Without write permission on the directory no file can be created in it. The directory is
    // handed over first because these bits apply to its owner, and the superuser is not bound by
    // them.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    BankRecord record;
    record.name = "Locked";
    Fill(record, 1, "x", 1);
    const auto outcome = WriteUnprivileged(record);
    // Restored before the ASSERT, which could leave the test early and with it a directory that
    // cannot be cleaned up.
    fs::permissions(dir.path, fs::perms::owner_all);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(outcome->messages, 1u);
    EXPECT_EQ(ReadFileBytes(BankPath("Locked")), old);
}

TEST_F(BankFileTest, AReadOnlyBankFileIsNotReplaced) {
    const Bytes old = BankFile(2);
    dir.Write("Kept.mbk", old);
    ASSERT_TRUE(testing::HandOver(dir.path));
    ASSERT_TRUE(testing::HandOver(BankPath("Kept")));
    // Renaming a new file over this one would need write permission on the directory alone, which
    // is granted here. The save therefore has to respect the file's own permissions. The file is
    // handed over because owner_read speaks for its owner.
    fs::permissions(BankPath("Kept"), fs::perms::owner_read);
    BankRecord record;
    record.name = "Kept";
    Fill(record, 1, "x", 1);
    const auto outcome = WriteUnprivileged(record);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(outcome->messages, 1u);
    EXPECT_EQ(ReadFileBytes(BankPath("Kept")), old);
}

TEST_F(BankFileTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
    const fs::path elsewhere = dir.path / "store";
    fs::create_directory(elsewhere);
    const fs::path target = elsewhere / "real.mbk";
    { std::ofstream(target, std::ios::binary) << "old"; }
    // A newly created file would get its permissions from the creation mode and the umask, so this
    // choice of bits has to be carried over on purpose.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, BankPath("Linked"));
    BankRecord record;
    record.name = "Linked";
    Fill(record, 1, "x", 1);
    ASSERT_EQ(Write(record), kTextSavedBank);
    // A rename onto the link's path would replace the link and leave the target with its old
    // content, so the save has to follow the link first. The new size, 12 + 120 + 2, proves that
    // the target was written.
    EXPECT_TRUE(fs::is_symlink(BankPath("Linked")));
    EXPECT_EQ(fs::file_size(target), 12u + 120 + 2);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace morsello
