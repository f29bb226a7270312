// Paths that are there but are not regular files: a directory, a FIFO with no writer, a device
// that reads without end, a socket, and a symlink to a directory.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/wav_files.h"

namespace morsello::testing {

// Construction makes the paths inside a temporary directory, apart from the device, and lists each
// with a readable name, so a test can loop over them and say which one failed. A FIFO, device or
// socket that cannot be had is left out of the list, so its length varies by system.
struct SpecialFile {
    std::string name;
    std::string path;
};

struct SpecialFiles {
    // Outlives the destructor's body, so the socket is closed before the directory is removed with
    // everything in it.
    TempDir dir;
    std::vector<SpecialFile> files;
    int socketFd = -1;

    SpecialFiles() {
        const std::filesystem::path folder = dir.path / "folder";
        std::filesystem::create_directory(folder);
        Add("directory", folder);
        const std::filesystem::path fifo = dir.path / "fifo";
        if (mkfifo(fifo.c_str(), 0644) == 0) Add("FIFO", fifo);
        if (std::filesystem::exists("/dev/zero")) Add("/dev/zero", "/dev/zero");
        const std::filesystem::path socket = dir.path / "socket";
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address and the size less one keep the path terminated.
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        // Binding is what creates the socket's path; nothing needs to listen on it.
        if (socketFd >= 0 && bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            Add("socket", socket);
        const std::filesystem::path link = dir.path / "link-to-folder";
        std::filesystem::create_directory_symlink(folder, link);
        Add("symlink to a directory", link);
    }
    ~SpecialFiles() {
        if (socketFd >= 0) close(socketFd);
    }
    // A copy would close the same descriptor twice.
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    void Add(const std::string& name, const std::filesystem::path& path) { files.push_back({name, path.string()}); }
};

}  // namespace morsello::testing
