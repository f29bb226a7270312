// The program, patches and sound directories the program works in, found at start-up.
#pragma once

#include <optional>
#include <string>

namespace morsello {

struct AppDirectories {
    std::string program;  // where the executable is, ending in '/'
    std::string patches;  // bank files, ending in '/'
    std::string sound;    // sound files and recordings, without a trailing '/'
};

// What start-up looks at; main fills it from the process and the environment.
struct DirectoryFacts {
    std::optional<std::string> executable;  // full path of the running executable, when known
    std::string currentDirectory;           // stands in for the executable's directory
    std::optional<std::string> sfdir;       // the environment variable SFDIR
    std::string home;                       // the user's home directory
    std::string userDataDirectory;          // per-user data directory, for an installed program
};

// Removes one final '/' if there is one; an empty text stays empty.
std::string StripTrailingSlash(std::string directory);

// The directory of a file path, ending in '/' ("" for a bare name).
std::string DirectoryOf(const std::string& path);

// The name of a file path without its directory.
std::string FileTitleOf(const std::string& path);

// The executable's directory, else the current directory, ending in '/'.
std::string ProgramDirectory(const DirectoryFacts& facts);

// SFDIR when it is set, else the program directory when it is writable, else the home directory;
// always without a trailing '/'.
std::string ChooseSoundDirectory(const std::optional<std::string>& sfdir, const std::string& programDirectory,
                                 bool programDirectoryWritable, const std::string& home);

// Whether the directory exists, is a directory and may be written to by this process.
bool IsWritableDirectory(const std::string& directory);

// Creates the directory and its parents when missing. True when it then exists and can be written.
bool MakeWritableDirectory(const std::string& directory);

// Whether the program directory is the bin directory of an installed Morsello: the desktop entry
// that the install rules put into the data directory beside it is there.
bool IsInstalledProgram(const std::string& programDirectory);

// "Patches/" in the program directory, created when missing. For an installed program, or when it
// cannot be created or written there, "Patches/" in the per-user data directory instead, which is
// left to the first bank save to create.
std::string PreparePatchesDirectory(const std::string& programDirectory, bool installed,
                                    const std::string& userDataDirectory);

// All three, in the order start-up finds them; the patches directory beside the program is created.
// An installed program writes nothing beside its executable: its banks are the user's and its
// recordings go to SFDIR or the home directory.
AppDirectories FindAppDirectories(const DirectoryFacts& facts);

}  // namespace morsello
