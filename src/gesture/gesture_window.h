// The "Patch gesture" dialog: four corner lists, Play, Record, Close and the gesture area, laid
// out in dialog units of the main window's font; every event goes to the core's handlers.
#pragma once

#include <QDialog>

#include <array>
#include <map>

#include "app/instrument.h"
#include "gesture/gesture_state.h"

class QComboBox;
class QPushButton;

namespace morsello {

class GestureArea;

class GestureWindow : public QDialog {
public:
    GestureWindow(Instrument& instrument, QWidget* parent);

    QWidget* control(int id) const;
    GestureArea* area() const { return gestureArea; }
    const GestureDialog& state() const { return dialog; }

    // Close, Escape and the close box: the core's close first.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    void refresh();

    Instrument& run;
    GestureDialog dialog;
    std::map<int, QWidget*> controls;
    std::array<QComboBox*, kCornerCount> lists{};
    QPushButton* play = nullptr;
    GestureArea* gestureArea = nullptr;
};

}  // namespace morsello
