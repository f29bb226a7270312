// Building the "I/O Options" dialog and routing its events.
#include "settings/io_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/dialog_fonts.h"
#include "app/qt_text.h"
#include "settings/up_down_edit.h"

namespace morsello {

namespace {

// Builds the dialog's Qt widgets and passes their events to the handlers of
// settings/io_options_dialog.h. A handler changes the live records and the view in dialog, then
// refresh writes that view back into the widgets, so a refused entry gives way to the value in
// force. Filling a list would emit signals, so Fill blocks them while it clears, adds and
// reselects. The selection is a list position, and -1 leaves the list without one.
void Fill(QComboBox* list, const std::vector<std::string>& items, int32_t selected) {
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& item : items) list->addItem(ToQString(item));
    list->setCurrentIndex(selected);
}

}  // namespace

IOOptionsWindow::IOOptionsWindow(Instrument& instrument, QWidget* parent) : QDialog(parent), run(instrument) {
    setWindowTitle(QStringLiteral("I/O Options"));
    setModal(true);
    // The order matters: build creates the widgets that the later steps use, OpenIOOptions takes
    // the snapshots and fills the view, and refresh needs both.
    build();
    OpenIOOptions(run, dialog);
    connectControls();
    refresh();
}

QWidget* IOOptionsWindow::control(int id) const {
    const auto found = controls.find(id);
    // Null for an id that build did not register.
    return found == controls.end() ? nullptr : found->second;
}

void IOOptionsWindow::build() {
    const QFont plain = PlainFont(font());
    // Sets the font on the widget itself, as a Qt child otherwise takes its parent's, and files
    // the widget under its id for control().
    auto add = [this, &plain](QWidget* widget, int id) {
        widget->setFont(plain);
        controls[id] = widget;
        return widget;
    };
    auto label = [&plain](const char* text, QWidget* parent) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setFont(plain);
        return l;
    };

    QGroupBox* sound = BoldGroup("Sound output", kSoundOutputGroup, plain, this);
    controls[kSoundOutputGroup] = sound;
    // add hands back a plain QWidget pointer; the cast is valid because the object was created as
    // a QComboBox in the same expression.
    outputDevices = static_cast<QComboBox*>(add(new QComboBox(sound), kOutputDeviceList));
    bufferSizes = static_cast<QComboBox*>(add(new QComboBox(sound), kBufferSizeList));
    sampleRates = static_cast<QComboBox*>(add(new QComboBox(sound), kSampleRateList));
    bufferCount = new UpDownEdit(kBufferCountEdit, kBufferCountUpDown, sound);
    bufferCount->setRange(kMinBufferCount, kMaxBufferCount);
    // One UpDownEdit is filed under two ids: its inner edit box under the edit's, the whole widget
    // under the up-down control's.
    add(bufferCount->edit(), kBufferCountEdit);
    add(bufferCount, kBufferCountUpDown);
    latency = static_cast<QLineEdit*>(add(new QLineEdit(sound), kLatencyText));
    latency->setReadOnly(true);
    auto* soundGrid = new QGridLayout(sound);
    soundGrid->addWidget(label("Select wave output device", sound), 0, 0, 1, 4);
    soundGrid->addWidget(outputDevices, 1, 0, 1, 4);
    soundGrid->addWidget(label("Buffer size", sound), 2, 0);
    soundGrid->addWidget(bufferSizes, 2, 1);
    soundGrid->addWidget(label("Buffer count", sound), 2, 2);
    soundGrid->addWidget(bufferCount, 2, 3);
    soundGrid->addWidget(label("Sample rate", sound), 3, 0);
    soundGrid->addWidget(sampleRates, 3, 1);
    soundGrid->addWidget(latency, 3, 2, 1, 2);

    QGroupBox* midi = BoldGroup("MIDI input", kMidiInputGroup, plain, this);
    controls[kMidiInputGroup] = midi;
    midiDevices = static_cast<QComboBox*>(add(new QComboBox(midi), kMidiDeviceList));
    midiChannel = new UpDownEdit(kMidiChannelEdit, kMidiChannelUpDown, midi);
    midiChannel->setRange(0, kMaxMidiChannel);
    add(midiChannel->edit(), kMidiChannelEdit);
    add(midiChannel, kMidiChannelUpDown);
    moveSliders = static_cast<QCheckBox*>(add(new QCheckBox(QStringLiteral("Move sliders"), midi), kMoveSlidersBox));
    monitorInput = static_cast<QCheckBox*>(add(new QCheckBox(QStringLiteral("Monitor input"), midi), kMonitorInputBox));
    auto* midiGrid = new QGridLayout(midi);
    midiGrid->addWidget(label("Select MIDI input device", midi), 0, 0, 1, 2);
    midiGrid->addWidget(midiDevices, 1, 0, 1, 2);
    midiGrid->addWidget(label("MIDI ch. (0=Omni)", midi), 2, 0);
    midiGrid->addWidget(midiChannel, 2, 1);
    midiGrid->addWidget(moveSliders, 3, 0);
    midiGrid->addWidget(monitorInput, 3, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    add(buttons->button(QDialogButtonBox::Ok), kDialogOk);
    add(buttons->button(QDialogButtonBox::Cancel), kDialogCancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // OK goes to ok() and not to accept(), because it may have to leave the dialog open. Cancel's
    // reject() ends in the overridden done(), where the choices are undone.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    auto* columns = new QHBoxLayout;
    columns->addWidget(sound, 3);
    columns->addWidget(midi, 2);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addWidget(buttons);
}

void IOOptionsWindow::connectControls() {
    const std::pair<QComboBox*, int> lists[] = {{outputDevices, kOutputDeviceList},
                                                {bufferSizes, kBufferSizeList},
                                                {sampleRates, kSampleRateList},
                                                {midiDevices, kMidiDeviceList}};
    for (const auto& [list, id] : lists) {
        // activated fires for a choice by the user and not for setCurrentIndex, so refresh cannot
        // set off another change. The id is copied because the lambda outlives the loop and its
        // array.
        connect(list, &QComboBox::activated, this, [this, id = id](int position) {
            IOOptionsListChosen(run, dialog, id, position);
            refresh();
        });
    }
    bufferCount->setFocusLostHandler([this](const QString& text) {
        IOOptionsEditLeft(run, dialog, kBufferCountEdit, text.toStdString());
        refresh();
    });
    bufferCount->setStepHandler([this](int position) {
        IOOptionsCountStepped(run, dialog, position);
        refresh();
    });
    // The channel's arrows only write the box; the channel is taken when the box is left or on OK.
    midiChannel->setFocusLostHandler([this](const QString& text) {
        IOOptionsEditLeft(run, dialog, kMidiChannelEdit, text.toStdString());
        refresh();
    });
    for (QCheckBox* box : {moveSliders, monitorInput}) {
        const int id = box == moveSliders ? kMoveSlidersBox : kMonitorInputBox;
        // clicked, unlike toggled, is not emitted by setChecked, so writing the view back does not
        // call the handler again.
        connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
            IOOptionsBoxClicked(run, dialog, id, checked);
            refresh();
        });
    }
}

