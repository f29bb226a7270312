// A scripted session: start-up, sound, settings, play start with the recording, buffers, stop.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "morsello-render/render_options.h"

namespace morsello {

struct SessionIo {
    std::ostream& errors;  // one line per problem or message box
    // Called after every rendered buffer with the frames done and the full length; may be empty.
    std::function<void(int64_t framesDone, int64_t framesTotal)> progress;
};

struct SessionResult {
    int exitCode = 0;
    int64_t framesRendered = 0;
    bool stopRequested = false;
    int32_t activeGrainsAtEnd = 0;
    double renderSeconds = 0.0;  // wall-clock time spent rendering and recording buffers
};

// Runs the session the options describe and writes the recording to options.outputPath. Nothing
// is written unless the exit code is kExitSuccess.
SessionResult RunRenderSession(const RenderOptions& options, const SessionIo& io);

}  // namespace morsello
