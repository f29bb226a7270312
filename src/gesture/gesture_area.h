// The gesture window's square area: the sunken frame, the raised marker and the faint shade of
// the corner weights; mouse and arrow keys go to the core as points of the dialog's client area.
#pragma once

#include <QWidget>

#include "gesture/gesture_state.h"

namespace morsello {

class GestureArea : public QWidget {
public:
    // Placed over the area's pixel edges in its dialog: from (left, top), right - left across
    // and bottom - top down, so the frame lies on the edges.
    GestureArea(GestureDialog& dialog, QWidget* parent);

    // Whether the shade of the weights is drawn (while playback from the window blends).
    void setShading(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint dialogPoint(const QMouseEvent* event) const;

    GestureDialog& dialog;
    bool shading = false;
};

}  // namespace morsello
