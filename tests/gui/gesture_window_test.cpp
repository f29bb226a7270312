// The gesture window opened from the menu on the offscreen platform: its layout in dialog units,
// the marker under the mouse and the arrow keys, Play, the Q key, Record and Close.
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "gesture/gesture_area.h"
#include "gesture/gesture_window.h"
#include "gui/window_fixture.h"
#include "output/play_cycle.h"
#include "patches/patch_slots.h"
#include "resources/menu_resource.h"
#include "soundfile/recording.h"

namespace morsello {
namespace {

// Drives the gesture window with synthetic mouse and key events and checks both its own state and
// the instrument behind it. The window is opened through the main window's menu, a call that comes
// back only after the window closes, so each test hands its steps to WithWindow, which has them
// run while the window is up. The stored patches have distinct values, so the GrainFreq target
// alone tells which corner the marker is at: 4000 top left, 8000 top right, 12000 bottom left,
// 16000 bottom right. Checks placed after WithWindow look at what closing left behind.
class GestureWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Four stored patches, A1 to A4, each setting GrainFreq and OutputAmp apart.
        for (int slot = 1; slot <= 4; ++slot) {
            SetFromSlider(in().params, ParamId::GrainFreq, 4000 * slot, Clock(in()));
            SetFromSlider(in().params, ParamId::OutputAmp, 200 * slot, Clock(in()));
            // The patch is taken from the live parameters, so both have to be set before this
            // call. Slot 3, for example, gets GrainFreq 12000 and OutputAmp 600.
            StorePatch(in(), 0, slot);
        }
        in().banks.banks[0].name = "Strings";
        // The live values end up equal to none of the four patches, so a test can tell a restored
        // 10000 from a blend that was left in place at a corner.
        SetFromSlider(in().params, ParamId::GrainFreq, 10000, Clock(in()));
        SetFromSlider(in().params, ParamId::OutputAmp, 500, Clock(in()));
    }

    // Opens the window from the menu and runs the steps while it is open; whatever the steps
    // leave open is closed afterwards.
    void WithWindow(const std::function<void()>& steps) {
        // Queued before the menu command because that call does not return while the window is
        // open; the timer fires from the event loop running inside it.
        QTimer::singleShot(0, [this, steps] {
            gesture = window->gestureWindow();
            ASSERT_NE(gesture, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(gesture));
            steps();
            // The steps may have closed the window themselves, so it is asked for again here
            // instead of going through the stored pointer.
            if (window->gestureWindow()) window->gestureWindow()->reject();
        });
        window->runMenuCommand(kMenuGestureWindow);
        EXPECT_EQ(window->gestureWindow(), nullptr);
    }

    // Finds a control of the open window by its id. The cast gives null for a control of another
    // class too, so a wrong Widget fails the same way as an unknown id.
    template <class Widget>
    Widget* Part(int id) {
        auto* widget = dynamic_cast<Widget*>(gesture->control(id));
        // EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_NE(widget, nullptr) << "no control " << id;
        return widget;
    }

    // A point of the dialog's client area, as a point of the area widget.
    QPoint AreaPoint(int32_t x, int32_t y) const {
        // The state keeps the area's edges in dialog coordinates while QTest wants the widget's
        // own, so (left + 100, top + 60) becomes (100, 60).
        return {x - gesture->state().area.left, y - gesture->state().area.top};
    }

    // In the dialog's coordinates, like the area's edges, and as an array so that one comparison
    // covers both.
    std::array<int32_t, 2> Marker() const { return {gesture->state().px, gesture->state().py}; }

    // Borrowed from the main window and set by WithWindow; valid for use inside the steps only.
    GestureWindow* gesture = nullptr;
};

