// morsello-render: renders a scripted session to a WAV file from the command line.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "engine/grain_vectors.h"
#include "morsello-render/outcome.h"
#include "morsello-render/render_options.h"
#include "morsello-render/render_progress.h"
#include "morsello-render/render_session.h"
#include "morsello-render/usage_text.h"

// Turns the arguments into one command, which either prints a text and exits or runs a whole
// session. Progress, errors and statistics share standard error, leaving standard output to the
// help and version texts. The exit code of a render is the session's own.
int main(int argc, char** argv) {
    using namespace morsello;
    // Skips the program name; the views point into argv, which lasts as long as main.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommand command = ParseRenderCommand(args);
    switch (command.action) {
    case RenderAction::Help: std::cout << UsageText(); return kExitSuccess;
    case RenderAction::Version: std::cout << VersionText(); return kExitSuccess;
    case RenderAction::BadInput: ReportLine(std::cerr, command.error + " (see --help)"); return kExitBadInput;
    case RenderAction::Render: break;
    }

    const RenderOptions& options = command.options;
    ProgressLine progress{std::cerr, options.rate};
    SessionIo io{std::cerr, {}};
    // Without a terminal the callback stays empty. It holds progress by reference, so progress
    // must outlive the session's run.
    if (isatty(STDERR_FILENO) && WantsProgress(RenderFrameCount(options), options.rate))
        io.progress = [&progress](int64_t done, int64_t total) { ShowProgress(progress, done, total); };
    const SessionResult result = RunRenderSession(options, io);
    EndProgress(progress);
    // Statistics follow only a successful render, after the progress line has ended.
    if (options.stats && result.exitCode == kExitSuccess)
        ReportLine(std::cerr, StatsLine(result.framesRendered, options.rate, result.renderSeconds) + ", grains mixed with " +
                                  VectorTargetName() + " vectors");
    return result.exitCode;
}
