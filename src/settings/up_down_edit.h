// An edit box with an up-down control attached: the arrows (buttons or keys) step a number
// within a range and write it into the box; typing is left to the box's owner.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QToolButton;

namespace morsello {

class UpDownEdit : public QWidget {
public:
    UpDownEdit(int editId, int upDownId, QWidget* parent);

    QLineEdit* edit() const { return box; }
    void setRange(int minimum, int maximum);
    // Called with the new position after each step the range allowed.
    void setStepHandler(std::function<void(int position)> handler) { onStep = std::move(handler); }
    // Called with the box's text when it loses the keyboard focus.
    void setFocusLostHandler(std::function<void(const QString& text)> handler) { onFocusLost = std::move(handler); }
    void step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box;
    QToolButton* up;
    QToolButton* down;
    int low = 0;
    int high = 100;
    std::function<void(int)> onStep;
    std::function<void(const QString&)> onFocusLost;
};

}  // namespace morsello
