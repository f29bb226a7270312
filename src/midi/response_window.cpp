// Building the response dialog and routing its notifications.
#include "midi/response_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <optional>

#include "app/dialog_fonts.h"
#include "app/qt_platform_seam.h"
#include "app/qt_text.h"
#include "app/window_layout.h"
#include "params/slider_widget.h"
#include "settings/up_down_edit.h"

namespace morsello {

namespace {

// The dialog's size in dialog units of its font.
constexpr int kWidthUnits = 346;
constexpr int kHeightUnits = 148;

// The first table entry with the id wins; an id the table lacks gives an empty string instead of
// an error.
QString TextOf(int id) {
    for (const DialogText& text : kResponseDialogTexts)
        if (text.id == id) return ToQString(text.text);
    return {};
}


}  // namespace

// build() has to fill the id map before any control entry of the seam can find a widget. The seam
// is a member of the window's own, started from the instrument's, so the entries replaced here
// leave the instrument's table as it was.
ResponseWindow::ResponseWindow(Instrument& instrument, QWidget* parent)
    : QDialog(parent), run(instrument), seam(instrument.platform) {
    setWindowTitle(ToQString(kResponseDialogTitle));
    setModal(true);
    build();
    FillControlEntries(seam, [this](int id) { return control(id); });
    // Set after FillControlEntries so that this entry is the one that stands. The blocker keeps
    // setValue from emitting valueChanged when code, not the user, moves the slider; positions for
    // other ids are ignored.
    seam.setSliderPosition = [this](int id, int32_t position) {
        if (id != kBendRangeTrackbar) return;
        const QSignalBlocker blocker(bendRange);
        bendRange->setValue(position);
    };
    // Runs before connectControls, so nothing it writes into the controls can come back through
    // the connections as if the user had done it.
    OpenResponseDialog(dialog, run.midi.settings, seam);
    connectControls();
}

// An id that was never registered gives null. connectControls casts the result without a test, so
// the build methods must have registered each id it asks for.
QWidget* ResponseWindow::control(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

// The two groups come first because the layout below takes them out of the id map, where a missing
// id would yield a null widget.
void ResponseWindow::build() {
    buildNoteGroup();
    buildExpressionGroup();
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(TextOf(kOkButton), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(TextOf(kCancelButton), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    controls[kOkButton] = ok;
    controls[kCancelButton] = cancel;
    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    // reject() calls the virtual done(), so this button takes the same path as Escape and the
    // handlers are told there.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(controls[kNoteResponseGroup], 2);
    groups->addWidget(controls[kExpressionGroup], 5);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(groups);
    whole->addWidget(buttons);
    const DialogUnits du = DialogUnitsOf(*this);
    setMinimumSize(du.x(kWidthUnits), du.y(kHeightUnits));
}

void ResponseWindow::buildNoteGroup() {
    const QFont plain = PlainFont(font());
    QGroupBox* group = BoldGroup("Note Response", kNoteResponseGroup, plain, this);
    controls[kNoteResponseGroup] = group;
    // Id 0 marks a widget that is only laid out: it gets the font but no entry in the id map, so
    // control() cannot find it.
    auto add = [this, &plain](QWidget* widget, int id) {
        widget->setFont(plain);
        if (id != 0) controls[id] = widget;
        return widget;
    };
    auto label = [&](const char* text) { return add(new QLabel(QString::fromUtf8(text), group), 0); };
    auto* stopModes = new QButtonGroup(group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(add(new QCheckBox(TextOf(kNoteToPitchBox), group), kNoteToPitchBox), 0, 0, 1, 2);
    grid->addWidget(label("Stop playing at:"), 1, 0, 1, 2);
    for (const int id : {kStopAtNewNoteRadio, kStopAtNoteOffRadio}) {
        auto* radio = new QRadioButton(TextOf(id), group);
        stopModes->addButton(radio);
        grid->addWidget(add(radio, id), id == kStopAtNewNoteRadio ? 2 : 3, 0, 1, 2);
    }
    grid->addWidget(label("Reset sound loop on:"), 4, 0, 1, 2);
    grid->addWidget(add(new QCheckBox(TextOf(kResetOnNewNoteBox), group), kResetOnNewNoteBox), 5, 0);
    grid->addWidget(add(new QCheckBox(TextOf(kResetOnTiedNoteBox), group), kResetOnTiedNoteBox), 5, 1);
    grid->addWidget(label("Max Pitchbend (+/- semitones)"), 6, 0, 1, 2);
    bendRange = new QSlider(Qt::Horizontal, group);
    bendRange->setRange(0, kMaxBendRange);
    bendRange->setPageStep(4);
    bendRange->setTickPosition(QSlider::NoTicks);
    grid->addWidget(add(bendRange, kBendRangeTrackbar), 7, 0, 1, 2);
    auto* shown = new QLabel(group);
    shown->setAlignment(Qt::AlignCenter);
    grid->addWidget(add(shown, kBendRangeText), 8, 0, 1, 2);
}

void ResponseWindow::buildExpressionGroup() {
    const QFont plain = PlainFont(font());
    QGroupBox* group = BoldGroup("Expression Response", kExpressionGroup, plain, this);
    controls[kExpressionGroup] = group;
    auto* grid = new QGridLayout(group);
    // The lists take the room; a percent box needs three digits and its arrows.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const int percentWidth = DialogUnitsOf(*this).x(36);
    const char* headings[] = {"MIDI data      -->", "Grain param:", "From:", "To (in %):"};
    for (int column = 0; column < 4; ++column) {
        auto* heading = new QLabel(QString::fromUtf8(headings[column]), group);
        heading->setFont(plain);
        grid->addWidget(heading, 0, column);
    }
    // Rows count from 1 because grid row 0 holds the headings. An id is its column's base plus r:
    // the source list of row 2 is kFirstSourceList + 2.
    for (int r = 1; r <= kExpressionRows; ++r) {
        for (const int id : {kFirstSourceList + r, kFirstParamList + r}) {
            auto* list = new QComboBox(group);
            list->setFont(plain);
            controls[id] = list;
            grid->addWidget(list, r, id == kFirstSourceList + r ? 0 : 1);
        }
        for (const auto& [edit, upDown] : {std::pair{kFirstFromEdit + r, kFirstFromUpDown + r},
                                          std::pair{kFirstToEdit + r, kFirstToUpDown + r}}) {
            auto* box = new UpDownEdit(edit, upDown, group);
            box->setFont(plain);
            box->setRange(0, kMaxPercent);
            box->setMaximumWidth(percentWidth);
            // One box goes in under two ids: the edit id leads to its inner line edit, the up-down
            // id to the whole widget.
            controls[edit] = box->edit();
            controls[upDown] = box;
            percentBoxes[edit] = box;
            grid->addWidget(box, r, edit == kFirstFromEdit + r ? 2 : 3);
        }
    }
}

// clicked and activated stay silent when code calls setChecked or setCurrentIndex, so a handler
// that writes to these controls that way does not trigger itself.
void ResponseWindow::connectControls() {
    for (const int id : {kNoteToPitchBox, kStopAtNewNoteRadio, kStopAtNoteOffRadio, kResetOnNewNoteBox, kResetOnTiedNoteBox}) {
        connect(static_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                [this, id] { notify(id, ResponseNotification::Clicked); });
    }
    for (int r = 1; r <= kExpressionRows; ++r) {
        for (const int id : {kFirstSourceList + r, kFirstParamList + r}) {
            connect(static_cast<QComboBox*>(control(id)), &QComboBox::activated, this,
                    [this, id](int index) { notify(id, ResponseNotification::SelectionMade, index); });
        }
    }
    // The arrows only write the box; the number is taken when the box is left.
    for (const auto& [id, box] : percentBoxes) {
        box->setFocusLostHandler([this, id = id](const QString&) { notify(id, ResponseNotification::FocusLost); });
    }
    connect(bendRange, &QSlider::actionTriggered, this, [this](int action) {
        // The slider has taken its new place but not yet its value.
        // The slider stands in for a trackbar, whose left end is its top.
        if (const std::optional<ScrollCode> code = ScrollCodeOfAction(action))
            OnBendRangeScroll(run.midi.settings, seam, *code, bendRange->sliderPosition());
    });
    // Letting go of the handle is reported on its own, as ThumbPosition with the place where the
    // drag ended.
    connect(bendRange, &QSlider::sliderReleased, this, [this] {
        OnBendRangeScroll(run.midi.settings, seam, ScrollCode::ThumbPosition, bendRange->sliderPosition());
    });
}

// Nothing passes once closed is set. It is set before QDialog::done because hiding the window can
// take the focus from a percent box, whose handler would call back in here. A closing id other
// than OK gives Rejected.
void ResponseWindow::notify(int id, ResponseNotification notification, int selected) {
    if (closed) return;
    if (!OnResponseControl(dialog, run.midi.settings, seam, id, notification, selected)) return;
    closed = true;
    QDialog::done(id == kOkButton ? Accepted : Rejected);
}

// Enter takes OK without leaving the box being typed in: the number is taken first, as a click
// on OK would.
void ResponseWindow::ok() {
    // The box still has the focus afterwards. If it loses it as the window closes, closed is
    // already set and the number is not taken a second time.
    for (const auto& [id, box] : percentBoxes) {
        if (box->edit()->hasFocus()) notify(id, ResponseNotification::FocusLost);
    }
    notify(kOkButton, ResponseNotification::Clicked);
}

// While closed is false a call counts as a cancel, whatever result it carries: the handlers get a
// Cancel click and notify() finishes through QDialog::done. If they decline to close, the window
// stays open.
void ResponseWindow::done(int result) {
    if (!closed) {
        notify(kCancelButton, ResponseNotification::Clicked);
        return;
    }
    QDialog::done(result);
}

}  // namespace morsello
