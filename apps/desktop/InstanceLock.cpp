#include "InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

InstanceLock::~InstanceLock() {
    release();
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::close(fd_); // drops the lock; the file stays for the next start
    fd_ = -1;
}

InstanceLock::Outcome InstanceLock::acquire(const std::string& folder) {
    release();
    holder_ = 0;
    problem_.clear();
    const std::string path = folder + "/" + fileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = path + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    // Only a file of ours: its first bytes are read back as a process id.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem_ = path + ": not a regular file";
        ::close(fd);
        return Outcome::Unavailable;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
            if (got > 0) holder_ = std::strtol(text, nullptr, 10);
            ::close(fd);
            return Outcome::HeldElsewhere;
        }
        // No locks on this file system: nothing to go by.
        problem_ = path + ": " + std::strerror(error);
        ::close(fd);
        return Outcome::Unavailable;
    }
    // Our process id, for the message a second start gives (without it, only the number is lost).
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)noted;
    fd_ = fd;
    folder_ = folder;
    ::unlink((folder + "/" + showFileName).c_str()); // an ask left from before we ran is not for us
    return Outcome::Held;
}

void InstanceLock::askHolderToShow(const std::string& folder) {
    // Without waiting: a FIFO in its place would hold this start up for ever.
    const int fd = ::open((folder + "/" + showFileName).c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd >= 0) ::close(fd);
}

bool InstanceLock::showAsked() {
    return fd_ >= 0 && ::unlink((folder_ + "/" + showFileName).c_str()) == 0;
}

} // namespace desktop
