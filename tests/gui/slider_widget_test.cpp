// The window's sliders driven with the mouse: geometry, scroll codes at the ends, the Shift
// reset, the help text at the end of a gesture, and the readouts they show.
#include "window_fixture.h"

#include "params/readouts.h"
#include "resources/strings.h"

namespace morsello {
namespace {

using testing::WindowTest;

int32_t TargetOf(Instrument& instrument, int id) { return Target(instrument.params, static_cast<ParamId>(id - 1500)); }

TEST_F(WindowTest, EverySliderHasTheTablesGeometry) {
    for (int i = 0; i < kParamCount; ++i) {
        const SliderSpec& row = SliderTable[i];
        SliderWidget* slider = Slider(1500 + i);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->geometry().minimum, row.min) << 1500 + i;
        EXPECT_EQ(slider->geometry().maximum, row.max + 3);
        EXPECT_EQ(slider->geometry().page, 5);
        EXPECT_EQ(slider->pageStep(), 5);
        // The thumb reaches min .. max - 1 only; a default outside that span is drawn at its end.
        EXPECT_EQ(slider->minimum(), row.min);
        EXPECT_EQ(slider->maximum(), row.max - 1);
        EXPECT_EQ(slider->position(), std::clamp(row.defaultPos, row.min, row.max - 1));
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
    }
}

TEST_F(WindowTest, ArrowsAndPageStepsClampAtTheEnds) {
    struct Case {
        int id;
        std::optional<int32_t> from;  // dragged there first
        QAbstractSlider::SliderAction step;
        int steps;
        int32_t value;     // the parameter's target afterwards
        int32_t position;  // where the thumb is drawn
    };
    using enum QAbstractSlider::SliderAction;
    const Case cases[] = {
        {1502, std::nullopt, SliderSingleStepSub, 1, 4096, 1},  // line up at the top: min, value max
        {1500, std::nullopt, SliderSingleStepAdd, 1, 0, 4095},  // line down at the lowest point: max, value min
        {1500, std::nullopt, SliderSingleStepAdd, 3, 0, 4095},  // and again: the thumb stays, so does the value
        {1501, 254, SliderPageStepAdd, 1, -3, 255},             // page down past the bottom: min - 3
        {1527, 4094, SliderPageStepAdd, 1, -2, 4095},           // the change time reaches 0 to -2 that way
        {1513, std::nullopt, SliderPageStepSub, 1, 6149, -6149},
        {1519, std::nullopt, SliderSingleStepAdd, 2, 126, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Open(WindowLayout::Large);
        SliderWidget* slider = Slider(c.id);
        if (c.from) DragTo(slider, *c.from);
        for (int i = 0; i < c.steps; ++i) slider->triggerAction(c.step);
        EXPECT_EQ(TargetOf(in(), c.id), c.value);
        EXPECT_EQ(slider->position(), c.position);
    }
}

TEST_F(WindowTest, MouseClicksOnArrowsAndTroughStep) {
    SliderWidget* slider = Slider(1513);  // 6144 drawn in the middle
    Click(slider, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(TargetOf(in(), 1513), 6143);
    Click(slider, QStyle::SC_ScrollBarSubLine);
    Click(slider, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(TargetOf(in(), 1513), 6145);
    Click(slider, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(TargetOf(in(), 1513), 6150);
    Click(slider, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(TargetOf(in(), 1513), 6145);
    EXPECT_EQ(slider->position(), -6145);
}

TEST_F(WindowTest, DraggingCoversMinToMaxMinusOne) {
    SliderWidget* slider = Slider(1507);
    DragTo(slider, 25);
    EXPECT_EQ(TargetOf(in(), 1507), 16384);
    DragTo(slider, 20000);  // past the end: the thumb stops at max - 1
    EXPECT_EQ(slider->position(), 16383);
    EXPECT_EQ(TargetOf(in(), 1507), 26);
    DragTo(slider, 25 + 16384 - 901);
    EXPECT_EQ(Pane(kValuePane), "2.000 per sec (119.99 bpm)");
}

TEST_F(WindowTest, ADragWithTheMouseEndsWithTheHelpText) {
    SetStatusText(in().platform, kMessagePane, "");  // what start-up left there
    SliderWidget* slider = Slider(1523);
    const QPoint thumb = PointOf(slider, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(slider, thumb + QPoint(0, 40));
    EXPECT_TRUE(Pane(kMessagePane).empty());
    const int32_t moved = slider->position();
    EXPECT_GT(moved, 563);
    EXPECT_EQ(TargetOf(in(), 1523), 1024 - moved);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(0, 40));
    EXPECT_EQ(Pane(kMessagePane), "Sets output amplitude");
    EXPECT_EQ(slider->position(), moved);
}

TEST_F(WindowTest, EveryGestureEndShowsThatSlidersHelp) {
    for (int id = 1500; id <= 1527; ++id) {
        Click(Slider(id), QStyle::SC_ScrollBarSubLine);
        EXPECT_EQ(Pane(kMessagePane), std::string(LoadString(id))) << id;
        EXPECT_FALSE(Pane(kMessagePane).empty());
    }
}

TEST_F(WindowTest, ShiftPutsAnySliderOnItsDefault) {
    struct Case {
        int id;
        QStyle::SubControl part;
        int32_t value;
    };
    const Case cases[] = {
        {1500, QStyle::SC_ScrollBarSubLine, 0},    {1500, QStyle::SC_ScrollBarAddPage, 0},
        {1502, QStyle::SC_ScrollBarAddLine, 4097}, {1513, QStyle::SC_ScrollBarSubPage, 6144},
        {1523, QStyle::SC_ScrollBarAddLine, 461},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SliderWidget* slider = Slider(c.id);
        DragTo(slider, slider->position() == slider->minimum() ? slider->minimum() + 50 : slider->minimum());
        ASSERT_NE(TargetOf(in(), c.id), c.value);
        Click(slider, c.part, Qt::ShiftModifier);
        EXPECT_EQ(TargetOf(in(), c.id), c.value);
    }

    // So does a drag with Shift held.
    SliderWidget* rate = Slider(1504);
    QTest::keyPress(rate, Qt::Key_Shift, Qt::ShiftModifier);
    DragTo(rate, -100);
    EXPECT_EQ(TargetOf(in(), 1504), 4086);
    EXPECT_EQ(rate->position(), -4086);
    QTest::keyRelease(rate, Qt::Key_Shift);
    DragTo(rate, -100);
    EXPECT_EQ(TargetOf(in(), 1504), 100);

    // The change time takes its default at once, and the text beside it says so.
    SliderWidget* changeTime = Slider(1527);
    Click(changeTime, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(ChangeTime(in().params), 69);
    Click(changeTime, QStyle::SC_ScrollBarSubPage, Qt::ShiftModifier);
    EXPECT_EQ(ChangeTime(in().params), 64);
    EXPECT_EQ(Control<QLabel>(kChangeTimeControl)->text().toStdString(), ChangeTimeText(64));
    EXPECT_NE(ChangeTimeText(64).find("parm chng time: 1.00 s"), std::string::npos);
}

TEST_F(WindowTest, TopBottomAndThumbPositionChangeNothing) {
    SliderWidget* slider = Slider(1510);
    for (const auto action : {QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum}) {
        slider->triggerAction(action);
        EXPECT_EQ(slider->position(), 3785);
        EXPECT_EQ(TargetOf(in(), 1510), 324);
    }
    EXPECT_TRUE(Pane(kValuePane).empty());
}

TEST_F(WindowTest, TheDefaultsReadOutAsTheTableSays) {
    struct Case {
        int id;
        std::string value;
        std::optional<std::string> figure;  // nothing: pane 3 keeps what the slider before left
    };
    const Case cases[] = {
        {1500, "Start: 0.000 s; Len: 0.372 s", "Length/rate: 0.372 sec"},
        {1502, "Start: 0.000 s; Len: 0.372 s", "Length/rate: 0.372 sec"},
        {1504, "1:1.0000", std::nullopt},
        {1505, "1:1.0000", std::nullopt},
        {1507, "20.001 per sec", "Density: 2.002"},
        {1510, "0.1001 secs", "Density: 2.002"},
        {1513, "+0.000 semitones", std::nullopt},
        {1516, "+0.000 semitones", std::nullopt},
        {1519, "50.00 %", "A/D adj. amp: 90.039 %"},
        {1521, "50.00 %", "A/D adj. amp: 90.039 %"},
        {1523, "90.04 %", "A/D adj. amp: 90.039 %"},
        {1527, "", std::nullopt},
        {1501, "0.00 %", std::nullopt},
        {1526, "0.00 %", std::nullopt},
    };
    for (const Case& c : cases) {
        // A Shift-click moves the slider to its default, and the readout shows it.
        Click(Slider(c.id), QStyle::SC_ScrollBarSubLine, Qt::ShiftModifier);
        EXPECT_EQ(Pane(kValuePane), c.value) << c.id;
        if (c.figure) {
            EXPECT_EQ(Pane(kFigurePane), *c.figure) << c.id;
        }
    }
}

TEST_F(WindowTest, ReadoutEdgeCasesThroughTheSliders) {
    struct Case {
        int id;
        int32_t value;
        std::string text;  // empty: a step on the way, not looked at
        int pane;
    };
    const Case cases[] = {
        {1504, 0, "1:0.0000", kValuePane},
        {1502, 4096, "Loop locked", kFigurePane},  // with the rate still at 0
        {1507, 300, "1 per 1.559 sec (38.49 bpm)", kValuePane},
        {1507, 16384, "2005.035 per sec", kValuePane},
        {1510, 4096, "16.0000 secs", kValuePane},
        {1513, 12288, "+24.000 semitones", kValuePane},
        {1513, 1000, "0.146 rate", kValuePane},
        {1513, -6144, "+0.000 semitones, reverse", kValuePane},
        {1519, 256, "", kFigurePane},
        {1521, 256, "A/D adj. amp: 22.510 %", kFigurePane},
        {1519, 200, "", kFigurePane},
        {1521, 200, "A/D adj. amp: 52.054 %", kFigurePane},
        {1519, 256, "", kFigurePane},
        {1521, 1, "", kFigurePane},
    };
    for (const Case& c : cases) {
        const SliderSpec& row = SliderTable[c.id - 1500];
        DragTo(Slider(c.id), row.min + row.max - c.value);
        ASSERT_EQ(TargetOf(in(), c.id), c.value);
        if (!c.text.empty()) {
            EXPECT_EQ(Pane(c.pane), c.text) << c.id << " = " << c.value;
        }
    }
    // Attack all of the grain, decay none: no overlap, no adjustment.
    Click(Slider(1521), QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Pane(kFigurePane), "A/D adj. amp: 90.039 %");
    // A percent slider leaves pane 3 as it was.
    DragTo(Slider(1508), 256 - 128);
    EXPECT_EQ(Pane(kValuePane), "50.00 %");
    EXPECT_EQ(Pane(kFigurePane), "A/D adj. amp: 90.039 %");
}

}  // namespace
}  // namespace morsello
