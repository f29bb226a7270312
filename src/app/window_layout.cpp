// Building and placing the main window's groups, sliders, labels, switches and bank controls.
#include "app/window_layout.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "app/qt_text.h"
#include "output/play_cycle.h"
#include "params/slider_widget.h"
#include "patches/bank_controls.h"
#include "patches/patch_record.h"
#include "soundfile/recording.h"

namespace morsello {

namespace {

// Template measures, in dialog units.
constexpr double kCaptionRoom = 14;  // from a group's top to its first control
constexpr double kLabelHeight = 9;
constexpr double kButtonHeight = 14;
constexpr double kRadioHeight = 10;

struct LayoutMeasures {
    double sliderWidth;
    double columnPitch;  // from one slider column to the next
    double slotColumn;   // width of a column of slot buttons
    double slotRow;      // height of a row of slot buttons
    int slotRows;
    double groupPad;     // between a group's frame and its controls
    double margin;       // between the window's edge and the groups, and between groups
    double radioHeight = kRadioHeight;
};

LayoutMeasures TemplateMeasures(WindowLayout layout) {
    return layout == WindowLayout::Large ? LayoutMeasures{8, 14, 47, 13, 10, 5, 3} : LayoutMeasures{6, 11, 45, 12, 8, 2, 1};
}

// One column of a slider group: a tall slider, or a column of a short upper and a short lower one.
struct SliderColumn {
    std::optional<ParamId> tall;
    std::optional<ParamId> upper;
    std::optional<ParamId> lower;
};

struct SliderGroup {
    int id;
    std::string_view caption;
    std::vector<SliderColumn> columns;
};

SliderColumn Tall(ParamId id) { return {id, std::nullopt, std::nullopt}; }
SliderColumn Short(std::optional<ParamId> upper, std::optional<ParamId> lower) { return {std::nullopt, upper, lower}; }

const std::vector<SliderGroup>& SliderGroups() {
    using enum ParamId;
    static const std::vector<SliderGroup> groups = {
        {1092, "Soundfile playback",
         {Tall(LoopStart), Short({}, LoopStartRnd), Tall(LoopLength), Short({}, LoopLengthRnd), Tall(SfRate),
          Short(SfRateAm, SfRateScale)}},
        {1093, "Grain density",
         {Tall(GrainFreq), Short(GrainFreqAm, GrainFreqRnd), Tall(GrainLength), Short(GrainLengthAm, GrainLengthRnd)}},
        {1094, "Grain pitch",
         {Tall(GrainPitch), Short(GrainPitchAm, GrainPitchRnd), Tall(Gliss), Short(GlissAm, GlissRnd)}},
        {1095, "Envelope", {Tall(Attack), Short({}, AttackRnd), Tall(Decay), Short({}, DecayRnd)}},
        {1096, "Output amp/pan", {Tall(OutputAmp), Short(OutputAmpAm, {}), Tall(PanRnd), Short(PanRndAm, {})}},
    };
    return groups;
}

constexpr int kPatchBanksGroup = 1097;

// The label under or beside each slider.
std::string_view SliderLabel(ParamId id) {
    static constexpr std::array<std::string_view, kParamCount> kLabels = {
        "start ", "rnd",  "length", "rnd",  "rate",  "scale", "a->r", "freq", "rnd",  "a->f",
        "length", "rnd",  "a->l",   "pitch", "rnd",  "a->p",  "gliss", "rnd", "a->g", "attack",
        "rnd",    "decay", "rnd",   "amp",  "a->a",  "pan",   "a->p",  "",
    };
    return kLabels[Index(id)];
}

// Places widgets in dialog units.
struct Placer {
    QWidget* panel;
    DialogUnits du;
    WindowControls& controls;

    void place(QWidget* widget, double left, double top, double width, double height) const {
        PlaceInDialogUnits(widget, du, left, top, width, height);
    }

    template <class Widget>
    Widget* add(Widget* widget, int id) const {
        if (id != 0) {
            widget->setProperty("controlId", id);
            controls.byId[id] = widget;
        }
        return widget;
    }

