// Placing the status bar's parts and showing their texts.
#include "app/status_bar.h"

#include <QLabel>
#include <QResizeEvent>

#include "app/window_layout.h"

namespace morsello {

// Keeps the whole text of each part in texts, while its label shows only what fits. A resize, or a
// last-part text of a new length, runs placeParts, which recomputes the edges, moves the labels
// and refits every text. Any other new text is refitted alone by showText.
StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    setProperty("controlId", kStatusBarId);
    for (int part = 0; part < kStatusPartCount; ++part) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        const bool spacer = part == 0 || part == kStatusPartCount - 1;
        label->setFrameStyle(spacer ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
        label->setIndent(3);
        parts[part] = label;
    }
    setMinimumHeight(fontMetrics().height() + 8);
}

void StatusBar::setText(int part, std::string_view text) {
    if (part < 0 || part >= kStatusPartCount) return;
    // Must be worked out before the next line overwrites the old text. Going from "9%" to "10%"
    // moves the edges; "10%" to "11%" refits only the last label.
    const bool lastPartResized = part == kStatusPartCount - 1 && texts[part].size() != text.size();
    texts[part] = std::string(text);
    // Set before placing, because lastPartExtra reads the label's frame width.
    if (part == kStatusPartCount - 1)
        parts[part]->setFrameStyle(text.empty() ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
    if (lastPartResized)
        placeParts();
    else
        showText(part);
}

QRect StatusBar::partRect(int part) const { return parts[part]->geometry(); }

void StatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    placeParts();
}

void StatusBar::placeParts() {
    const std::array<int, kStatusPartCount> edges =
        StatusPartEdges(width(), DialogUnitsOf(*this).baseX / 4.0, lastPartExtra());
    int left = 0;
    for (int part = 0; part < kStatusPartCount; ++part) {
        // The last edge is the marker -1, not a position, so it is replaced by the full width.
        const int right = edges[part] == kStatusRightEnd ? width() : edges[part];
        // In a narrow window an edge can fall left of the one before it; the part then gets width
        // 0 instead of a negative one.
        parts[part]->setGeometry(left, 2, std::max(0, right - left), height() - 3);
        left = right;
        showText(part);
    }
}

// The last part grows to show the render load whole; without a text it is the narrow spacer.
int StatusBar::lastPartExtra() const {
    const std::string& text = texts[kStatusPartCount - 1];
    if (text.empty()) return 0;
    const QLabel* label = parts[kStatusPartCount - 1];
    return label->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + label->indent() * 2 + 2 * label->frameWidth() + 4;
}

void StatusBar::showText(int part) {
    QLabel* label = parts[part];
    const QString full = QString::fromStdString(texts[part]);
    const int room = label->contentsRect().width() - label->indent() * 2;
    label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, room)));
    // Only a shortened text gets a tooltip; the empty string removes one left from an earlier
    // text.
    label->setToolTip(label->text() == full ? QString() : full);
}

}  // namespace morsello
