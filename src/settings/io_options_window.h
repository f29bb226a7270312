// The "I/O Options" dialog window: its controls by id, every event handed to the dialog's
// handlers, and the controls drawn again from what the handlers show.
#pragma once

#include <QDialog>

#include <map>

#include "settings/io_options_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace morsello {

class UpDownEdit;

class IOOptionsWindow : public QDialog {
public:
    IOOptionsWindow(Instrument& instrument, QWidget* parent);

    QWidget* control(int id) const;
    const IOOptionsDialog& state() const { return dialog; }

    void done(int result) override;

private:
    void build();
    void connectControls();
    void refresh();
    void ok();

    Instrument& run;
    IOOptionsDialog dialog;
    std::map<int, QWidget*> controls;
    QComboBox* outputDevices = nullptr;
    QComboBox* bufferSizes = nullptr;
    QComboBox* sampleRates = nullptr;
    QComboBox* midiDevices = nullptr;
    UpDownEdit* bufferCount = nullptr;
    UpDownEdit* midiChannel = nullptr;
    QLineEdit* latency = nullptr;
    QCheckBox* moveSliders = nullptr;
    QCheckBox* monitorInput = nullptr;
};

}  // namespace morsello
