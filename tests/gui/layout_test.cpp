// Both layouts of the real window: every control by its id, the slider heights, nothing clipped
// or overlapping, the window within the screen its layout is chosen for, and the status bar's parts.
#include "window_fixture.h"

#include "params/readouts.h"
#include "params/slider_table.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace morsello {
namespace {

using testing::WindowTest;

std::vector<int> IdsOf(WindowLayout layout) {
    std::vector<int> ids = {1031, 1032, 1037, 1092, 1093, 1094, 1095, 1096, 1097, 1104, 1105, 1106, 1107, 1109};
    for (int id = 1400; id <= 1400 + SlotButtonCount(layout); ++id) ids.push_back(id);
    for (int id = 1500; id <= 1527; ++id) ids.push_back(id);
    for (int id = 1600; id <= 1607; ++id) ids.push_back(id);
    return ids;
}

// Room a widget needs to show its text whole.
int TextRoom(const QWidget* widget) {
    if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) return radio->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->fontMetrics().horizontalAdvance(button->text().remove('&')) + 8;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->fontMetrics().horizontalAdvance(label->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->fontMetrics().horizontalAdvance(group->title());
    return 0;
}

class LayoutTest : public WindowTest, public ::testing::WithParamInterface<WindowLayout> {
protected:
    void SetUp() override { Open(GetParam()); }
};

TEST_P(LayoutTest, EveryControlIsThereByItsId) {
    const std::vector<int> ids = IdsOf(GetParam());
    for (const int id : ids) EXPECT_NE(window->control(id), nullptr) << id;
    for (int id = 1400 + SlotButtonCount(GetParam()) + 1; id <= 1420; ++id) EXPECT_EQ(window->control(id), nullptr) << id;
    EXPECT_EQ(window->windowTitle().toStdString(), "Morsello");
    EXPECT_EQ(Control<QGroupBox>(1092)->title().toStdString(), "Soundfile playback");
    EXPECT_EQ(Control<QGroupBox>(1097)->title().toStdString(), "Patch banks");
    EXPECT_TRUE(Control<QGroupBox>(1093)->font().bold());
    EXPECT_EQ(Control<QPushButton>(1031)->text().toStdString(), "&Play");
    EXPECT_TRUE(Control<QPushButton>(1032)->isCheckable());
    EXPECT_EQ(Control<QRadioButton>(1400)->text().toStdString(), "Defa&ult Patch");
    EXPECT_TRUE(Control<QRadioButton>(1400)->isChecked());
    EXPECT_EQ(Control<QRadioButton>(1607)->text().toStdString(), "&H");
    EXPECT_TRUE(Control<QRadioButton>(1600)->isChecked());
    EXPECT_EQ(Control<QPushButton>(1107)->text().toStdString(), "Clear Pa&tch");
    EXPECT_EQ(Control<QLineEdit>(1104)->maxLength(), 63);
    EXPECT_EQ(window->status().property("controlId").toInt(), 4242);
}

TEST_P(LayoutTest, SliderHeightsFollowTheLayout) {
    const SliderHeights heights = SliderHeightsOf(GetParam());
    const DialogUnits du = DialogUnitsOf(*window->centralWidget());
    const auto height = [&](int id) { return Slider(id)->height(); };
    for (const int id : {1500, 1502, 1504, 1507, 1510, 1513, 1516, 1519, 1521, 1523, 1525, 1527})
        EXPECT_NEAR(height(id), du.y(heights.tall), 1) << id;
    for (const int id : {1501, 1503, 1505, 1508, 1511, 1514, 1517, 1520, 1522}) EXPECT_NEAR(height(id), du.y(heights.lower), 1) << id;
    for (const int id : {1506, 1509, 1512, 1515, 1518, 1524, 1526}) EXPECT_NEAR(height(id), du.y(heights.upper), 1) << id;
}

TEST_P(LayoutTest, NothingIsClippedAndNothingOverlaps) {
    // A long change time shows whole as well.
    Click(Slider(1527), QStyle::SC_ScrollBarSubPage);
    std::vector<QWidget*> widgets;
    QWidget* panel = window->centralWidget();
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widgets.push_back(child);
        EXPECT_TRUE(panel->rect().contains(child->geometry())) << child->metaObject()->className();
        EXPECT_GE(child->width(), TextRoom(child)) << child->metaObject()->className() << " "
                                                   << child->property("controlId").toInt();
        // A radio button lower than its indicator or its text has them cut off at the bottom.
        if (const auto* radio = qobject_cast<const QRadioButton*>(child)) {
            const int indicator = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio);
            EXPECT_GE(radio->height(), std::max(indicator, radio->fontMetrics().height()))
                << radio->property("controlId").toInt();
        }
    }
    // The bank panel's lowest control stays inside its frame, however tall the radio rows are.
    EXPECT_TRUE(Control(1097)->geometry().contains(Control(1107)->geometry()));
    for (std::size_t a = 0; a < widgets.size(); ++a) {
        for (std::size_t b = a + 1; b < widgets.size(); ++b) {
            const bool groupBox = qobject_cast<QGroupBox*>(widgets[a]) || qobject_cast<QGroupBox*>(widgets[b]);
            if (groupBox) continue;  // a group box frames controls
            EXPECT_FALSE(widgets[a]->geometry().intersects(widgets[b]->geometry()))
                << widgets[a]->metaObject()->className() << " " << widgets[a]->property("controlId").toInt() << " / "
                << widgets[b]->metaObject()->className() << " " << widgets[b]->property("controlId").toInt();
        }
    }
}

