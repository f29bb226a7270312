// The response dialog's handlers on a fake seam: what opening shows, the note options and their
// greying, the lists, the percent boxes, the trackbar, OK's compaction and Cancel.
#include "midi/response_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/response_tables.h"
#include "support/fake_platform.h"

namespace morsello {
namespace {

using testing::FakePlatform;

// Packs one response row the way the dialog stores it: the source row in the top four bits plus
// that row's own table bits, the parameter row from bit 16, From in the second byte and To in the
// lowest. The parts are added, so none may spill into the next. For example, (5, 12, 40, 90) gives
// 0x500C285A plus the table bits of source 5.
uint32_t Expression(uint32_t sourceRow, uint32_t paramRow, uint32_t from, uint32_t to) {
    return ResponseSources[sourceRow].bits + sourceRow * 0x10000000u + paramRow * 0x10000u + from * 256u + to;
}

// The platform stands before the seam because members are built in order and the seam is taken
// from it. Tests change the settings first and then call Open, since opening reads them into the
// controls.
struct DialogRig {
    FakePlatform platform;
    PlatformSeam controls = platform.Seam();
    MidiSettings settings;
    ResponseDialog dialog;

    // Splits the default note word into separate fields, so that a test can change a single
    // option.
    DialogRig() { DecodeNoteResponse(settings); }
    void Open() { OpenResponseDialog(dialog, settings, controls); }
    bool Click(int id) { return OnResponseControl(dialog, settings, controls, id, ResponseNotification::Clicked); }
    // The index travels with the notification; the fake list's own selection is not moved.
    void Select(int id, int index) {
        OnResponseControl(dialog, settings, controls, id, ResponseNotification::SelectionMade, index);
    }
    // The notification carries no text, so the box must hold it before the focus is lost.
    void Type(int id, const std::string& text) {
        platform.controlText[id] = text;
        OnResponseControl(dialog, settings, controls, id, ResponseNotification::FocusLost);
    }
    bool Checked(int id) { return platform.controlCheck[id]; }
    bool Enabled(int id) { return platform.controlEnabled[id]; }
};

TEST(ResponseDialog, OpeningShowsTheNoteOptionsTheBendRangeAndEveryRow) {
    DialogRig f;
    f.settings.response[2] = Expression(5, 12, 40, 90);
    // Source row 9 and parameter row 14 lie past lists of 7 and 13 entries, so both lists must
    // show no selection (-1) rather than a wrong entry.
    f.settings.response[3] = 0x90000000u + 0xE0000u;  // rows beyond both lists
    f.Open();
    EXPECT_TRUE(f.Checked(kNoteToPitchBox));
    EXPECT_FALSE(f.Checked(kStopAtNewNoteRadio));
    EXPECT_TRUE(f.Checked(kStopAtNoteOffRadio));
    EXPECT_FALSE(f.Enabled(kStopAtNewNoteRadio));
    EXPECT_FALSE(f.Enabled(kStopAtNoteOffRadio));
    EXPECT_TRUE(f.Checked(kResetOnNewNoteBox));
    EXPECT_FALSE(f.Checked(kResetOnTiedNoteBox));
    EXPECT_TRUE(f.Enabled(kResetOnTiedNoteBox));
    EXPECT_EQ(f.platform.sliderPosition[kBendRangeTrackbar], 7);
    EXPECT_EQ(f.platform.controlText[kBendRangeText], "7 notes");
    // Rows count from 1 to 6, and a control's id is its list's base plus the row. The asserts end
    // the test on a short list, before the lines below index into it.
    for (int r = 1; r <= 6; ++r) {
        ASSERT_EQ(f.platform.listItems[kFirstSourceList + r].size(), 7u) << r;
        ASSERT_EQ(f.platform.listItems[kFirstParamList + r].size(), 13u) << r;
    }
    EXPECT_EQ(f.platform.listItems[3301][2], "Veloc/Aftouch");
    EXPECT_EQ(f.platform.listItems[3401][12], "Output amp");
    EXPECT_EQ(f.platform.listSelection[3301], 0);
    EXPECT_EQ(f.platform.listSelection[3302], 5);
    EXPECT_EQ(f.platform.listSelection[3402], 12);
    EXPECT_EQ(f.platform.listSelection[3303], -1);
    EXPECT_EQ(f.platform.listSelection[3403], -1);
    EXPECT_EQ(f.platform.controlText[3502], "40");
    EXPECT_EQ(f.platform.controlText[3602], "90");
    EXPECT_EQ(f.platform.controlText[3506], "0");
    // Nothing has been edited yet, so the snapshot still equals the live settings, the
    // out-of-range row 3 included.
    EXPECT_EQ(f.dialog.snapshot, f.settings);
}

TEST(ResponseDialog, OpeningPutsTheNoteOptionsInOrder) {
    // Note to pitch stops at the note off; without reset on a new note there is none on a tied one.
    DialogRig f;
    // The default has note to pitch on, which contradicts this stop mode; opening must correct the
    // settings themselves, not just the controls.
    f.settings.stopMode = kStopAtNewNote;
    f.settings.resetOnNewNote = 0;
    f.settings.resetOnTiedNote = kResetOnTiedNote;
    f.Open();
    EXPECT_EQ(f.settings.stopMode, kStopAtNoteOff);
    EXPECT_EQ(f.settings.resetOnTiedNote, 0);
    EXPECT_FALSE(f.Checked(kResetOnTiedNoteBox));
    EXPECT_FALSE(f.Enabled(kResetOnTiedNoteBox));

    // With note to pitch off the stop mode is a free choice, so opening leaves it alone and
    // enables the radios.
    DialogRig g;
    g.settings.noteToPitch = 0;
    g.settings.stopMode = kStopAtNewNote;
    g.Open();
    EXPECT_TRUE(g.Checked(kStopAtNewNoteRadio));
    EXPECT_FALSE(g.Checked(kStopAtNoteOffRadio));
    EXPECT_TRUE(g.Enabled(kStopAtNewNoteRadio));
}

// The box does more than enable the radios: each click on it also sets the stop mode, to new note
// when unchecked and to note off when checked.
TEST(ResponseDialog, NoteToPitchChoosesTheStopAndGreysTheRadios) {
    DialogRig f;
    f.Open();
    f.Click(kNoteToPitchBox);  // unchecked
    EXPECT_EQ(f.settings.noteToPitch, 0);
    EXPECT_EQ(f.settings.stopMode, kStopAtNewNote);
    EXPECT_TRUE(f.Checked(kStopAtNewNoteRadio));
    EXPECT_FALSE(f.Checked(kStopAtNoteOffRadio));
    EXPECT_TRUE(f.Enabled(kStopAtNewNoteRadio));
    EXPECT_TRUE(f.Enabled(kStopAtNoteOffRadio));
    f.Click(kStopAtNoteOffRadio);
    EXPECT_EQ(f.settings.stopMode, kStopAtNoteOff);
    // Leaves the mode on new note, so the change to note off below can only come from the box.
    f.Click(kStopAtNewNoteRadio);
    EXPECT_EQ(f.settings.stopMode, kStopAtNewNote);
    f.Click(kNoteToPitchBox);  // checked again
    EXPECT_EQ(f.settings.noteToPitch, kNoteToPitch);
    EXPECT_EQ(f.settings.stopMode, kStopAtNoteOff);
    EXPECT_FALSE(f.Checked(kStopAtNewNoteRadio));
    EXPECT_TRUE(f.Checked(kStopAtNoteOffRadio));
    EXPECT_FALSE(f.Enabled(kStopAtNewNoteRadio));
    EXPECT_FALSE(f.Enabled(kStopAtNoteOffRadio));
}

TEST(ResponseDialog, TheTiedNoteResetGoesWithTheNewNoteReset) {
    DialogRig f;
    f.Open();
    f.Click(kResetOnTiedNoteBox);
    EXPECT_EQ(f.settings.resetOnTiedNote, kResetOnTiedNote);
    f.Click(kResetOnNewNoteBox);  // off
    EXPECT_EQ(f.settings.resetOnNewNote, 0);
    EXPECT_EQ(f.settings.resetOnTiedNote, 0);
    EXPECT_FALSE(f.Checked(kResetOnTiedNoteBox));
    EXPECT_FALSE(f.Enabled(kResetOnTiedNoteBox));
    // Turning the new note reset on again only enables the tied note box; the choice cleared
    // before does not come back.
    f.Click(kResetOnNewNoteBox);  // on
    EXPECT_EQ(f.settings.resetOnNewNote, kResetOnNewNote);
    EXPECT_EQ(f.settings.resetOnTiedNote, 0);
    EXPECT_TRUE(f.Enabled(kResetOnTiedNoteBox));
    // The first click sets the option and the second clears it, so the result is 0 again.
    f.Click(kResetOnTiedNoteBox);
    f.Click(kResetOnTiedNoteBox);
    EXPECT_EQ(f.settings.resetOnTiedNote, 0);
}

TEST(ResponseDialog, APercentBoxIsReadAsANumberLimitedTo100AndShownSo) {
    struct Case {
        std::string typed;
        int32_t percent;
    };
    // Leading blanks are skipped, but a trailing letter spoils the whole entry: "12x" gives 0, not
    // 12. A number too large for 32 bits still ends at 100 instead of wrapping, and a negative one
    // ends at 0.
    const std::vector<Case> cases = {{"250", 100}, {"abc", 0}, {"42", 42}, {"", 0},     {"  7", 7},
                                     {"-5", 0},    {"12x", 0}, {"100", 100}, {"99999999999", 100}, {"0", 0}};
    for (const Case& c : cases) {
        DialogRig f;
        // No case results in 55 or 66, so a handler that wrote nothing would be noticed.
        f.settings.response[4] = Expression(1, 3, 55, 66);
        f.Open();
        f.Type(3504, c.typed);
        EXPECT_EQ(f.platform.controlText[3504], std::to_string(c.percent)) << "'" << c.typed << "'";
        EXPECT_EQ(f.settings.response[4], Expression(1, 3, static_cast<uint32_t>(c.percent), 66)) << c.typed;
        // From already holds the new percent here, so this also shows that writing To leaves the
        // byte above it alone. For "42" the two bytes together are 42 * 256 + 42 = 10794.
        f.Type(3604, c.typed);
        EXPECT_EQ(f.platform.controlText[3604], std::to_string(c.percent));
        EXPECT_EQ(f.settings.response[4], Expression(1, 3, static_cast<uint32_t>(c.percent), static_cast<uint32_t>(c.percent)));
    }
}

TEST(ResponseDialog, ListSelectionsWriteTheSourceAndTheParameterRow) {
    DialogRig f;
    f.settings.response[1] = Expression(1, 3, 10, 90);
    f.Open();
    // The last digit of the id is the row, so 3301 writes response[1]. The old source must be
    // cleared before the new one goes in; adding 5 to the 1 already there would give 6.
    f.Select(3301, 5);
    EXPECT_EQ(f.settings.response[1], Expression(5, 3, 10, 90));
    f.Select(3301, 0);  // "None" clears the source bits and keeps the rest
    EXPECT_EQ(f.settings.response[1], Expression(0, 3, 10, 90));
    f.Select(3401, 12);
    EXPECT_EQ(f.settings.response[1], Expression(0, 12, 10, 90));
    f.Select(3406, 4);  // an empty row gets just its parameter
    EXPECT_EQ(f.settings.response[6], 4u * 0x10000u);
    // Row 2 was never selected, so a choice in row 6 must not reach it.
    EXPECT_EQ(f.settings.response[2], 0u);
}

TEST(ResponseDialog, TheTrackbarSetsTheBendRangeWhileItMoves) {
    struct Case {
        ScrollCode code;
        int32_t position;
        int32_t range;
        std::string text;
    };
    // The first six codes take the position they bring. The last four ignore it, so the range
    // stays at the 7 it opened with. A range of 0 is shown as "None".
    const std::vector<Case> cases = {
        {ScrollCode::ThumbTrack, 0, 0, "None"},      {ScrollCode::ThumbTrack, 12, 12, "12 notes"},
        {ScrollCode::LineUp, 6, 6, "6 notes"},       {ScrollCode::LineDown, 8, 8, "8 notes"},
        {ScrollCode::PageUp, 2, 2, "2 notes"},       {ScrollCode::PageDown, 24, 24, "24 notes"},
        {ScrollCode::ThumbPosition, 3, 7, "7 notes"}, {ScrollCode::Top, 0, 7, "7 notes"},
        {ScrollCode::Bottom, 24, 7, "7 notes"},      {ScrollCode::EndScroll, 9, 7, "7 notes"},
    };
    for (const Case& c : cases) {
        DialogRig f;
        f.Open();
        OnBendRangeScroll(f.settings, f.controls, c.code, c.position);
        EXPECT_EQ(f.settings.bendRange, c.range) << static_cast<int>(c.code);
        EXPECT_EQ(f.platform.controlText[kBendRangeText], c.text) << static_cast<int>(c.code);
    }
}

TEST(ResponseDialog, OkRebuildsTheWordAndKeepsOnlyCompleteRowsWithoutGaps) {
    DialogRig f;
    f.settings.programChange = 0;  // as the menu may have left it
    f.settings.response[1] = Expression(1, 0, 0, 100);    // no parameter
    f.settings.response[2] = Expression(1, 3, 0, 100);
    f.settings.response[3] = Expression(3, 4, 40, 40);    // From equal to To
    f.settings.response[4] = Expression(0, 4, 0, 100);    // no source
    // From may be above To: only equal values make a row useless, so this falling range is kept.
    f.settings.response[5] = Expression(6, 12, 100, 0);
    f.settings.response[6] = 0;
    f.Open();
    OnBendRangeScroll(f.settings, f.controls, ScrollCode::ThumbTrack, 12);
    f.Click(kResetOnTiedNoteBox);
    EXPECT_TRUE(f.Click(kOkButton));
    // The word is 12 * 256 = 3072 plus flags of 29, so 3101. The complete rows 2 and 5 move up to
    // 1 and 2 in their old order, and the rest become 0.
    EXPECT_EQ(f.settings.response, (MidiResponse{12 * 256 + 1 + 4 + 8 + 16, Expression(1, 3, 0, 100),
                                                 Expression(6, 12, 100, 0), 0, 0, 0, 0}));
    // Opened again, the freed rows show as empty.
    f.Open();
    EXPECT_EQ(f.platform.listSelection[3302], 6);
    EXPECT_EQ(f.platform.listSelection[3303], 0);
    EXPECT_EQ(f.platform.listSelection[3403], 0);
    EXPECT_EQ(f.platform.controlText[3503], "0");
    EXPECT_EQ(f.platform.controlText[3603], "0");
    EXPECT_TRUE(f.Click(kOkButton));
    EXPECT_EQ(f.settings.response[0], 12u * 256 + 1 + 4 + 8 + 16) << "OK again changes nothing";
}

TEST(ResponseDialog, CancelPutsBackTheSettingsExactlyAsFound) {
    DialogRig f;
    f.settings.response[1] = Expression(2, 7, 10, 20);
    f.settings.response[2] = Expression(4, 1, 0, 50);
    // Note to pitch off with a stop at the new note is a pair that opening does not correct, and
    // the word is encoded again so that it agrees with the fields.
    f.settings.noteToPitch = 0;
    f.settings.stopMode = kStopAtNewNote;
    f.settings.response[0] = EncodeNoteResponse(f.settings);
    const MidiSettings before = f.settings;
    f.Open();
    f.Click(kNoteToPitchBox);
    f.Click(kResetOnNewNoteBox);
    f.Select(3301, 3);
    f.Select(3402, 0);
    f.Type(3601, "99");
    OnBendRangeScroll(f.settings, f.controls, ScrollCode::ThumbTrack, 0);
    // Without a real change here, the comparison after Cancel would pass even if Cancel did
    // nothing.
    ASSERT_NE(f.settings, before);
    EXPECT_TRUE(f.Click(kCancelButton));
    EXPECT_EQ(f.settings, before);
    // Rows start at 1, so 3300, just below the source list of row 1, belongs to no control.
    EXPECT_FALSE(f.Click(3300)) << "not a control of the dialog";
}

}  // namespace
}  // namespace morsello
