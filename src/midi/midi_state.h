// The MIDI state: the settings block the option dialogs copy, the play state of the keyboard and
// the controller steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/slider_table.h"

namespace morsello {

// Entry 0 is the NoteResponse word, entries 1 to 6 the expression responses.
constexpr int kResponseEntries = 7;
constexpr int kFirstExpression = 1;
using MidiResponse = std::array<uint32_t, kResponseEntries>;

// The NoteResponse word: each field of the block below keeps its value in its bit position, so
// the word is the sum of the fields plus the bend range times 256.
constexpr int32_t kNoteToPitch = 1;
constexpr int32_t kStopAtNewNote = 2;    // stop mode "New Note on"
constexpr int32_t kStopAtNoteOff = 4;    // stop mode "(Untied) Note off"
constexpr int32_t kResetOnNewNote = 8;
constexpr int32_t kResetOnTiedNote = 16;
constexpr int32_t kProgramChange = 32;
constexpr int32_t kMaxBendRange = 24;    // semitones
constexpr uint32_t kDefaultNoteResponse = 1837;  // note to pitch, stop at note off, reset on a new
                                                 // note, program changes, bend range 7

// Source bits of an expression entry (bits 24 to 27).
constexpr uint32_t kNoteValueSource = 0x1000000;
constexpr uint32_t kBendSource = 0x2000000;
constexpr uint32_t kVelocitySource = 0x4000000;
constexpr uint32_t kPressureSource = 0x8000000;
constexpr uint32_t kSourceBits = 0xF000000;

constexpr int32_t kOmni = 0;           // channel setting: every channel
constexpr int32_t kNoMidiDevice = -1;  // selected device "None"

// The first twenty fields, in this order and nothing else: the response and the I/O options
// dialogs copy the whole block when they open and put it back on Cancel.
struct MidiSettings {
    int32_t deviceCount = 0;
    std::vector<std::string> deviceList;  // names of the input ports, made by InitMIDIinput
    int32_t selectedDevice = 0;           // index into deviceList, or kNoMidiDevice
    bool deviceOpen = false;              // the selected device is open and started
    int32_t channel = kOmni;              // kOmni, or 1 to 16: only that channel
    bool moveSliders = true;              // MIDI changes move the sliders as they happen
    bool monitorInput = true;             // messages that pass are shown in the status bar
    MidiResponse response = {kDefaultNoteResponse, 0, 0, 0, 0, 0, 0};
    // Decoded from response[0]; these start as the default word decodes.
    int32_t noteToPitch = kNoteToPitch;       // 0 or kNoteToPitch
    int32_t stopMode = kStopAtNoteOff;        // kStopAtNewNote or kStopAtNoteOff
    int32_t resetOnNewNote = kResetOnNewNote; // 0 or kResetOnNewNote
    int32_t resetOnTiedNote = 0;              // 0 or kResetOnTiedNote
    int32_t programChange = kProgramChange;   // 0 or kProgramChange
    int32_t bendRange = 7;                    // semitones, 0 to kMaxBendRange

    bool operator==(const MidiSettings&) const = default;
};

constexpr int32_t kNoNote = -1;

struct MidiState {
    MidiSettings settings;
    // The keyboard as the messages left it; not part of the block.
    int32_t currentNote = kNoNote;  // key 0 to 127 of the sounding note
    int32_t velocity = -1;          // spread velocity 0 to 128 of the current note, -1 for none
    int32_t bend = 0;               // 0 at the centre, -16384 to 16511
    int32_t pressure = 0;           // spread pressure 0 to 128
    uint32_t lastMonitored = 0;     // the message last passed to the monitor
    // Controller steps per parameter: (max - min) / 128 and (max - min) / 16384.
    std::array<float, kParamCount> coarseStep{};
    std::array<float, kParamCount> fineStep{};
};

// The fields 15 to 20 of the block from the NoteResponse word; the bend range is limited to 24.
void DecodeNoteResponse(MidiSettings& settings);

// The NoteResponse word the fields give: (bend range AND 31) x 256 plus the other fields.
uint32_t EncodeNoteResponse(const MidiSettings& settings);

// From (bits 8 to 14) and To (bits 0 to 6) of every expression entry brought into the dialog's 0
// to 100 percent: stored settings are read unchecked, and a larger percent drives a parameter past
// the top of its slider, where the engine's formulas are not defined.
constexpr uint32_t kMaxResponsePercent = 100;
void LimitResponsePercents(MidiSettings& settings);

// Both step arrays from the slider table.
void ComputeControllerSteps(MidiState& midi);

}  // namespace morsello