    QLabel* label(std::string_view text, Qt::Alignment alignment) const {
        auto* label = new QLabel(ToQString(text), panel);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment);
        return label;
    }
};

double TextUnits(const QWidget& widget, const DialogUnits& du, std::string_view text) {
    return widget.fontMetrics().horizontalAdvance(ToQString(text)) * 4.0 / du.baseX;
}

// Rounded up to half a dialog unit.
double HalfUnitsUp(double units) { return std::ceil(units * 2.0) / 2.0; }

// Whether column i of a group has a tall slider on each side of it.
bool BetweenTallSliders(const SliderGroup& group, std::size_t i) {
    return i > 0 && i + 1 < group.columns.size() && group.columns[i - 1].tall && group.columns[i + 1].tall;
}

// Wider columns and slot buttons than the template's where the font needs them.
LayoutMeasures FittedMeasures(const QWidget& panel, const DialogUnits& du, WindowLayout layout) {
    LayoutMeasures measures = TemplateMeasures(layout);
    double tallLabel = 0;
    double shortLabel = 0;
    for (const SliderGroup& group : SliderGroups()) {
        for (std::size_t i = 0; i < group.columns.size(); ++i) {
            const SliderColumn& column = group.columns[i];
            if (column.tall) tallLabel = std::max(tallLabel, TextUnits(panel, du, SliderLabel(*column.tall)));
            if (!BetweenTallSliders(group, i)) continue;
            for (const auto& id : {column.upper, column.lower})
                if (id) shortLabel = std::max(shortLabel, TextUnits(panel, du, SliderLabel(*id)));
        }
    }
    // A tall slider's label has its neighbours two columns away; a short one's stands between
    // the bodies of the tall sliders beside it. A short column at a group's edge moves its labels
    // toward the frame instead.
    const double pitch = std::max((tallLabel + 2) / 2, (shortLabel + measures.sliderWidth + 2) / 2);
    measures.columnPitch = std::max(measures.columnPitch, HalfUnitsUp(pitch));
    QRadioButton widest(QStringLiteral("Patch 20*"));
    widest.setFont(panel.font());
    measures.slotColumn = std::max(measures.slotColumn, HalfUnitsUp(widest.sizeHint().width() * 4.0 / du.baseX + 1));
    // A small font makes the radio buttons lower than their round indicator, which the style
    // keeps at its size: the indicator would lose its bottom pixel.
    const int indicator = widest.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &widest);
    const int tallest = std::max(indicator, widest.fontMetrics().height());
    measures.radioHeight = std::max(measures.radioHeight, HalfUnitsUp(tallest * 8.0 / du.baseY));
    return measures;
}

double LabelUnits(const Placer& placer, ParamId id) {
    return TextUnits(*placer.panel, placer.du, SliderLabel(id)) + 2;
}

// Width of a group's bold title, with a little room after it.
double TitleUnits(const QGroupBox& group, const DialogUnits& du) {
    return group.fontMetrics().horizontalAdvance(group.title()) * 4.0 / du.baseX + 2;
}

SliderWidget* AddSlider(const Placer& placer, ParamId id, double left, double top, double width, double height) {
    auto* slider = placer.add(new SliderWidget(SliderControlId(id), InitialSliderGeometry(id), placer.panel),
                              SliderControlId(id));
    placer.place(slider, left, top, width, height);
    placer.controls.sliders[Index(id)] = slider;
    return slider;
}

// A label centred under a slider, just as wide as its text, kept right of leftmost and inside its
// group's frame.
void AddSliderLabel(const Placer& placer, ParamId id, double centre, double top, double leftmost, double groupLeft,
                    double groupRight) {
    QLabel* label = placer.label(SliderLabel(id), Qt::AlignHCenter | Qt::AlignTop);
    const double width = LabelUnits(placer, id);
    const double left = std::max(std::min(std::max(centre - width / 2, leftmost), groupRight - 1 - width), groupLeft + 1);
    placer.place(label, left, top, width, kLabelHeight);
}

// The widest label of a column.
double ColumnLabelUnits(const Placer& placer, const SliderColumn& column) {
    double widest = 0;
    for (const auto& id : {column.tall, column.upper, column.lower})
        if (id) widest = std::max(widest, LabelUnits(placer, *id));
    return widest;
}

QGroupBox* AddGroup(const Placer& placer, int id, std::string_view caption) {
    auto* group = placer.add(new QGroupBox(ToQString(caption), placer.panel), id);
    QFont bold = group->font();
    bold.setWeight(QFont::Bold);
    group->setFont(bold);
    return group;
}

