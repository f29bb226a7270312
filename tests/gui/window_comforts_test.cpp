// The window's comforts: a dropped sound file, the wheel and the keyboard on a slider, tooltips,
// and the Record switch and status texts of a running recording.
#include "window_fixture.h"

#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>

#include "params/slider_table.h"
#include "resources/strings.h"

namespace morsello {
namespace {

using testing::WindowTest;

// Exercises the shortcuts around the sliders and the Record switch by sending synthetic Qt events
// to a window that WindowTest opens afresh for each test. An action is judged by what it leaves
// behind: the slider's position, the parameter target read through TargetOf, or the text in the
// message pane. Positions grow downwards while values grow upwards, so a wheel turn up lowers the
// position and raises the value. Slider ids start at 1500, and subtracting that gives the ParamId
// and the SliderTable row.
int32_t TargetOf(Instrument& instrument, int id) { return Target(instrument.params, static_cast<ParamId>(id - 1500)); }

// Drags a file onto the window and drops it; returns whether the window took the drag.
bool Drop(QWidget* window, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // A refused drag gets no drop, as on a desktop. True says only that the drag was taken: the
    // window may still turn the file down, as it does while playing.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return true;
}

// Turns the wheel by notches (positive: away from the user, up) over a slider.
void Wheel(SliderWidget* slider, int notches, Qt::KeyboardModifiers keys = {}) {
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    // Qt counts 120 per standard notch, so -3 notches arrive as an angle delta of -360; the pixel
    // delta stays empty.
    QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &event);
}

TEST_F(WindowTest, ADroppedWavFileLoadsAndIsRefusedWhilePlaying) {
    std::vector<int16_t> samples(3000, 500);
    const std::string path = dir.Write("drop.wav", testing::PcmWav(samples));
    in().output.softStop = false;  // the second click stops at once
    auto* play = Control<QAbstractButton>(1031);
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    ASSERT_TRUE(Drop(window.get(), path));
    EXPECT_EQ(Pane(kMessagePane), "Stop playing to load a soundfile");
    EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");

    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_FALSE(in().play.playing);
    ASSERT_TRUE(Drop(window.get(), path));
    EXPECT_EQ(in().soundPath, path);
    EXPECT_EQ(in().engine.source.frames, 3000);
    EXPECT_EQ(window->windowTitle().toStdString(), "drop.wav - Nibbet chops it");
    // Neither a file dialog nor a message box came up, in the refusal or in the load.
    EXPECT_TRUE(choices.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ADragWithoutAFileIsNotTaken) {
    QMimeData data;
    data.setText(QStringLiteral("not a file"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WindowTest, AWheelNotchMovesASliderBy128thOfItsSpanOrWithCtrlByOne) {
    struct Case {
        int id;
        int notches;
        Qt::KeyboardModifiers keys;
        int32_t moved;  // positions, down positive
    };
    // Spans: pitch 32768 (256 a notch), attack 256 (2), loop start 4096 (32), "rnd" 256 (2).
    const Case cases[] = {
        {1513, 1, {}, -256},  {1513, -2, {}, 512},  {1513, 1, Qt::ControlModifier, -1},
        {1519, -1, {}, 2},    {1500, 1, {}, -32},   {1519, -3, Qt::ControlModifier, 3},
    };
    for (const Case& c : cases) {
        SliderWidget* slider = Slider(c.id);
        // The window stays open between cases, so a slider starts where its last case left it:
        // pitch goes from -6144 to -6400, then -5888, then -5889.
        const int32_t before = slider->position();
        Wheel(slider, c.notches, c.keys);
        const int32_t after = before + c.moved;
        EXPECT_EQ(slider->position(), after) << c.id << " " << c.notches;
        EXPECT_EQ(TargetOf(in(), c.id), ValueFromPosition(static_cast<ParamId>(c.id - 1500), after)) << c.id;
        EXPECT_EQ(Pane(kMessagePane), LoadString(c.id)) << c.id;
    }
}

TEST_F(WindowTest, TheWheelStopsAtTheEndsAndShiftResets) {
    SliderWidget* start = Slider(1500);
    Wheel(start, -3);  // at its default, the lowest point: stays there, value 0
    // The thumb stops at max - 1, which is 4095, while value 0 belongs to position 4096, one step
    // beyond its reach.
    EXPECT_EQ(start->position(), start->maximum());
    EXPECT_EQ(TargetOf(in(), 1500), 0);
    // 200 notches of 32 make 6400 positions, more than the whole span of 4096.
    Wheel(start, 200);  // far past the top: the row's max
    EXPECT_EQ(start->position(), 0);
    EXPECT_EQ(TargetOf(in(), 1500), 4096);
    SliderWidget* pitch = Slider(1513);
    Wheel(pitch, 10);
    ASSERT_NE(pitch->position(), SliderTable[13].defaultPos);
    // The handler sees Shift as the platform reports it: through the window's key events.
    QTest::keyPress(window->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    Wheel(pitch, 1, Qt::ShiftModifier);
    // The offscreen platform learns of keys only from events, so a Shift left down would turn
    // later slider moves into resets.
    QTest::keyRelease(window->windowHandle(), Qt::Key_Shift);
    EXPECT_EQ(pitch->position(), SliderTable[13].defaultPos);
    EXPECT_EQ(TargetOf(in(), 1513), ValueFromPosition(ParamId::GrainPitch, SliderTable[13].defaultPos));
}

TEST_F(WindowTest, AClickedSliderTakesTheFocusAndTheArrowKeysStepIt) {
    SliderWidget* pitch = Slider(1513);
    Click(pitch, QStyle::SC_ScrollBarSubLine);
    EXPECT_TRUE(pitch->hasFocus());
    const int32_t before = pitch->position();
    // The click has already put this slider's help there; with the pane emptied, the check below
    // shows that the key brings it back.
    SetStatusText(in().platform, kMessagePane, "");
    QTest::keyClick(pitch, Qt::Key_Down);
    EXPECT_EQ(pitch->position(), before + 1);
    EXPECT_EQ(TargetOf(in(), 1513), ValueFromPosition(ParamId::GrainPitch, before + 1));
    EXPECT_EQ(Pane(kMessagePane), LoadString(1513));  // the key's release ends the step
    QTest::keyClick(pitch, Qt::Key_PageUp);
    // A page is 5 positions by key, far less than the 256 of a wheel notch on this slider.
    EXPECT_EQ(pitch->position(), before + 1 - 5);

    // The next slider clicked takes it over.
    Click(Slider(1519), QStyle::SC_ScrollBarAddLine);
    EXPECT_TRUE(Slider(1519)->hasFocus());
    EXPECT_FALSE(pitch->hasFocus());
}

TEST_F(WindowTest, EverySliderAndSwitchShowsItsHelpAsTooltip) {
    for (int id = 1500; id <= 1527; ++id) {
        // Two empty strings would compare equal, so an absent text is caught here first.
        EXPECT_FALSE(Slider(id)->toolTip().isEmpty()) << id;
        EXPECT_EQ(Slider(id)->toolTip().toStdString(), LoadString(id)) << id;
    }
    EXPECT_EQ(Control(1031)->toolTip().toStdString(), "Start or stop the grains (Q stops at once)");
    EXPECT_EQ(Control(1032)->toolTip().toStdString(), "Record the output to a WAV file in the sound directory");
}

// Whether most of the button's face is red.
bool LooksRed(QWidget* button) {
    const QImage face = button->grab().toImage();
    int red = 0;
    int total = 0;
    // Only the middle half of the height and three quarters of the width count, which keeps the
    // button's edges out of the tally.
    for (int y = face.height() / 4; y < face.height() * 3 / 4; ++y) {
        for (int x = face.width() / 8; x < face.width() * 7 / 8; ++x) {
            const QColor c = face.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            ++total;
        }
    }
    // More than half, strictly; an empty picture gives 0 > 0 and so false.
    return red * 2 > total;
}

TEST_F(WindowTest, ARecordingShowsOnTheSwitchAndInTheStatusBar) {
    auto* record = Control<QAbstractButton>(kRecordControl);
    EXPECT_FALSE(LooksRed(record));
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(in().recording.recording);
    const std::string path = (dir.path / "nibbet.wav").string();
    EXPECT_EQ(Pane(kMessagePane), "Recording to " + path);
    EXPECT_TRUE(LooksRed(record));

    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    PlayBuffers(6);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_FALSE(in().recording.recording);
    // Taken from the recorder because more than the six buffers played here may have been written.
    const uint32_t written = in().recording.buffersWritten;
    ASSERT_GE(written, 6u);
    char seconds[16];
    // 4096 frames a buffer at 22050 a second: six buffers make 24576 / 22050, shown as 1.1 s.
    std::snprintf(seconds, sizeof seconds, "%.1f s", written * 4096.0 / 22050.0);
    EXPECT_EQ(Pane(kMessagePane), path + ": " + seconds);
    EXPECT_FALSE(LooksRed(record));
}

}  // namespace
}  // namespace morsello
