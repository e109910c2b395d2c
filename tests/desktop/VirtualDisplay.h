#pragma once
// A virtual X server for the tests that need a real window: Xvfb on a display number it picks
// itself among the free ones, stopped by its own process id.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace testproc {

class VirtualDisplay {
public:
    bool start(std::string& why) {
        const std::string xvfb = testproc::findProgram("Xvfb");
        if (xvfb.empty()) {
            why = "no Xvfb on PATH";
            return false;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        testproc::ChildProcess::Options options;
        options.inheritFd = fds[1];
        options.stderrFile = "/dev/null";
        const bool started = server_.start({xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                            "-screen", "0", "1280x1024x24", "-noreset"},
                                           options);
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            why = "Xvfb does not start";
            return false;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb gave no display number";
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    void stop() {
        server_.signal(SIGTERM);
        server_.wait(5);
    }
    const std::string& display() const { return display_; }

private:
    testproc::ChildProcess server_;
    std::string display_;
};

/// A suite of tests that open real windows: one virtual display for the whole suite, started
/// before its first test and stopped after its last; each test skips, saying why, when there is
/// none (scripts/test then fails the run).
class WindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = std::make_unique<VirtualDisplay>();
        if (!display_->start(problem_)) display_.reset();
    }
    static void TearDownTestSuite() {
        if (display_) display_->stop();
        display_.reset();
    }
    void SetUp() override {
        if (!display_) GTEST_SKIP() << "no virtual display: " << problem_;
    }
    /// The DISPLAY value of the suite's server.
    static const std::string& displayName() { return display_->display(); }

private:
    static inline std::unique_ptr<VirtualDisplay> display_;
    static inline std::string problem_;
};

} // namespace testproc
