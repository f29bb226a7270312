// The sound view: the loaded sound's waveform, the loop region and the grains now sounding.
#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound_snapshot.h"
#include "soundfile/sound_overview.h"

namespace morsello {

struct Instrument;

constexpr int kSoundViewControl = 1098;

// Looks at the instrument at most 30 times a second. A sound it has not seen yet gets its
// overview computed on a worker thread from a copy of the samples, and handed back to the main
// thread; a snapshot newer than the one shown is copied and painted. The view reads the
// instrument only on the main thread, and never writes it.
class SoundView : public QWidget {
public:
    SoundView(const Instrument& instrument, QWidget* parent);

    // What the view shows now: the overview of the current sound (empty while it is computed)
    // and the snapshot of the last look.
    const std::vector<OverviewColumn>& overview() const { return columns; }
    bool overviewPending() const { return pending != 0; }
    const SoundSnapshot& shown() const { return snapshot; }

    // One look at the instrument, as the timer takes it.
    void look();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startOverview();
    void takeOverview(uint32_t generation, std::vector<OverviewColumn> result);

    const Instrument& run;
    QTimer timer;
    // The sound the overview is of, or is being computed for.
    const int16_t* overviewSamples = nullptr;
    int32_t overviewFrames = 0;
    int overviewChannels = 0;
    std::string overviewPath;
    uint32_t generation = 0;  // of the newest overview asked for; older results are dropped
    uint32_t pending = 0;     // generation still being computed, 0 when none
    std::vector<OverviewColumn> columns;
    SoundSnapshot snapshot;
};

}  // namespace morsello
