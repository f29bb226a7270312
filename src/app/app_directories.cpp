// Finding and preparing the program, patches and sound directories.
#include "app/app_directories.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace morsello {

namespace {

// Every directory in the result is derived from the program directory. FindAppDirectories settles
// that first, looks for the desktop entry relative to it, and uses the answer to place the patches
// and sound directories. Names are appended by plain concatenation, so the program and patches
// paths must keep their final slash.
constexpr const char* kPatchesName = "Patches/";
// Where the install rules put the desktop entry, from the bin directory.
constexpr const char* kInstalledDesktopEntry = "../share/applications/" MORSELLO_APP_ID ".desktop";

// An empty text becomes "/", the root, so PreparePatchesDirectory rules out an empty user data
// directory before calling this.
std::string WithTrailingSlash(std::string directory) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

}  // namespace

std::string StripTrailingSlash(std::string directory) {
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory;
}

// The slash stays with the directory, so DirectoryOf and FileTitleOf together give back the path:
// "/opt/a.wav" splits into "/opt/" and "a.wav".
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileTitleOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramDirectory(const DirectoryFacts& facts) {
    // A bare executable name has no directory part and falls through to the current directory,
    // just as an unknown executable does.
    if (facts.executable && !DirectoryOf(*facts.executable).empty()) return DirectoryOf(*facts.executable);
    return WithTrailingSlash(facts.currentDirectory);
}

std::string ChooseSoundDirectory(const std::optional<std::string>& sfdir, const std::string& programDirectory,
                                 bool programDirectoryWritable, const std::string& home) {
    if (sfdir) return StripTrailingSlash(*sfdir);
    return StripTrailingSlash(programDirectoryWritable ? programDirectory : home);
}

bool IsWritableDirectory(const std::string& directory) {
    std::error_code error;
    // Creating a file in a directory takes search permission as well as write permission. The
    // error_code overload returns false instead of throwing when the path cannot be examined.
    return std::filesystem::is_directory(directory, error) && ::access(directory.c_str(), W_OK | X_OK) == 0;
}

bool MakeWritableDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);  // an existing directory is no error
    return IsWritableDirectory(directory);
}

bool IsInstalledProgram(const std::string& programDirectory) {
    std::error_code error;
    return std::filesystem::is_regular_file(programDirectory + kInstalledDesktopEntry, error);
}

std::string PreparePatchesDirectory(const std::string& programDirectory, bool installed,
                                    const std::string& userDataDirectory) {
    const std::string beside = programDirectory + kPatchesName;
    // The order of the tests matters: an installed program never reaches MakeWritableDirectory,
    // which would create the directory. Without a user data directory the path beside the program
    // is returned untested.
    if (userDataDirectory.empty() || (!installed && MakeWritableDirectory(beside))) return beside;
    // Not created here: a user who never saves a bank gets no directory, and a failure shows at
    // the save that needs it.
    return WithTrailingSlash(userDataDirectory) + kPatchesName;
}

AppDirectories FindAppDirectories(const DirectoryFacts& facts) {
    AppDirectories directories;
    directories.program = ProgramDirectory(facts);
    const bool installed = IsInstalledProgram(directories.program);
    directories.patches = PreparePatchesDirectory(directories.program, installed, facts.userDataDirectory);
    // Passing false for an installed program rules out its own directory even when it is writable,
    // as in a run by root.
    directories.sound = ChooseSoundDirectory(facts.sfdir, directories.program,
                                             !installed && IsWritableDirectory(directories.program), facts.home);
    return directories;
}

}  // namespace morsello