TEST_F(GestureWindowTest, TheDialogAndItsAreaAreLaidOutInTheMainWindowsDialogUnits) {
    WithWindow([this] {
        // Measured on the main window's panel, not on the dialog, so a dialog laid out by a
        // different font would fail the size checks below.
        const DialogUnits du = DialogUnitsOf(*window->centralWidget());
        EXPECT_EQ(gesture->windowTitle().toStdString(), "Patch gesture");
        EXPECT_TRUE(gesture->isModal());
        EXPECT_EQ(gesture->size(), QSize(du.x(276), du.y(277)));
        const GestureGeometry& g = gesture->state().area;
        EXPECT_EQ((std::array{g.left, g.top, g.right, g.bottom}), (std::array{du.x(7), du.y(28), du.x(269), du.y(249)}));
        EXPECT_EQ(gesture->area()->geometry(), QRect(g.left, g.top, g.right - g.left, g.bottom - g.top));
        EXPECT_EQ(Marker(), (std::array{g.left + 7, g.top + 7}));
        for (int k = 0; k < kCornerCount; ++k) {
            auto* list = Part<QComboBox>(CornerList(k));
            ASSERT_EQ(list->count(), 5);
            // Corner k starts on slot k + 1, so corner 0 reads "A1 (Strings)", with the bank name
            // given in SetUp.
            EXPECT_EQ(list->currentText().toStdString(), "A" + std::to_string(k + 1) + " (Strings)");
        }
        EXPECT_TRUE(Part<QPushButton>(kGesturePlayControl)->isCheckable());
        EXPECT_TRUE(Part<QPushButton>(kGestureRecordControl)->isCheckable());
        EXPECT_TRUE(Part<QPushButton>(kGestureClose)->isDefault());
        EXPECT_TRUE(gesture->area()->hasFocus());
    });
}

TEST_F(GestureWindowTest, APressInsideDragsTheMarkerUntilTheRelease) {
    WithWindow([this] {
        GestureArea* area = gesture->area();
        const GestureGeometry g = gesture->state().area;
        QTest::mousePress(area, Qt::LeftButton, {}, AreaPoint(g.left + 100, g.top + 60));
        // The marker's position is the mouse point less 7 in each direction: 100 becomes 93 and 60
        // becomes 53.
        EXPECT_EQ(Marker(), (std::array{g.left + 93, g.top + 53}));
        EXPECT_TRUE(gesture->state().dragging);
        QTest::mouseMove(area, AreaPoint(g.left + 120, g.top + 80));
        EXPECT_EQ(Marker(), (std::array{g.left + 113, g.top + 73}));
        // Released far beyond the far corner: the marker stops at its extreme.
        QTest::mouseRelease(area, Qt::LeftButton, {}, AreaPoint(g.right + 50, g.bottom + 50));
        EXPECT_EQ(Marker(), (std::array{g.x1, g.y1}));
        EXPECT_FALSE(gesture->state().dragging);
        QTest::mouseMove(area, AreaPoint(g.left + 50, g.top + 50));  // no button: nothing
        EXPECT_EQ(Marker(), (std::array{g.x1, g.y1}));
        // A press on the frame's top-left edge does not start a drag.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(0, 40));
        EXPECT_EQ(Marker(), (std::array{g.x1, g.y1}));
    });
}

TEST_F(GestureWindowTest, ArrowKeysMoveTheMarkerByOnePixelAndWithShiftByTen) {
    WithWindow([this] {
        GestureArea* area = gesture->area();
        const GestureGeometry g = gesture->state().area;
        QTest::keyClick(area, Qt::Key_Right);
        QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(Marker(), (std::array{g.left + 8, g.top + 17}));
        // Ten to the left of left + 8 would leave the area, so the marker stops at its extreme,
        // while the single step up still takes 17 to 16.
        QTest::keyClick(area, Qt::Key_Left, Qt::ShiftModifier);  // held at the left extreme
        QTest::keyClick(area, Qt::Key_Up);
        EXPECT_EQ(Marker(), (std::array{g.x0, g.top + 16}));
        EXPECT_TRUE(gesture->state().moved);
    });
}

TEST_F(GestureWindowTest, PlayBlendsTheDragAndTheQKeyReleasesThisWindowsPlay) {
    WithWindow([this] {
        const GestureGeometry g = gesture->state().area;
        auto* play = Part<QPushButton>(kGesturePlayControl);
        QTest::mouseClick(gesture->area(), Qt::LeftButton, {}, AreaPoint(g.left + 1, g.top + 1));
        QTest::mouseClick(play, Qt::LeftButton);
        EXPECT_EQ(play->text().toStdString(), "&Stop");
        EXPECT_TRUE(play->isChecked());
        EXPECT_TRUE(in().play.gesturePlayback);
        // No buffer has to be played first: starting Play already applies the blend at the
        // marker's place.
        EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 4000);  // the top-left patch
        // The main window's Play is left alone.
        EXPECT_EQ(Control<QAbstractButton>(kPlayControl)->text().toStdString(), "&Play");

        // A press exactly on the right edge still counts, unlike one on the left edge, and takes
        // the marker to the top right corner.
        QTest::mousePress(gesture->area(), Qt::LeftButton, {}, AreaPoint(g.right, g.top + 1));
        QTest::mouseRelease(gesture->area(), Qt::LeftButton, {}, AreaPoint(g.right, g.top + 1));
        // One buffer is played between the move and the check, so that the running play can take
        // up the marker's new place.
        PlayBuffers(1);
        EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 8000);  // top right

        // The key goes to the main window, yet the play it ends was started here, so this window's
        // button has to fall back to its unchecked "&Play".
        QTest::keyPress(window.get(), Qt::Key_Q);
        PlayBuffers(1);
        QTest::keyRelease(window.get(), Qt::Key_Q);
        EXPECT_FALSE(in().play.playing);
        EXPECT_EQ(play->text().toStdString(), "&Play");
        EXPECT_FALSE(play->isChecked());
    });
}

