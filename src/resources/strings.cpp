// String-table texts, one row per text, in rising order of number.
#include "resources/strings.h"

#include <algorithm>
#include <array>

namespace morsello {

namespace {

// Looks up help and status texts by number in a table fixed at compile time. LoadString runs a
// binary search over the rows, which works only while their numbers rise, and a compile-time check
// holds the table to that. Slider help goes by control id and menu help by command id, while rows
// 1400 to 1412 and 1600 to 1606 repeat the ids and wordings of patch_texts.cpp. Some texts are
// printf-style formats that still need their arguments.
struct StringEntry {
    int id;
    // Refers to a string literal, so copying an entry copies no characters.
    std::string_view text;
};

// A new row goes where its number falls, not at the end; the array's size follows from the rows.
// Rows 1607, 5040, 5041 and 5050 hold printf conversions, so arguments must match them in type and
// order: 1607 takes a string and then an int, 5050 an int and then a long long, with %% printing
// one percent sign. The <Bank name> in 1602 is plain text, not a conversion.
constexpr std::array kStringTable = {
    // Help of the main window's two switches, shown as their tooltips.
    StringEntry{1031, "Start or stop the grains (Q stops at once)"},
    StringEntry{1032, "Record the output to a WAV file in the sound directory"},
    // Patch status texts: the numbers of the Default Patch button and the first slots.
    StringEntry{1400, "Restore the default patch (straight playback of sound)"},
    StringEntry{1401, "Deleted current patch"},
    StringEntry{1410, "This slot is empty. Shift-click to store current set of scrollbar values"},
    StringEntry{1411, "Stored current set of scrollbar values for grain generation"},
    StringEntry{1412, "Restore a patch for grain generation"},
    // Slider help texts: the number is the slider's control id.
    StringEntry{1500, "Set starting position for the currently used part of sound file"},
    StringEntry{1501, "Random deviation from start position of soundfile loop"},
    StringEntry{1502, "Set length of used part of sound file"},
    StringEntry{1503, "Degree of randomness for loop length"},
    StringEntry{1504, "Soundfile playback rate (distance between starting points of consecutive grains)"},
    StringEntry{1505, "Sets span of soundfile playback rate scroll (Rate range: +/-1.3 through +/-23)"},
    StringEntry{1506, "Amplitude modulation of distance in soundfile between consecutive grains"},
    StringEntry{1507, "Frequency of new grains"},
    StringEntry{1508, "Degree of randomness for grain generation frequency"},
    StringEntry{1509, "Amplitude modulation of grain frequency"},
    StringEntry{1510, "Grain length"},
    StringEntry{1511, "Degree of randomness for grain length"},
    StringEntry{1512, "Amplitude modulation of grain length"},
    StringEntry{1513, "Grain pitch (playback rate of each soundfile chunk)"},
    StringEntry{1514, "Degree of randomness for grain pitch"},
    StringEntry{1515, "Amplitude modulation of grain internal pitch"},
    StringEntry{1516, "Grain glissando (playback speed at end of grain)"},
    StringEntry{1517, "Degree of randomness for grain glissando"},
    StringEntry{1518, "Amplitude modulation of grain glissando"},
    StringEntry{1519, "Attack in percents of grain length"},
    StringEntry{1520, "Attack randomness"},
    StringEntry{1521, "Decay in percents of grain length"},
    StringEntry{1522, "Decay randomness"},
    StringEntry{1523, "Sets output amplitude"},
    StringEntry{1524, "Amplitude modulation of output amp (compress/expand)"},
    StringEntry{1525, "Panning randomness"},
    StringEntry{1526, "Amplitude modulation of panning randomness"},
    StringEntry{1527, "Sets the time it will take for scroll value changes to take full effect"},
    // Bank status texts, and the bank-name edit's prompt.
    StringEntry{1600, "View a different patch bank"},
    StringEntry{1601, "Loaded a patch bank file into current bank"},
    StringEntry{1602, "Saved current patch bank as <Bank name>.mbk"},
    StringEntry{1603, "Closed current patch bank"},
    StringEntry{1604, "You must name this bank to save as a file"},
    StringEntry{1605, "Nothing to save in bank"},
    StringEntry{1606, "Bank Name?"},
    StringEntry{1607, "Values out of range in bank %s, limited to their sliders' range: %d"},
    // Names of the stored settings, and what reading them can say.
    StringEntry{5002, "Sample rate"},
    StringEntry{5004, "Sound buffers"},
    StringEntry{5006, "Output file"},
    StringEntry{5009, "Sound options"},
    StringEntry{5020, "MIDI input channel"},
    StringEntry{5022, "MIDI input device"},
    StringEntry{5023, "MIDI monitor"},
    StringEntry{5030, "MIDI response (0)"},
    StringEntry{5031, "MIDI response (1)"},
    StringEntry{5032, "MIDI response (2)"},
    StringEntry{5033, "MIDI response (3)"},
    StringEntry{5034, "MIDI response (4)"},
    StringEntry{5035, "MIDI response (5)"},
    StringEntry{5036, "MIDI response (6)"},
    StringEntry{5040, "Output device %s not found: using the default"},
    StringEntry{5041, "MIDI input device %s not found: using %s"},
    StringEntry{5050, "Load %d%%, %lld xruns"},
    StringEntry{5060, "Sound view"},
    StringEntry{5061, "Stop playing to load a soundfile"},
    // Menu help texts: the number is the menu item's command id.
    StringEntry{40001, "Load a 16-bit WAV soundfile into memory for chopping"},
    StringEntry{40003, "Quits program"},
    StringEntry{40004, "Opens dialog to configure MIDI input and sound output options"},
    StringEntry{40006, "About Nibbet"},
    StringEntry{40007, "Use 50 Hz sine wave as base sound"},
    StringEntry{40010, "Open window of four patches -- mix between patches by mouse control"},
    StringEntry{40014, "Input from left channel of sound file"},
    StringEntry{40015, "Input from right channel of sound file"},
    StringEntry{40016, "Switch between using numbered output files (01-99) or reusing the same file every time."},
    StringEntry{40017, "Respond to MIDI program changes"},
    StringEntry{40018, "Configuration of MIDI note/pitchbend and velocity/aftertouch response"},
    StringEntry{40030, "Reset sound loop when start playback"},
    StringEntry{40031, "Force a grain each time sound loops"},
    StringEntry{40032, "Output stereo audio (you may need to review buffer settings)"},
    StringEntry{40033, "Fade out at stop play to avoid clicks in output"},
    StringEntry{40040, "Show the soundfile's waveform with the loop and the grains now sounding"},
};

// A row in the wrong place stops the build here; otherwise the binary search could miss rows that
// are there. Rows with equal numbers pass, because neither is less than the other, and LoadString
// would then find the first of them.
static_assert(std::is_sorted(kStringTable.begin(), kStringTable.end(),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }),
              "the string table is searched by number and must stay in rising order");

}  // namespace

// A text that is found is a whole literal, so its data ends in a zero byte and can serve as a C
// format string. The empty view has a null data pointer, so test for empty before passing data on.
std::string_view LoadString(int id) {
    // The comparison takes a row and a bare number, so no entry has to be built for the search.
    const auto* entry = std::lower_bound(kStringTable.begin(), kStringTable.end(), id,
                                         [](const StringEntry& e, int wanted) { return e.id < wanted; });
    // The search stops at the next higher row when a number has none: 1402 lands on 1410, and
    // comparing the numbers turns that into an empty text. For 50000, above the last row, it gives
    // the end, so that test has to come before entry is read.
    return entry != kStringTable.end() && entry->id == id ? entry->text : std::string_view{};
}

}  // namespace morsello
