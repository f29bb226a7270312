// The temporary input file, the instrument and the buffers the fuzz targets render.
#include "fuzz_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "output/playback.h"

namespace morsello::fuzz {

namespace {

constexpr int32_t kBufferFrames = 512;

struct TemporaryFile {
    std::string path;

    TemporaryFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morsello-fuzz-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot create a file in " + pattern);
        close(fd);
        path = pattern;
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

int64_t accepted = 0;

}  // namespace

const std::string& InputFile(const uint8_t* data, std::size_t size) {
    static const TemporaryFile file;
    // A reader may have deleted the file (an empty bank); "wb" makes it again.
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + file.path);
    return file.path;
}

std::unique_ptr<Instrument> NewInstrument() {
    auto instrument = std::make_unique<Instrument>();
    InitInstrument(*instrument);
    instrument->output.bufferFrames = kBufferFrames;
    // Every grain mixed on this thread, so that a fuzz run takes one core; the mix spread over
    // threads gives the same samples.
    instrument->engine.render.threading.workerCount = 0;
    return instrument;
}

void PlayBuffers(Instrument& instrument, int buffers) {
    BeginPlayback(instrument, PlayReason::PlayControl);
    std::vector<int16_t> out(static_cast<std::size_t>(kBufferFrames) * OutputChannels(instrument.output));
    for (int i = 0; i < buffers; ++i) RenderOutputBuffer(instrument, out.data());
}

void CountAccepted() { ++accepted; }

int64_t AcceptedInputs() { return accepted; }

}  // namespace morsello::fuzz
