#pragma once

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs Body in a child process that sees a tmpfs of Bytes mounted on Folder, in a mount
// namespace of its own, so a test can fill a disk without touching the machine's. Body returns
// an empty text when all went well, else what went wrong; the result is that text, or nothing
// when no such filesystem could be made here (the test should then skip).
inline std::optional<std::string>
GXRunOnSmallFilesystem(const std::string& Folder, std::size_t Bytes,
                       const std::function<std::string(const std::string&)>& Body) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeEnds[0]);
        const auto finish = [&](const std::string& Text, int Status) {
            if (!Text.empty() && ::write(pipeEnds[1], Text.data(), Text.size()) < 0)
                Status = 3;
            ::_exit(Status);
        };
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        bool isolated = uid == 0 && ::unshare(CLONE_NEWNS) == 0;
        if (!isolated && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // Ourselves as root inside the new user namespace, which may then mount.
            const auto put = [](const char* File, const std::string& Text) {
                const int handle = ::open(File, O_WRONLY | O_CLOEXEC);
                const bool done = handle >= 0 &&
                                  ::write(handle, Text.data(), Text.size()) == ssize_t(Text.size());
                if (handle >= 0)
                    ::close(handle);
                return done;
            };
            put("/proc/self/setgroups", "deny");
            isolated = put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                       put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        const std::string size = "size=" + std::to_string(Bytes);
        if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", Folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            finish("", 2);
        finish(Body(Folder), 0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return text.empty() ? std::string("the child process failed") : text;
    return text;
}
