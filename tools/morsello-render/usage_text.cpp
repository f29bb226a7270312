// The texts of --help and --version.
#include "morsello-render/usage_text.h"

namespace morsello {

std::string_view UsageText() {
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
           "  --help                    show this text\n"
           "  --version                 show the version\n"
           "\n"
           "For tests of the engine:\n"
           "  --counter-start N         the frame counter starts at N (0..4294967295) instead of 0,\n"
           "                            as after hours of play; the 32-bit counter wraps as it would\n"
           "\n"
           "--set and --at apply in command-line order; for other options the last one counts.\n"
           "Exit codes: 0 done, 1 the sound or the output file failed, 2 bad input (nothing written).\n";
}

std::string_view VersionText() { return "morsello-render " MORSELLO_VERSION "\n"; }

}  // namespace morsello
