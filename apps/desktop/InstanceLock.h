#pragma once
// One numbrel per data folder: two windows on one folder would each play on from their own
// copy of the progress. The first holds an advisory lock on "<folder>/numbrel.instance" for
// its whole run (the system drops it when the process ends, however it ends); a second start
// finds it taken, asks the first to show its window ("<folder>/numbrel.show") and stops with a
// clear message.

#include <string>

namespace desktop {

class InstanceLock {
public:
    enum class Outcome {
        Held,          ///< this process is the folder's one instance
        HeldElsewhere, ///< another live process holds the folder
        Unavailable,   ///< no lock file can be made there (read-only folder, ...): not checked
    };
    static constexpr const char* fileName = "numbrel.instance";
    static constexpr const char* showFileName = "numbrel.show";

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    /// Takes the folder (which must exist), without waiting.
    Outcome acquire(const std::string& folder);
    /// The process id the holder wrote into the lock file (HeldElsewhere); 0 when unknown.
    long holder() const { return holder_; }
    /// Why the lock file could not be made (Unavailable).
    const std::string& problem() const { return problem_; }
    /// Gives the folder up (also done by the destructor).
    void release();

    /// From a second start (after HeldElsewhere): asks the holder to bring its window forward.
    static void askHolderToShow(const std::string& folder);
    /// For the holder: true once for each ask since the last look (a file-system call, so the
    /// game looks about once a second).
    bool showAsked();

private:
    int fd_ = -1;
    std::string folder_;
    long holder_ = 0;
    std::string problem_;
};

} // namespace desktop
