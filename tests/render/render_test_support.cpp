// Running morsello-render in tests and reading back the files it writes.
#include "render/render_test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace morsello::testing {

namespace {

// Offsets in the recording's 48-byte header.
constexpr std::size_t kRiffSizeAt = 4;
// The bits field ends at byte 36 and the data tag starts at 40, so the reader passes over the four
// bytes between them.
constexpr std::size_t kFmtSizeAt = 16;
constexpr std::size_t kFormatTagAt = 20;
constexpr std::size_t kChannelsAt = 22;
constexpr std::size_t kRateAt = 24;
constexpr std::size_t kAverageBytesAt = 28;
constexpr std::size_t kBlockAlignAt = 32;
constexpr std::size_t kBitsAt = 34;
constexpr std::size_t kDataTagAt = 40;
constexpr std::size_t kDataSizeAt = 44;
constexpr std::size_t kHeaderSize = 48;

// Does no length check of its own: ReadRenderedWav first makes sure of 48 bytes, and the last tag
// it asks for ends at byte 44.
bool TagAt(const Bytes& bytes, std::size_t at, std::string_view tag) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + at), tag.size()) == tag;
}

// A single quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
// and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<RenderedWav> ReadRenderedWav(const std::filesystem::path& path) {
    const Bytes bytes = ReadFileBytes(path);
    if (bytes.size() < kHeaderSize || !TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVEfmt ") ||
        !TagAt(bytes, kDataTagAt, "data"))
        return std::nullopt;
    RenderedWav wav;
    wav.riffSize = U32At(bytes, kRiffSizeAt);
    wav.formatChunkSize = U32At(bytes, kFmtSizeAt);
    wav.formatTag = U16At(bytes, kFormatTagAt);
    wav.channels = U16At(bytes, kChannelsAt);
    wav.rate = U32At(bytes, kRateAt);
    wav.averageBytes = U32At(bytes, kAverageBytesAt);
    wav.blockAlign = U16At(bytes, kBlockAlignAt);
    wav.bits = U16At(bytes, kBitsAt);
    wav.dataSize = U32At(bytes, kDataSizeAt);
    wav.fileSize = bytes.size();
    // Reads to the end of the file and not to dataSize, so the two can differ. An odd last byte is
    // dropped: a file of 51 bytes gives one sample.
    for (std::size_t at = kHeaderSize; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<int16_t>(U16At(bytes, at)));
    return wav;
}

// Needs first <= last <= wav.Frames(). In a stereo file frames [2, 5) are samples 4 to 9.
std::vector<int16_t> FrameRange(const RenderedWav& wav, std::size_t first, std::size_t last) {
    const auto begin = wav.samples.begin() + static_cast<std::ptrdiff_t>(first * wav.channels);
    const auto end = wav.samples.begin() + static_cast<std::ptrdiff_t>(last * wav.channels);
    return std::vector<int16_t>(begin, end);
}

bool AllSilent(const std::vector<int16_t>& samples) {
    for (const int16_t s : samples)
        if (s != 0) return false;
    return true;
}

// For an action other than Render no session runs: command holds the parse result and errors stays
// empty.
InProcessRun RunInProcess(const std::vector<std::string>& words) {
    InProcessRun run;
    const std::vector<std::string_view> args(words.begin(), words.end());
    run.command = ParseRenderCommand(args);
    if (run.command.action != RenderAction::Render) return run;
    std::ostringstream errors;
    run.result = RunRenderSession(run.command.options, SessionIo{errors, {}});
    run.errors = errors.str();
    return run;
}

ToolRun RunTool(const std::vector<std::string>& words, const TempDir& scratch, const std::string& shellSetup) {
    ToolRun run;
    const char* program = std::getenv("MORSELLO_RENDER");
    if (!program) {
        run.err = "MORSELLO_RENDER is not set";
        return run;
    }
    const std::filesystem::path out = scratch.path / "tool.stdout";
    const std::filesystem::path err = scratch.path / "tool.stderr";
    // shellSetup goes in unquoted and must bring its own separator. "ulimit -f 16; " is a command
    // before the program, while "timeout 60 " becomes the command that runs it.
    std::string command = shellSetup + Quoted(program);
    for (const std::string& word : words) command += " " + Quoted(word);
    command += " > " + Quoted(out.string()) + " 2> " + Quoted(err.string()) + " < /dev/null";
    const int status = std::system(command.c_str());
    // exitCode stays -1 when the shell could not be started or was itself ended by a signal.
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = FileText(out);
    run.err = FileText(err);
    return run;
}

// dir is declared before the strings, so it exists when their files are made in it.
TestSounds::TestSounds()
    : stereo(Sox(dir, "stereo.wav", "-n -r 22050 -c 2 -b 16", "synth 1 sine 440 sine 1250")),
      mono(Sox(dir, "mono.wav", "-n -r 22050 -c 1 -b 16", "synth 1 sine 440")),
      notWav(dir.Write("not-a-sound.wav", Bytes{'h', 'e', 'l', 'l', 'o', '\n'})) {}

const TestSounds& Sounds() {
    static const TestSounds sounds;
    return sounds;
}

}  // namespace morsello::testing
