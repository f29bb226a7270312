// Building the "Patch gesture" dialog and routing its events.
#include "gesture/gesture_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalBlocker>

#include "app/mnemonic_click.h"
#include "app/qt_text.h"
#include "app/window_layout.h"
#include "gesture/gesture_area.h"
#include "gesture/gesture_dialog.h"
#include "output/play_cycle.h"
#include "soundfile/recording.h"

namespace morsello {

namespace {

// The dialog's template, in dialog units.
constexpr double kDialogWidth = 276;
constexpr double kDialogHeight = 277;
// The area is 262 by 221 units. The top row's buttons end at 7 + 14 = 21, 7 units above it, and
// the bottom row at 258 starts 9 units below it.
constexpr double kAreaLeft = 7, kAreaTop = 28, kAreaRight = 269, kAreaBottom = 249;
constexpr double kListWidth = 70;
constexpr double kListHeight = 13;
constexpr double kButtonWidth = 50;
constexpr double kButtonHeight = 14;
constexpr double kTopRow = 7;
constexpr double kBottomRow = 258;
// The lists' places, corner by corner.
constexpr std::array<std::array<double, 2>, kCornerCount> kListPlaces = {{{7, kTopRow}, {199, kTopRow}, {7, kBottomRow}, {199, kBottomRow}}};

}  // namespace

// The order matters: the font is set first because the dialog units are taken from it, the core
// state is opened before refresh() reads it, and the widgets must exist before they are connected
// or filled.
GestureWindow::GestureWindow(Instrument& instrument, QWidget* parent) : QDialog(parent), run(instrument) {
    setWindowTitle(QStringLiteral("Patch gesture"));
    setModal(true);
    if (parent) setFont(parent->font());
    const DialogUnits du = DialogUnitsOf(*this);
    OpenGestureWindow(run, dialog,
                      GeometryOf(du.x(kAreaLeft), du.y(kAreaTop), du.x(kAreaRight), du.y(kAreaBottom)));
    build();
    setFixedSize(du.x(kDialogWidth), du.y(kDialogHeight));
    connectControls();
    refresh();
    gestureArea->setFocus();
}

// Gives null for an id that build() did not register.
QWidget* GestureWindow::control(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

// The dialog is the Qt parent of each widget and deletes it, so the map and the member pointers
// own nothing. Creation order is also the default Tab order: lists, Play, Record, Close.
void GestureWindow::build() {
    const DialogUnits du = DialogUnitsOf(*this);
    for (int k = 0; k < kCornerCount; ++k) {
        lists[k] = new QComboBox(this);
        PlaceInDialogUnits(lists[k], du, kListPlaces[k][0], kListPlaces[k][1], kListWidth, kListHeight);
        controls[CornerList(k)] = lists[k];
    }
    // The middle is (7 + 269) / 2 = 138, so Play spans 86 to 136, Record 140 to 190 and Close 113
    // to 163.
    const double middle = (kAreaLeft + kAreaRight) / 2;
    play = new QPushButton(QStringLiteral("&Play"), this);
    auto* record = new QPushButton(QStringLiteral("&Record"), this);
    for (QPushButton* button : {play, record}) {
        button->setCheckable(true);
        // Without this a focused Play or Record would take the Enter key from Close, the default
        // button.
        button->setAutoDefault(false);
    }
    PlaceInDialogUnits(play, du, middle - 2 - kButtonWidth, kTopRow, kButtonWidth, kButtonHeight);
    PlaceInDialogUnits(record, du, middle + 2, kTopRow, kButtonWidth, kButtonHeight);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    PlaceInDialogUnits(close, du, middle - kButtonWidth / 2, kBottomRow, kButtonWidth, kButtonHeight);
    controls[kGesturePlayControl] = play;
    controls[kGestureRecordControl] = record;
    controls[kGestureClose] = close;
    for (QPushButton* button : {play, record, close}) button->installEventFilter(this);  // for its mnemonic
    gestureArea = new GestureArea(dialog, this);
}

void GestureWindow::connectControls() {
    for (int k = 0; k < kCornerCount; ++k) {
        // activated comes only from the user's choice, so the selection refresh() sets does not
        // lead back here.
        connect(lists[k], &QComboBox::activated, this, [this, k](int item) {
            GestureListChosen(dialog, CornerList(k), item);
            refresh();
        });
    }
    for (const int id : {kGesturePlayControl, kGestureRecordControl}) {
        // The cast holds because build() stores push buttons under these ids. The button has
        // already flipped its checked state when clicked arrives.
        connect(static_cast<QPushButton*>(controls[id]), &QPushButton::clicked, this, [this, id] {
            OnGestureControl(run, dialog, id);
            refresh();
        });
    }
    // reject() ends in done(), which runs the core's close.
    connect(static_cast<QPushButton*>(controls[kGestureClose]), &QPushButton::clicked, this, [this] { reject(); });
    // The play cycle sets the switch too (the Q key, a device that went away): the shade follows it.
    connect(play, &QPushButton::toggled, this, [this] { refresh(); });
}

void GestureWindow::refresh() {
    for (int k = 0; k < kCornerCount; ++k) {
        const QSignalBlocker blocker(lists[k]);
        // The first call fills the empty lists; later calls with an equal count only move the
        // selection.
        if (lists[k]->count() != static_cast<int>(dialog.view.items.size())) {
            lists[k]->clear();
            for (const std::string& item : dialog.view.items) lists[k]->addItem(ToQString(item));
        }
        lists[k]->setCurrentIndex(dialog.view.chosen[k]);
    }
    // The shade shows the blend while playback from here runs, not while it fades out.
    gestureArea->setShading(run.play.gesturePlayback && play->isChecked());
}

// Returning true keeps a handled shortcut from reaching the button, which would otherwise act on
// it as well.
bool GestureWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && event->type() == QEvent::Shortcut &&
        ClickForMnemonic(*button, static_cast<const QShortcutEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void GestureWindow::done(int result) {
    // Skipped when the core's state is already closed, so the core is not closed twice.
    if (!dialog.view.closed) OnGestureControl(run, dialog, kGestureClose);
    QDialog::done(result);
}

}  // namespace morsello