// A slider group at left, top; returns its width.
double PlaceSliderGroup(const Placer& placer, const SliderGroup& group, const LayoutMeasures& m,
                        const SliderHeights& heights, double left, double top, double height) {
    const double pitch = m.columnPitch;
    // The sliders stand in the middle of whatever height the group has beyond them.
    const double spare = height - (kCaptionRoom + heights.tall + 1 + kLabelHeight + 4);
    const double sliderTop = top + kCaptionRoom + std::max(0.0, spare) / 2;
    const double tallBottom = sliderTop + heights.tall;
    // The short lower sliders end one label above the tall sliders' labels, so the two rows of
    // labels never meet.
    const double lowerTop = tallBottom - kLabelHeight - 1 - heights.lower;
    const double columns = static_cast<double>(group.columns.size());
    QGroupBox* box = AddGroup(placer, group.id, group.caption);
    // The outer columns' labels may reach past their sliders toward the frame; a short last
    // column's labels start right of the tall slider before it.
    const auto edgePad = [&](const SliderColumn& column) {
        return std::max(m.groupPad, (ColumnLabelUnits(placer, column) - m.sliderWidth) / 2 + 1);
    };
    const SliderColumn& last = group.columns.back();
    const bool lastAfterTall = !last.tall && columns > 1 && group.columns[group.columns.size() - 2].tall;
    const double rightPad =
        std::max(edgePad(last), lastAfterTall ? ColumnLabelUnits(placer, last) + 1 - pitch : 0.0);
    const double leftPad = edgePad(group.columns.front());
    const double sliders = (columns - 1) * pitch + m.sliderWidth;
    const double width = std::max(leftPad + sliders + rightPad, TitleUnits(*box, placer.du));
    placer.place(box, left, top, width, height);
    const double firstColumn = left + leftPad;
    const double right = left + width;
    for (std::size_t i = 0; i < group.columns.size(); ++i) {
        const SliderColumn& column = group.columns[i];
        const double x = firstColumn + static_cast<double>(i) * pitch;
        const double centre = x + m.sliderWidth / 2;
        // A short column's labels stand beside the tall slider before it.
        const bool afterTall = i > 0 && group.columns[i - 1].tall;
        const double leftmost = afterTall ? x - pitch + m.sliderWidth : left;
        if (column.tall) {
            AddSlider(placer, *column.tall, x, sliderTop, m.sliderWidth, heights.tall);
            AddSliderLabel(placer, *column.tall, centre, tallBottom + 1, left, left, right);
        }
        if (column.upper) {
            AddSlider(placer, *column.upper, x, sliderTop, m.sliderWidth, heights.upper);
            AddSliderLabel(placer, *column.upper, centre, sliderTop + heights.upper + 1, leftmost, left, right);
        }
        if (column.lower) {
            AddSlider(placer, *column.lower, x, lowerTop, m.sliderWidth, heights.lower);
            AddSliderLabel(placer, *column.lower, centre, lowerTop + heights.lower + 1, leftmost, left, right);
        }
    }
    return width;
}

// A pressed Record switch is drawn red, so that a running recording is seen at a glance.
void ShowOnStateInRed(QPushButton* button) {
    QObject::connect(button, &QAbstractButton::toggled, button, [button](bool on) {
        QPalette palette = button->parentWidget()->palette();
        if (on) {
            palette.setColor(QPalette::Button, kRecordingRed);
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        button->setPalette(palette);
    });
}

QPushButton* AddButton(const Placer& placer, int id, std::string_view caption) {
    return placer.add(new QPushButton(ToQString(caption), placer.panel), id);
}

QRadioButton* AddRadio(const Placer& placer, QButtonGroup* group, int id, std::string_view caption) {
    auto* radio = placer.add(new QRadioButton(ToQString(caption), placer.panel), id);
    group->addButton(radio, id);
    return radio;
}

std::string SlotCaption(int slot) { return slot <= 9 ? "Slot &" + std::to_string(slot) : "Slot " + std::to_string(slot); }

// The "Patch banks" group; returns its height.
double PlacePatchBanks(const Placer& placer, WindowLayout layout, const LayoutMeasures& m,
                       const SliderHeights& heights, double left, double top, double width) {
    const double height = kCaptionRoom + heights.tall + 4;
    placer.place(AddGroup(placer, kPatchBanksGroup, "Patch banks"), left, top, width, height);
    const double inner = left + m.groupPad;
    const double innerWidth = 2 * m.slotColumn;

    AddSlider(placer, ParamId::ChangeTime, left + width - m.groupPad - m.sliderWidth, top + kCaptionRoom, m.sliderWidth,
              heights.tall);

    double y = top + kCaptionRoom;
    const double buttonWidth = (innerWidth - 4) / 3;
    const std::array<std::pair<int, std::string_view>, 3> buttons = {
        {{kLoadButton, "Load"}, {kSaveButton, "Save"}, {kCloseButton, "Close"}}};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        placer.place(AddButton(placer, buttons[i].first, buttons[i].second), inner + static_cast<double>(i) * (buttonWidth + 2),
                     y, buttonWidth, kButtonHeight);

    y += kButtonHeight + 4;
    const double labelWidth = 21;
    placer.place(placer.label("Bank:", Qt::AlignLeft | Qt::AlignVCenter), inner, y, labelWidth, 12);
    auto* name = placer.add(new QLineEdit(placer.panel), kBankNameEdit);
    name->setMaxLength(kBankNameMax);  // the bank record's name field holds it with its terminator
    placer.place(name, inner + labelWidth, y, innerWidth - labelWidth, 12);

    y += 12 + 4;
    auto* banks = new QButtonGroup(placer.panel);
    placer.controls.bankRadios = banks;
    const double bankWidth = innerWidth / 4;
    for (int b = 0; b < kBankCount; ++b) {
        const std::string caption = std::string("&") + BankLetter(b);
        placer.place(AddRadio(placer, banks, BankRadio(b), caption), inner + (b % 4) * bankWidth,
                     y + (b / 4) * (m.radioHeight + 1), bankWidth, m.radioHeight);
    }

    y += 2 * (m.radioHeight + 1) + 3;
    auto* patches = new QButtonGroup(placer.panel);
    placer.controls.patchRadios = patches;
    placer.place(AddRadio(placer, patches, kDefaultPatchButton, "Defa&ult Patch"), inner, y, innerWidth, m.radioHeight);

    y += m.radioHeight + 3;
    const int slotCount = SlotButtonCount(layout);
    for (int slot = 1; slot <= slotCount; ++slot) {
        const int column = (slot - 1) / m.slotRows;
        const int row = (slot - 1) % m.slotRows;
        placer.place(AddRadio(placer, patches, SlotButton(slot), SlotCaption(slot)), inner + column * m.slotColumn,
                     y + row * m.slotRow, m.slotColumn, m.radioHeight);
    }

    y += m.slotRows * m.slotRow + 3;
    placer.place(AddButton(placer, kClearPatchButton, "Clear Pa&tch"), inner, y, innerWidth / 2 + 6, kButtonHeight);
    return height;
}

}  // namespace

