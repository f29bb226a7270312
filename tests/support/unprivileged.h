// Running part of a test as a user whom file permissions bind, also when the tests run as the
// superuser (as they do in CI), for whom a read-only file or directory is no obstacle.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>

namespace morsello::testing {

// Who the check of RunUnprivileged runs as: "nobody" for the superuser, else the user as is.
struct UnprivilegedUser {
    uid_t uid;
    gid_t gid;
    bool dropsRights;  // the check runs in a child process that gives up the superuser's rights
};

inline std::optional<UnprivilegedUser> FindUnprivilegedUser() {
    if (geteuid() != 0) return UnprivilegedUser{geteuid(), getegid(), false};
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return std::nullopt;
    return UnprivilegedUser{nobody->pw_uid, nobody->pw_gid, true};
}

// Makes path belong to that user, so that its owner's permission bits are the ones that bind the
// check; nothing to do when the tests do not run as the superuser. Returns false on failure.
inline bool HandOver(const std::filesystem::path& path) {
    const auto user = FindUnprivilegedUser();
    if (!user) return false;
    return !user->dropsRights || chown(path.c_str(), user->uid, user->gid) == 0;
}

// Runs check as that user and returns what it returned; nullopt when the check could not be run
// that way or ended without a result. A child process that drops the rights hands its result
// back through a pipe, so only what check returns (plain bytes) comes back: what it changed in
// memory stays in the child, what it did to files is there for the caller to see.
template <typename Result>
std::optional<Result> RunUnprivileged(const std::function<Result()>& check) {
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe");
    const auto user = FindUnprivilegedUser();
    if (!user) return std::nullopt;
    if (!user->dropsRights) return check();

    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(ends[0]);
        // Groups first: once the user id is given up, nothing else can be.
        if (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0 || geteuid() == 0)
            _exit(1);
        const Result result = check();
        const bool sent = write(ends[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(sent ? 0 : 1);
    }
    close(ends[1]);
    Result result{};
    const bool received = read(ends[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(ends[0]);
    int status = 0;
    const bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!received || !ended) return std::nullopt;
    return result;
}

}  // namespace morsello::testing
