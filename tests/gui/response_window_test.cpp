// The "Configure MIDI Response Options" dialog on the offscreen platform: its controls by id as
// the settings give them, the bold groups, the lists, typing and arrows in the percent boxes, the
// trackbar, and OK and Cancel on the live MIDI settings.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "gui/window_fixture.h"
#include "app/window_messages.h"
#include "midi/midi_in.h"
#include "midi/response_window.h"

namespace morsello {
namespace {

class ResponseWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Show();
    }

    void Show() {
        response = std::make_unique<ResponseWindow>(in(), window.get());
        response->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(response.get()));
    }

    template <class Widget>
    Widget* Part(int id) { return testing::DialogControl<Widget>(*response, id); }

    void Choose(int id, int position) { testing::ChooseInList(Part<QComboBox>(id), position); }

    void Type(int id, const QString& text) { testing::TypeInto(Part<QLineEdit>(id), text); }

    // Types into a percent box and leaves it for the trackbar.
    void TypeAndLeave(int id, const QString& text) {
        Type(id, text);
        Part<QSlider>(kBendRangeTrackbar)->setFocus(Qt::TabFocusReason);
    }

    // A complete row: source, parameter, From and To.
    void FillRow(int r, int source, int param, const QString& from, const QString& to) {
        Choose(kFirstSourceList + r, source);
        Choose(kFirstParamList + r, param);
        TypeAndLeave(kFirstFromEdit + r, from);
        TypeAndLeave(kFirstToEdit + r, to);
    }

    bool Checked(int id) { return Part<QAbstractButton>(id)->isChecked(); }
    bool Enabled(int id) { return Part<QWidget>(id)->isEnabled(); }
    std::string Text(int id) {
        if (auto* label = dynamic_cast<QLabel*>(response->control(id))) return label->text().toStdString();
        return Part<QLineEdit>(id)->text().toStdString();
    }

    MidiSettings& settings() { return in().midi.settings; }

    std::unique_ptr<ResponseWindow> response;
};

TEST_F(ResponseWindowTest, ControlsShowTheDefaultNoteResponseAndEmptyRows) {
    EXPECT_EQ(response->windowTitle().toStdString(), "Configure MIDI Response Options");
    EXPECT_TRUE(Checked(kNoteToPitchBox));
    EXPECT_FALSE(Checked(kStopAtNewNoteRadio));
    EXPECT_TRUE(Checked(kStopAtNoteOffRadio));
    EXPECT_FALSE(Enabled(kStopAtNewNoteRadio));
    EXPECT_FALSE(Enabled(kStopAtNoteOffRadio));
    EXPECT_TRUE(Checked(kResetOnNewNoteBox));
    EXPECT_FALSE(Checked(kResetOnTiedNoteBox));
    EXPECT_TRUE(Enabled(kResetOnTiedNoteBox));
    EXPECT_EQ(Part<QSlider>(kBendRangeTrackbar)->value(), 7);
    EXPECT_EQ(Part<QSlider>(kBendRangeTrackbar)->maximum(), 24);
    EXPECT_EQ(Part<QSlider>(kBendRangeTrackbar)->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(Text(kBendRangeText), "7 notes");
    for (const int group : {kNoteResponseGroup, kExpressionGroup}) {
        EXPECT_TRUE(Part<QGroupBox>(group)->font().bold()) << group;
    }
    EXPECT_FALSE(Part<QCheckBox>(kNoteToPitchBox)->font().bold());
    for (int r = 1; r <= kExpressionRows; ++r) {
        auto* sources = Part<QComboBox>(kFirstSourceList + r);
        auto* params = Part<QComboBox>(kFirstParamList + r);
        ASSERT_EQ(sources->count(), 7);
        ASSERT_EQ(params->count(), 13);
        EXPECT_EQ(sources->itemText(2).toStdString(), "Veloc/Aftouch");
        EXPECT_EQ(params->itemText(12).toStdString(), "Output amp");
        EXPECT_EQ(sources->currentIndex(), 0);
        EXPECT_EQ(params->currentIndex(), 0);
        EXPECT_EQ(Text(kFirstFromEdit + r), "0");
        EXPECT_EQ(Text(kFirstToEdit + r), "0");
        EXPECT_NE(response->control(kFirstFromUpDown + r), nullptr);
        EXPECT_NE(response->control(kFirstToUpDown + r), nullptr);
    }
}

TEST_F(ResponseWindowTest, ListsTypingAndArrowsEditTheRowAtOnce) {
    Choose(kFirstSourceList + 1, 1);  // "Velocity"
    Choose(kFirstParamList + 1, 3);   // "Grain freq"
    EXPECT_EQ(settings().response[1], 0x14030000u);
    TypeAndLeave(kFirstFromEdit + 1, "250");
    EXPECT_EQ(Text(kFirstFromEdit + 1), "100");
    TypeAndLeave(kFirstToEdit + 1, "abc");
    EXPECT_EQ(Text(kFirstToEdit + 1), "0");
    EXPECT_EQ(settings().response[1], 0x14036400u);

    // The arrows write the box; the number is taken when the box is left.
    auto* to = Part<QLineEdit>(kFirstToEdit + 1);
    to->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) QTest::keyClick(to, Qt::Key_Up);
    EXPECT_EQ(Text(kFirstToEdit + 1), "3");
    EXPECT_EQ(settings().response[1] & 0x7F, 0u);
    Part<QSlider>(kBendRangeTrackbar)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(settings().response[1], 0x14036403u);
}

