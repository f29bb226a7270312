// The "Configure MIDI Response Options" dialog window: its controls by id, every notification
// handed to the dialog's handlers, which reach the controls through a seam of the window's own.
#pragma once

#include <QDialog>

#include <map>

#include "app/instrument.h"
#include "midi/response_dialog.h"

class QSlider;

namespace morsello {

class UpDownEdit;

class ResponseWindow : public QDialog {
public:
    ResponseWindow(Instrument& instrument, QWidget* parent);

    QWidget* control(int id) const;

    // Cancel, Escape and the close box put the settings back; OK has kept them already.
    void done(int result) override;

private:
    void build();
    void buildNoteGroup();
    void buildExpressionGroup();
    void connectControls();
    // Hands a notification to the handlers and closes the window when they say so.
    void notify(int id, ResponseNotification notification, int selected = -1);
    void ok();

    Instrument& run;
    ResponseDialog dialog;
    PlatformSeam seam;  // the instrument's, with the control entries addressing this window
    std::map<int, QWidget*> controls;
    std::map<int, UpDownEdit*> percentBoxes;  // by edit id
    QSlider* bendRange = nullptr;
    bool closed = false;
};

}  // namespace morsello