int DialogUnits::x(double units) const { return static_cast<int>(std::lround(units * baseX / 4.0)); }
int DialogUnits::y(double units) const { return static_cast<int>(std::lround(units * baseY / 8.0)); }

void PlaceInDialogUnits(QWidget* widget, const DialogUnits& du, double left, double top, double width, double height) {
    const int x0 = du.x(left);
    const int y0 = du.y(top);
    widget->setGeometry(x0, y0, du.x(left + width) - x0, du.y(top + height) - y0);
}

DialogUnits DialogUnitsOf(const QWidget& widget) {
    const QFontMetrics metrics = widget.fontMetrics();
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {metrics.horizontalAdvance(alphabet) / 52.0, static_cast<double>(metrics.height())};
}

QFont WindowFont(WindowLayout layout, QFont desktop) {
    // The templates' font is 8 points; the desktop's fonts run wider than it, so the compact
    // layout takes half a point less to fit its screen.
    constexpr double kCompactPoints = 7.5;
    if (layout == WindowLayout::Compact && desktop.pointSizeF() > kCompactPoints) desktop.setPointSizeF(kCompactPoints);
    return desktop;
}

WindowControls BuildWindowPanel(QWidget* panel, WindowLayout layout) {
    WindowControls controls;
    const DialogUnits du = DialogUnitsOf(*panel);
    const Placer placer{panel, du, controls};
    const LayoutMeasures m = FittedMeasures(*panel, du, layout);
    const SliderHeights heights = SliderHeightsOf(layout);

    // The right-hand column: the switches above the bank panel, the change time below it.
    const double bankWidth = 2 * m.groupPad + 2 * m.slotColumn + 3 + m.sliderWidth;
    const double bankTop = m.margin + kButtonHeight + 3;
    const double groupHeight = bankTop + kCaptionRoom + heights.tall + 4 - m.margin;

    double x = m.margin;
    for (const SliderGroup& group : SliderGroups())
        x += PlaceSliderGroup(placer, group, m, heights, x, m.margin, groupHeight) + m.margin;

    const double switchWidth = (bankWidth - 3) / 2;
    auto* play = AddButton(placer, kPlayControl, "&Play");
    auto* record = AddButton(placer, kRecordControl, "&Record");
    for (QPushButton* button : {play, record}) button->setCheckable(true);
    ShowOnStateInRed(record);
    placer.place(play, x, m.margin, switchWidth, kButtonHeight);
    placer.place(record, x + switchWidth + 3, m.margin, switchWidth, kButtonHeight);

    const double bankHeight = PlacePatchBanks(placer, layout, m, heights, x, bankTop, bankWidth);

    QLabel* changeTime = placer.add(placer.label("", Qt::AlignLeft | Qt::AlignVCenter), kChangeTimeText);
    const double changeTop = bankTop + bankHeight + 1;
    placer.place(changeTime, x, changeTop, bankWidth, kLabelHeight);

    controls.size = QSize(du.x(x + bankWidth + m.margin), du.y(changeTop + kLabelHeight + m.margin));
    return controls;
}

QWidget* FindControl(const WindowControls& controls, int id) {
    const auto found = controls.byId.find(id);
    return found == controls.byId.end() ? nullptr : found->second;
}

}  // namespace morsello
