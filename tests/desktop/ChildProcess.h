/*
 * Starts a program with posix_spawn, optionally with its standard output on a pipe, and collects
 * its exit status with waitpid. A ChildProcess owns one process id and the read end of that pipe;
 * readLine takes lines from the pipe through a buffer, and wait reaps the process. Once the status
 * is collected, exited_ stops further signals, because the system may give the id to another
 * process. run puts start, reading and waiting together for programs that finish by themselves.
 */
#pragma once
// Programs the end-to-end tests start: the virtual X server, the game, xdotool. Each is started
// without a shell, watched with time limits, and stopped by its own process id.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace testproc {

/// The full path of a program found on PATH, or empty.
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string candidate = all.substr(start, end - start) + "/" + name;
        // An empty PATH entry, as between the colons of "/bin::/usr/bin", has end equal to start
        // and is skipped.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        // A child that is still running is killed and then reaped, so it neither outlives the test
        // nor stays a zombie.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (stdoutFd_ >= 0) close(stdoutFd_);
    }

    struct Options {
        std::vector<std::string> environment; ///< NAME=value entries that replace the inherited ones
        bool captureStdout = false;
        std::string stderrFile; ///< empty: inherited
        int inheritFd = -1;     ///< one more descriptor the child keeps
    };

    bool start(const std::vector<std::string>& argv, const Options& options) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            // Compares up to and including the equals sign: "DISPLAY=:5" replaces "DISPLAY=:0" but
            // leaves "DISPLAY_X=1" alone.
            for (const std::string& own : options.environment)
                if (entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0) replaced = true;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), options.environment.begin(), options.environment.end());
        std::vector<char*> args, envp;
        // The pointers refer into argv and env, so both must stay unchanged until the spawn; env
        // is complete by now.
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int out[2] = {-1, -1};
        if (options.captureStdout) {
            // Close-on-exec keeps the pipe's own descriptors out of the child; the dup2 copy on
            // standard output does not carry that flag.
            if (pipe2(out, O_CLOEXEC) != 0) return false;
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        }
        if (!options.stderrFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderrFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Clearing the flag lets this descriptor survive the exec under the same number.
        if (options.inheritFd >= 0) fcntl(options.inheritFd, F_SETFD, 0);
        // posix_spawn does not search PATH, so argv[0] has to be a path, such as one from
        // findProgram.
        int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (options.captureStdout) {
            // While the parent held the write end, reading would never reach end of file after the
            // child closed its side.
            close(out[1]);
            stdoutFd_ = out[0];
        }
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    /// One line of the child's standard output; false when none came in time or it closed.
    bool readLine(std::string& line, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            // Buffered lines are served before the clock is looked at, so one that has arrived is
            // returned even with no time left.
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || stdoutFd_ < 0) return false;
            pollfd p{stdoutFd_, POLLIN, 0};
            // Waits in slices of at most 100 ms; an empty slice goes back to the deadline check.
            if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(stdoutFd_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    /// The exit status, or -1 (after killing it) when it runs past the time.
    int wait(double seconds) {
        // A child that did not start gives -1; one already reaped gives its remembered status, as
        // waitpid works once per child.
        if (pid_ <= 0) return -1;
        if (exited_) return status_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                // A death by signal is reported as a shell does: SIGTERM, 15, gives 143.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        int status = 0;
        // Blocks only until the kill takes effect, and reaps the child.
        waitpid(pid_, &status, 0);
        exited_ = true;
        status_ = -1;
        return -1;
    }

    void signal(int sig) {
        if (pid_ > 0 && !exited_) kill(pid_, sig);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::string buffer_;
    bool exited_ = false;
    int status_ = -1;
};

/// Runs a program to its end; its exit status, or -1 when it could not run in time.
inline int run(const std::vector<std::string>& argv, const ChildProcess::Options& options, double seconds,
               std::string* output = nullptr) {
    ChildProcess child;
    ChildProcess::Options o = options;
    o.captureStdout = output != nullptr;
    if (!child.start(argv, o)) return -1;
    if (output) {
        std::string line;
        // The time limit applies to each line anew, and wait then gets the same limit again.
        while (child.readLine(line, seconds))
            *output += line + "\n";
    }
    return child.wait(seconds);
}

} // namespace testproc