// The smallest screen each layout is chosen for: the compact one is taken at 700 pixels across.
QSize ScreenFor(WindowLayout layout) { return layout == WindowLayout::Large ? QSize(1280, 800) : QSize(700, 560); }

// What a window manager adds around the window: borders on each side and a title bar.
constexpr int kFrameAcross = 2 * 4;
constexpr int kFrameDown = 2 * 4 + 24;

TEST_P(LayoutTest, TheWindowFitsItsScreenWithEveryControlInside) {
    const QSize screen = ScreenFor(GetParam());
    for (const QSize size : {window->size(), window->sizeHint()}) {
        EXPECT_LE(size.width() + kFrameAcross, screen.width()) << size.width();
        EXPECT_LE(size.height() + kFrameDown, screen.height()) << size.height();
    }
    const QRect inside = window->rect();
    QWidget* panel = window->centralWidget();
    EXPECT_TRUE(inside.contains(QRect(panel->mapTo(window.get(), QPoint(0, 0)), panel->size())));
    EXPECT_TRUE(inside.contains(window->status().geometry()));
    for (const QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect placed(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(placed)) << control->metaObject()->className() << " "
                                             << control->property("controlId").toInt();
        EXPECT_TRUE(control->isVisible()) << control->property("controlId").toInt();
    }
}

TEST_P(LayoutTest, StatusBarPartsEndWhereTheEdgesSay) {
    StatusBar& status = window->status();
    for (const int width : {800, 640, 639, 600}) {
        status.resize(width, status.height());
        const std::array<int, kStatusPartCount> edges = StatusPartEdges(width, DialogUnitsOf(status).baseX / 4.0);
        for (int part = 0; part < kStatusPartCount; ++part) {
            const int right = edges[part] == kStatusRightEnd ? width : edges[part];
            EXPECT_EQ(status.partRect(part).right() + 1, right) << width << " part " << part;
        }
    }
    status.setText(kMessagePane, std::string(300, 'x'));
    EXPECT_EQ(status.text(kMessagePane), std::string(300, 'x'));
}

// The last part is a narrow spacer until the render load goes into it: then it grows to show the
// load whole, and the readout parts keep their widths.
TEST_P(LayoutTest, TheLastPartGrowsToShowTheRenderLoadWhole) {
    StatusBar& status = window->status();
    const int valueWidth = status.partRect(kValuePane).width();
    const int figureWidth = status.partRect(kFigurePane).width();
    const int spacer = status.partRect(kLoadPane).width();
    const std::string load = "Load 250%, 12345678901 xruns";
    status.setText(kLoadPane, load);
    const int room = status.partRect(kLoadPane).width() - 8;  // frame and indents
    EXPECT_GE(room, status.fontMetrics().horizontalAdvance(QString::fromStdString(load)));
    EXPECT_EQ(status.partRect(kLoadPane).right() + 1, status.width());
    EXPECT_EQ(status.partRect(kValuePane).width(), valueWidth);
    EXPECT_EQ(status.partRect(kFigurePane).width(), figureWidth);
    status.setText(kLoadPane, "");
    EXPECT_EQ(status.partRect(kLoadPane).width(), spacer);
}

// Every readout the sliders can produce fits whole into its part, at the layout's font: each
// parameter swept over its whole range with the others at their defaults and at either end, on
// the test tone, a one-frame sound and a sound of nine hours.
TEST_P(LayoutTest, EveryReadoutFitsItsPartWhole) {
    StatusBar& status = window->status();
    const SourceFacts sources[] = {{1, 44100, true}, {1, 8000, false}, {(1 << 28) - 1, 8000, false}};
    const QFontMetrics metrics = status.fontMetrics();
    const int valueRoom = status.partRect(kValuePane).width() - 8;    // frame and indents
    const int figureRoom = status.partRect(kFigurePane).width() - 8;
    std::string widestValue, widestFigure;
    auto widthOf = [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
    for (const SourceFacts& source : sources) {
        for (int others = 0; others < 3; ++others) {
            ParameterStore store;
            InitParameterStore(store);
            for (int k = 0; k < kParamCount && others != 0; ++k) {
                const auto id = static_cast<ParamId>(k);
                store.ramps[k].target = others == 1 ? LowestReachable(id) : HighestReachable(id);
            }
            for (int k = 0; k < kParamCount; ++k) {
                const auto id = static_cast<ParamId>(k);
                const SliderSpec& row = SliderTable[k];
                const int32_t step = std::max<int32_t>(1, (row.max - row.min) / 97);
                const int32_t saved = store.ramps[k].target;
                for (int32_t value = LowestReachable(id); value <= HighestReachable(id); value += step) {
                    for (const int32_t v : {value, std::min(value + step - 1, HighestReachable(id))}) {
                        store.ramps[k].target = v;
                        const ReadoutTexts texts = ComputeReadout(store, source, static_cast<ParamId>(k));
                        if (widthOf(texts.value) > widthOf(widestValue)) widestValue = texts.value;
                        if (texts.figure && widthOf(*texts.figure) > widthOf(widestFigure)) widestFigure = *texts.figure;
                    }
                }
                store.ramps[k].target = saved;
            }
        }
    }
    EXPECT_LE(widthOf(widestValue), valueRoom) << widestValue;
    EXPECT_LE(widthOf(widestFigure), figureRoom) << widestFigure;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LayoutTest, ::testing::Values(WindowLayout::Large, WindowLayout::Compact));

}  // namespace
}  // namespace morsello
