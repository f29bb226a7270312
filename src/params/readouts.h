// Parameter readouts: the status-bar texts that tell what a slider's value means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "params/parameter_store.h"

namespace morsello {

struct Instrument;
struct PlatformSeam;
struct SourceSound;
struct EngineTables;

constexpr int kChangeTimeControl = 1037;  // the text beside the change-time slider

// What the readouts need to know of the source sound.
struct SourceFacts {
    int32_t frames;
    uint32_t rate;  // frames per second
    bool testTone;
};

struct ReadoutTexts {
    std::string value;                     // status pane 2
    std::optional<std::string> figure;     // status pane 3; absent leaves the pane as it was
    std::optional<std::string> changeTime; // control 1037, for ChangeTime only
};

SourceFacts FactsOf(const SourceSound& source, const EngineTables& tables);

// The texts for a parameter, from the targets of the store (not the current values).
ReadoutTexts ComputeReadout(const ParameterStore& store, const SourceFacts& source, ParamId id);

// The text of control 1037 for a change time in 1/64 s.
std::string ChangeTimeText(int32_t changeTime);

// Shows the texts: pane 3 first, pane 2 last; for ChangeTime control 1037, then pane 2.
void ShowReadoutTexts(const PlatformSeam& seam, const ReadoutTexts& texts);

// Computes and shows the readout of a parameter after a slider move.
void ShowReadout(const Instrument& instrument, ParamId id);

}  // namespace morsello