void IOOptionsWindow::refresh() {
    const IOOptionsView& view = dialog.view;
    Fill(outputDevices, view.outputDevices, view.outputDevice);
    Fill(bufferSizes, view.bufferSizes, view.bufferSize);
    Fill(sampleRates, view.sampleRates, view.sampleRate);
    Fill(midiDevices, view.midiDevices, view.midiDevice);
    // Text being typed stays until the box is left.
    if (!bufferCount->edit()->hasFocus()) bufferCount->edit()->setText(ToQString(view.bufferCount));
    if (!midiChannel->edit()->hasFocus()) midiChannel->edit()->setText(ToQString(view.midiChannel));
    latency->setText(ToQString(view.latency));
    // Both blockers last to the end of the function, so they cover the two setChecked calls below.
    const QSignalBlocker sliders(moveSliders), monitor(monitorInput);
    moveSliders->setChecked(view.moveSliders);
    monitorInput->setChecked(view.monitorInput);
}

void IOOptionsWindow::ok() {
    IOOptionsOk(run, dialog, midiChannel->edit()->text().toStdString());
    refresh();
    // closed stays false when the MIDI device could not be opened, and the dialog stays up.
    // Otherwise the base class's done is enough, as nothing has to be undone.
    if (dialog.view.closed) QDialog::done(Accepted);
}

// Cancel, Escape and the close box.
void IOOptionsWindow::done(int result) {
    // A closed view means that OK or Cancel has already been carried out, so a second call does
    // not put old values back. The restore comes before QDialog::done, so the records are back in
    // place when the finished signal goes out.
    if (result != Accepted && !dialog.view.closed) IOOptionsCancel(run, dialog);
    QDialog::done(result);
}

}  // namespace morsello
