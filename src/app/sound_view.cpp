// Drawing the sound view and computing its overview off the main thread.
#include "app/sound_view.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <memory>

#include "app/instrument.h"
#include "engine/fixed_point.h"

namespace morsello {

namespace {

constexpr int kLookInterval = 34;  // ms: at most 30 looks, and so 30 repaints, a second

const QColor kBackground(24, 26, 30);
const QColor kWave(110, 150, 190);
const QColor kLoop(230, 200, 90, 48);
const QColor kLoopEdge(230, 200, 90);
const QColor kReadPoint(250, 250, 250);
const QColor kGrain(255, 140, 60);

// A 28-bit phase (the whole sound is 2^28) to an x coordinate across width.
double XOf(int64_t phase, int width) { return static_cast<double>(phase) * width / kPhaseOne; }

// The loop region, wrapped around the sound's end as positions wrap, drawn as one or two bands.
void PaintLoop(QPainter& painter, const SoundSnapshot& s, const QRect& area) {
    int64_t start = s.loopStart;
    int64_t length = s.loopLength;
    if (length < 0) {  // a negative length runs back from the start
        start += length;
        length = -length;
    }
    length = std::min<int64_t>(length, kPhaseOne);
    start = ((start % kPhaseOne) + kPhaseOne) % kPhaseOne;
    const int w = area.width();
    const auto band = [&](int64_t from, int64_t to) {
        const QRectF r(XOf(from, w), area.top(), std::max(1.0, XOf(to, w) - XOf(from, w)), area.height());
        painter.fillRect(r, kLoop);
    };
    band(start, std::min<int64_t>(start + length, kPhaseOne));
    if (start + length > kPhaseOne) band(0, start + length - kPhaseOne);
    painter.setPen(kLoopEdge);
    const double edge = XOf(start, w);
    painter.drawLine(QPointF(edge, area.top()), QPointF(edge, area.bottom()));
    const double read = XOf(WrapAdd(s.loopStart, s.loopPosition) & kPhaseMask, w);
    painter.setPen(kReadPoint);
    painter.drawLine(QPointF(read, area.top()), QPointF(read, area.top() + area.height() / 4.0));
}

// Each pixel column draws the extremes of the overview columns it covers.
void PaintWave(QPainter& painter, const std::vector<OverviewColumn>& columns, const QRect& area) {
    if (columns.empty()) return;
    painter.setPen(kWave);
    const double middle = area.top() + area.height() / 2.0;
    const double scale = area.height() / 2.0 / 32768.0;
    const size_t count = columns.size();
    for (int x = 0; x < area.width(); ++x) {
        const size_t first = static_cast<size_t>(x) * count / static_cast<size_t>(area.width());
        const size_t last = std::max(first + 1, static_cast<size_t>(x + 1) * count / static_cast<size_t>(area.width()));
        int low = 32767;
        int high = -32768;
        for (size_t c = first; c < std::min(last, count); ++c) {
            low = std::min<int>(low, columns[c].low);
            high = std::max<int>(high, columns[c].high);
        }
        painter.drawLine(QPointF(x + 0.5, middle - high * scale), QPointF(x + 0.5, middle - low * scale));
    }
}

// A grain is a short mark at its source position, as bright as its envelope is loud.
void PaintGrains(QPainter& painter, const SoundSnapshot& s, const QRect& area) {
    const double top = area.top() + area.height() * 0.2;
    const double bottom = area.top() + area.height() * 0.8;
    for (int i = 0; i < s.markCount; ++i) {
        const GrainMark& mark = s.grains[static_cast<size_t>(i)];
        QColor colour = kGrain;
        colour.setAlpha(40 + mark.level * 215 / 32767);
        painter.setPen(colour);
        const double x = XOf(mark.position, area.width());
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
}

}  // namespace

SoundView::SoundView(const Instrument& instrument, QWidget* parent) : QWidget(parent), run(instrument) {
    setProperty("controlId", kSoundViewControl);
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer.setInterval(kLookInterval);
    connect(&timer, &QTimer::timeout, this, [this] { look(); });
}

void SoundView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    look();
    timer.start();
}

void SoundView::hideEvent(QHideEvent* event) {
    timer.stop();
    QWidget::hideEvent(event);
}

void SoundView::look() {
    const SourceSound& source = run.engine.source;
    if (source.samples != overviewSamples || source.frames != overviewFrames || source.channels != overviewChannels ||
        run.soundPath != overviewPath)
        startOverview();
    if (run.soundSnapshot.buffers != snapshot.buffers) {
        snapshot = run.soundSnapshot;
        update();
    }
}

void SoundView::startOverview() {
    const SourceSound& source = run.engine.source;
    overviewSamples = source.samples;
    overviewFrames = source.frames;
    overviewChannels = source.channels;
    overviewPath = run.soundPath;
    columns.clear();
    pending = ++generation;
    update();
    // The worker reads a copy: the engine may replace the samples while it runs.
    const size_t count = source.samples ? static_cast<size_t>(source.frames) * static_cast<size_t>(source.channels) : 0;
    auto samples = std::make_shared<const std::vector<int16_t>>(source.samples, source.samples + count);
    const int32_t frames = source.frames;
    const int channels = source.channels;
    const uint32_t asked = generation;
    QPointer<SoundView> view(this);
    QThreadPool::globalInstance()->start([samples, frames, channels, asked, view] {
        std::vector<OverviewColumn> result = ComputeOverview(*samples, frames, channels);
        // Back on the main thread, where the view may be gone already.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, asked, result = std::move(result)]() mutable {
                if (view) view->takeOverview(asked, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void SoundView::takeOverview(uint32_t asked, std::vector<OverviewColumn> result) {
    if (asked != generation) return;  // a newer sound came while this one was computed
    columns = std::move(result);
    pending = 0;
    update();
}

void SoundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, kBackground);
    PaintLoop(painter, snapshot, area);
    PaintWave(painter, columns, area);
    PaintGrains(painter, snapshot, area);
}

}  // namespace morsello
