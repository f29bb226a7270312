// The controls of the main window's two layouts, placed in dialog units of the window's font.
#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

#include <array>
#include <map>

#include "app/window_geometry.h"
#include "params/slider_table.h"

class QButtonGroup;
class QWidget;

namespace morsello {

class SliderWidget;

constexpr int kChangeTimeText = 1037;

// The colour of the Record switch while it is pressed.
inline const QColor kRecordingRed{200, 30, 30};

// Dialog units as a dialog measures them: a quarter of the font's mean character width
// across, an eighth of its height down.
struct DialogUnits {
    double baseX;
    double baseY;

    int x(double units) const;
    int y(double units) const;
};

DialogUnits DialogUnitsOf(const QWidget& widget);

// Sets a widget's geometry from a rectangle in dialog units, each edge rounded on its own.
void PlaceInDialogUnits(QWidget* widget, const DialogUnits& du, double left, double top, double width, double height);

// The compact layout is for small screens: it takes 7.5 points when the desktop's font is
// larger. The large layout keeps the desktop's font.
QFont WindowFont(WindowLayout layout, QFont desktop);

struct WindowControls {
    std::map<int, QWidget*> byId;  // every control that has an id, group boxes included
    std::array<SliderWidget*, kParamCount> sliders{};
    QButtonGroup* bankRadios = nullptr;   // 1600 to 1607
    QButtonGroup* patchRadios = nullptr;  // 1400 and the slot buttons
    QSize size;                           // of the panel that holds them
};

// Creates every control of the layout as a child of panel. Columns and the bank panel grow
// beyond the layout's own dialog units where the font's texts would not fit otherwise.
WindowControls BuildWindowPanel(QWidget* panel, WindowLayout layout);

QWidget* FindControl(const WindowControls& controls, int id);

}  // namespace morsello
