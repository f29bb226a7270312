// The texts of --help and --version.
#include "morsello-render/usage_text.h"

namespace morsello {

// Supplies the program's two fixed texts, the option help and the version line, as views of string
// literals. The literals live as long as the program, so a caller may keep a view without copying
// it, and nothing is allocated or can fail. Both texts end with their own newline, so a caller
// that adds another prints a blank line. The defaults, ranges and exit codes in the help are plain
// words, not built from the constants the program uses, so a change to an option's behaviour has
// to be repeated here by hand.
std::string_view UsageText() {
    // The compiler joins these adjacent literals into one, so each row needs its own \n, and a
    // comma between rows would break the joining. The view's length is found by searching for the
    // terminating null, so a \0 inside the text would cut it short. Buffer rounding, worked with
    // the defaults: 10 s at 22050 is 220500 frames, which takes 54 buffers of 4096, or 221184
    // frames. An event at frame 5000 takes effect at 8192, the first buffer start not before it.
    // The boundary order described here is the one ApplyDueEvents and RenderBuffers carry out.
    return "Usage: morsello-render -o FILE [options]\n"
           "Renders a scripted Morsello session to a 16-bit WAV file, with no device and no window.\n"
           "\n"
           "  -o FILE                   the WAV file to write (required)\n"
           "  --sound FILE              the source sound (16-bit PCM WAV); default: the test tone\n"
           "  --rate HZ                 output frames per second, 8000..48000 (default 22050)\n"
           "  --stereo                  two output channels\n"
           "  --buffer-frames N         frames per buffer (default 4096)\n"
           "  --frames N                length in frames, rounded up to whole buffers\n"
           "  --seconds S               length in seconds, rounded up to whole buffers (default 10)\n"
           "  --patch BANKFILE:SLOT     recall slot 1..20 of a bank file before the --set moves\n"
           "  --set NAME=VALUE          a slider move before playback starts (NAME: LoopStart ... ChangeTime)\n"
           "  --at FRAME:NAME=VALUE     a slider move at the first buffer starting at or after FRAME\n"
           "  --stop-at FRAME           stop at the first buffer starting at or after FRAME\n"
           "  --hard-stop               stop at once instead of letting the grains fade out\n"
           "  --no-restart-loop         do not move the loop read point to the loop start at play\n"
           "  --sync-grain              start a grain at every loop wrap\n"
           "  --channels left|right|both  channel of a two-channel sound that grains read\n"
           "  --stats                   print the real-time factor and the vector instruction\n"
           "                            set used on stderr at the end\n"
           "\n"
           "Playing from MIDI:\n"
           "  --midi FRAME:BYTES        a short MIDI message at the first buffer starting at or after FRAME:\n"
           "                            1 to 3 bytes, decimal or 0x-hex, by commas (0x90,60,100); missing ones are 0\n"
           "  --midi-file FILE          the notes, controllers, programs, pressure and bends of a Standard\n"
           "                            MIDI File (format 0 or 1), at the frames their times fall in\n"
           "  --midi-channel N          the channel listened to: 0 every channel (default), or 1..16\n"
           "  --midi-response K=WORD    MIDI response entry K: 0 the note response word (default 1837),\n"
           "                            1..6 the expression responses (default 0)\n"
           "  --banks DIR               read the start-up banks A.mbk .. H.mbk from DIR first of all; program\n"
           "                            changes 1..20 choose their slots, 30..37 the banks, 0 the Default Patch\n"
           "With any MIDI event the output starts stopped: the file holds silence until a note starts the\n"
           "sound, and again once a MIDI stop has faded out. After the last MIDI event the render ends at the\n"
           "first buffer at which the output is stopped. With --midi-file and no --frames or --seconds the\n"
           "length is the last MIDI event's frame plus 10 s. At a buffer boundary the due --at and --midi\n"
           "apply in command-line order, then the file's events in their order, then --stop-at.\n"
           "  --help                    show this text\n"
           "  --version                 show the version\n"
           "\n"
           "For tests of the engine:\n"
           "  --counter-start N         the frame counter starts at N (0..4294967295) instead of 0,\n"
           "                            as after hours of play; the 32-bit counter wraps as it would\n"
           "  --threads N               N threads (1..64) mix the grains of a dense buffer; default: one\n"
           "                            per core, at most 8 (the output is the same whatever N)\n"
           "\n"
           "--set, --at and --midi apply in command-line order; for other options the last one counts.\n"
           "Exit codes: 0 done, 1 the sound or the output file failed, 2 bad input (nothing written).\n";
}

// MORSELLO_VERSION must expand to a quoted string literal, because it is joined to its neighbours
// at compile time; a bare number or a variable would not compile. With "1.2" the result would be
// morsello-render 1.2 and a newline.
std::string_view VersionText() { return "morsello-render " MORSELLO_VERSION "\n"; }

}  // namespace morsello