TEST_F(ResponseWindowTest, NoteOptionsFollowTheirRules) {
    QTest::mouseClick(Part<QCheckBox>(kNoteToPitchBox), Qt::LeftButton);
    EXPECT_EQ(settings().noteToPitch, 0);
    EXPECT_EQ(settings().stopMode, kStopAtNewNote);
    EXPECT_TRUE(Checked(kStopAtNewNoteRadio));
    EXPECT_TRUE(Enabled(kStopAtNewNoteRadio));
    QTest::mouseClick(Part<QRadioButton>(kStopAtNoteOffRadio), Qt::LeftButton);
    EXPECT_EQ(settings().stopMode, kStopAtNoteOff);
    EXPECT_FALSE(Checked(kStopAtNewNoteRadio));
    QTest::mouseClick(Part<QCheckBox>(kNoteToPitchBox), Qt::LeftButton);
    EXPECT_TRUE(Checked(kStopAtNoteOffRadio));
    EXPECT_FALSE(Enabled(kStopAtNoteOffRadio));

    QTest::mouseClick(Part<QCheckBox>(kResetOnTiedNoteBox), Qt::LeftButton);
    EXPECT_EQ(settings().resetOnTiedNote, kResetOnTiedNote);
    QTest::mouseClick(Part<QCheckBox>(kResetOnNewNoteBox), Qt::LeftButton);
    EXPECT_EQ(settings().resetOnNewNote, 0);
    EXPECT_EQ(settings().resetOnTiedNote, 0);
    EXPECT_FALSE(Checked(kResetOnTiedNoteBox));
    EXPECT_FALSE(Enabled(kResetOnTiedNoteBox));
}

TEST_F(ResponseWindowTest, TheTrackbarSetsTheBendRangeAsItMoves) {
    auto* trackbar = Part<QSlider>(kBendRangeTrackbar);
    trackbar->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(trackbar, Qt::Key_Right);
    EXPECT_EQ(settings().bendRange, 8);
    EXPECT_EQ(Text(kBendRangeText), "8 notes");
    QTest::keyClick(trackbar, Qt::Key_PageUp);
    EXPECT_EQ(settings().bendRange, 12);
    EXPECT_EQ(Text(kBendRangeText), "12 notes");
    trackbar->setSliderPosition(0);  // dragged to the left end
    EXPECT_EQ(settings().bendRange, 0);
    EXPECT_EQ(Text(kBendRangeText), "None");
    // End is the trackbar's bottom: it moves the thumb and changes nothing.
    QTest::keyClick(trackbar, Qt::Key_End);
    EXPECT_EQ(settings().bendRange, 0);
}