// Without Qt's 100 ms pressed look, whose timer would wait behind the next render.
TEST_F(GestureWindowTest, MnemonicsClickAtOnce) {
    WithWindow([this] {
        QTest::keyClick(gesture, Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(in().play.playing && in().play.gesturePlayback);
        // The same button as before: once playing, its label is "&Stop", which moves its mnemonic
        // from P to S.
        QTest::keyClick(gesture, Qt::Key_S, Qt::AltModifier);
        // No buffer is played after the key, so the test looks for the stop being under way, not
        // for the play being over.
        EXPECT_TRUE(in().play.stopping);
        EXPECT_FALSE(Part<QPushButton>(kGesturePlayControl)->isChecked());
        QTest::keyClick(gesture, Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(gesture->isVisible());
    });
}

TEST_F(GestureWindowTest, RecordShowsOnBothSwitchesAndEscapeEndsItAndGoesBack) {
    WithWindow([this] {
        auto* record = Part<QPushButton>(kGestureRecordControl);
        QTest::mouseClick(record, Qt::LeftButton);
        EXPECT_TRUE(in().recording.recording);
        EXPECT_TRUE(record->isChecked());
        EXPECT_TRUE(Control<QAbstractButton>(kRecordControl)->isChecked());
        // The marker is placed before Play starts, so the first blend is already the bottom right
        // patch, 16000.
        QTest::mouseClick(gesture->area(), Qt::LeftButton, {}, AreaPoint(gesture->state().area.right, gesture->state().area.bottom));
        QTest::mouseClick(Part<QPushButton>(kGesturePlayControl), Qt::LeftButton);
        EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 16000);
        QTest::keyClick(gesture, Qt::Key_Escape);
        EXPECT_FALSE(gesture->isVisible());
    });
    EXPECT_FALSE(in().recording.recording);
    EXPECT_FALSE(Control<QAbstractButton>(kRecordControl)->isChecked());
    EXPECT_TRUE(in().play.stopping);
    // Escape drops the blend and brings back the value that was live before the window opened.
    EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 10000);
    // The slider works on its own scale, so the parameter value goes through ValueFromPosition
    // before the two are compared.
    EXPECT_EQ(Slider(SliderControlId(ParamId::GrainFreq))->position(),
              ValueFromPosition(ParamId::GrainFreq, 10000));
}

TEST_F(GestureWindowTest, CloseWithShiftKeepsTheBlendOnTheSliders) {
    WithWindow([this] {
        const GestureGeometry g = gesture->state().area;
        QTest::mouseClick(gesture->area(), Qt::LeftButton, {}, AreaPoint(g.left + 9, g.bottom));
        QTest::mouseClick(Part<QPushButton>(kGesturePlayControl), Qt::LeftButton);
        EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 12000);  // bottom left
        QTest::mouseClick(Part<QPushButton>(kGestureClose), Qt::LeftButton, Qt::ShiftModifier);
        // Sent to the main window, because the click has just closed the gesture window.
        QTest::keyRelease(window.get(), Qt::Key_Shift);
    });
    // Both parameters keep the values of patch A3, 4000 * 3 and 200 * 3, where Escape would have
    // put back 10000.
    EXPECT_EQ(Target(in().params, ParamId::GrainFreq), 12000);
    EXPECT_EQ(Target(in().params, ParamId::OutputAmp), 600);
    EXPECT_EQ(Slider(SliderControlId(ParamId::GrainFreq))->position(),
              ValueFromPosition(ParamId::GrainFreq, 12000));
}

}  // namespace
}  // namespace morsello
