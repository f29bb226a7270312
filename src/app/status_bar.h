// The main window's status bar: five parts with fixed right edges, parts 0 and 4 empty spacers.
#pragma once

#include <QStatusBar>

#include <array>
#include <string>
#include <string_view>

#include "app/window_geometry.h"

class QLabel;

namespace morsello {

constexpr int kStatusBarId = 4242;

class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent);

    // A text too long for its part is shown cut short with an ellipsis; text() gives it whole.
    void setText(int part, std::string_view text);
    const std::string& text(int part) const { return texts[part]; }
    QRect partRect(int part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeParts();
    int lastPartExtra() const;
    void showText(int part);

    std::array<QLabel*, kStatusPartCount> parts{};
    std::array<std::string, kStatusPartCount> texts;
};

}  // namespace morsello
