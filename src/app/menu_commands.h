// The commands of the main window's menu, Escape and the close box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morsello {

struct Instrument;

// Shown while a chosen sound file loads (the wait cursor): true before, false after.
using BusyIndicator = std::function<void(bool busy)>;

// Carries out a menu command; kCancelCommand (Escape, the close box) is the exit command. Ids
// without a command are ignored.
void OnMenuCommand(Instrument& instrument, int id, const BusyIndicator& busy = {});

// "Load &Wav Soundfile...": the file-open dialog, then the load. On success the sound path and
// the sound directory follow the file; on failure the test tone is back (the loader has said why).
void LoadSoundCommand(Instrument& instrument, const BusyIndicator& busy = {});

// Loads the sound file at path as the load command does once a file is chosen.
void LoadSoundPath(Instrument& instrument, const std::string& path, const BusyIndicator& busy = {});

// A sound file dropped on the window: loaded as by the load command, or, while that command's item
// is greyed, refused with the reason in the message pane. Returns whether it was loaded or tried.
bool DropSoundFile(Instrument& instrument, const std::string& path, const BusyIndicator& busy = {});

// "Use &Test Tone": the loaded sound's samples go, its loudness table stays and keeps driving the
// "a->" modulations. Nothing happens when the test tone already plays.
void UseTestToneCommand(Instrument& instrument);

// "&Left Channel" flips bit 1, "&Right Channel" bit 2 of the channel selection; a selection that
// would become empty takes the other channel instead.
int32_t ToggledChannels(int32_t channelSelect, int32_t bit);

// "Output &Stereo": the output format and the buffers follow the new channel count.
void OutputStereoCommand(Instrument& instrument);

// Exit: writes the settings, saves every changed bank (a cancelled save keeps the program running), shuts the engine
// down, which finishes an open recording, and ends the program with result 1.
void ExitCommand(Instrument& instrument);

// The window caption: "Morsello" with the test tone, "<file title> - Nibbet chops it" with a sound.
std::string WindowCaption(const Instrument& instrument);

}  // namespace morsello