TEST_F(ResponseWindowTest, OkKeepsCompleteRowsMovedDownAndTheProgramChangeBit) {
    FillRow(2, 1, 3, "0", "100");
    FillRow(5, 4, 12, "10", "90");
    FillRow(3, 3, 0, "0", "50");   // no parameter
    FillRow(4, 6, 4, "40", "40");  // From equal to To
    settings().programChange = 0;  // as the menu item leaves it
    // Enter while the last box is typed in: the number counts.
    Type(kFirstToEdit + 6, "77");
    QTest::keyClick(Part<QLineEdit>(kFirstToEdit + 6), Qt::Key_Return);
    EXPECT_FALSE(response->isVisible());
    EXPECT_EQ(response->result(), QDialog::Accepted);
    const MidiResponse& table = settings().response;
    EXPECT_EQ(table[0], 1837u - 32u);
    EXPECT_EQ(table[1], 0x14030064u);
    EXPECT_EQ(table[2], 0x420C0A5Au);
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(table[i], 0u) << i;

    Show();  // opened again, the rows show the table
    EXPECT_EQ(Part<QComboBox>(kFirstSourceList + 2)->currentIndex(), 4);
    EXPECT_EQ(Text(kFirstFromEdit + 2), "10");
    EXPECT_EQ(Part<QComboBox>(kFirstSourceList + 5)->currentIndex(), 0);
}

TEST_F(ResponseWindowTest, CancelEscapeAndTheCloseBoxPutEverythingBack) {
    const MidiSettings before = settings();
    for (const int way : {0, 1, 2}) {
        if (way > 0) Show();
        FillRow(1, 2, 7, "20", "80");
        QTest::mouseClick(Part<QCheckBox>(kNoteToPitchBox), Qt::LeftButton);
        QTest::mouseClick(Part<QCheckBox>(kResetOnNewNoteBox), Qt::LeftButton);
        Part<QSlider>(kBendRangeTrackbar)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        ASSERT_NE(settings(), before);
        if (way == 0) QTest::mouseClick(Part<QPushButton>(kCancelButton), Qt::LeftButton);
        if (way == 1) QTest::keyClick(response.get(), Qt::Key_Escape);
        if (way == 2) response->close();
        EXPECT_FALSE(response->isVisible()) << way;
        EXPECT_EQ(settings(), before) << way;
    }
}

// MIDI that arrives while the dialog is open acts on what it shows; a row with a source and no
// parameter yet ends the program with its fatal error, the input closed, and nothing else breaks.
TEST_F(ResponseWindowTest, MidiWhileOpenFollowsTheDialogUpToItsFatalError) {
    auto arrive = [this](uint32_t message) {
        midiDevice.waiting.push_back(message);
        PostWindowMessage(in().platform, kMidiDataMessage);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    in().output.softStop = false;
    FillRow(1, 1, 3, "0", "100");  // velocity drives the grain rate
    arrive(0x7F3C90);
    EXPECT_TRUE(in().play.playing);
    EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 16384);
    arrive(0x003C80);
    ASSERT_FALSE(in().play.playing);

    Choose(kFirstSourceList + 2, 3);  // aftertouch, no parameter yet
    arrive(0x7F3C90);
    arrive(0x40D0);
    ASSERT_EQ(Titles().back(), "Fatal error");
    EXPECT_EQ(messages.back().text, "Error in MapMIDIresponse(): Illegal response flag.");
    EXPECT_EQ(window->endResult(), -1);
    EXPECT_FALSE(in().midi.settings.deviceOpen);
    EXPECT_EQ(midiDevice.calls.back(), "close");
}

}  // namespace
}  // namespace morsello
