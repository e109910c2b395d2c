// What the front-ends do for the player's progress and against bad input: both stores written
// at the next chance after a full disk, one game per data folder, and scripts and language
// codes that could make the game read too much or outside its folders refused with a clear word.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "CommandLine.h"
#include "FrontEndServices.h"
#include "InstanceLock.h"
#include "ScriptReader.h"
#include "engine/services/GamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "support/GameFixture.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A disk with no room left until the test frees it.
bool diskFull = false;
// Fails as write(2) does on a full disk, with -1 and errno ENOSPC. Both stores are given this one
// function, so the single flag stops and frees them together.
ssize_t writeToDisk(int fd, const void* data, size_t size) {
    if (diskFull) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

class FrontEndStores : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink_ = engine::setLogSink([](engine::LogLevel, const std::string&) {});
        engine::FileSystemCalls calls = engine::FileSystemCalls::system();
        calls.write = writeToDisk;
        engine::settingsStore().setFileSystemCalls(calls);
        engine::settingsStore().openInFolder(folder.path());
        desktop::installLocalGamesServices(folder.path());
        records = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices());
        ASSERT_NE(records, nullptr);
        records->setFileSystemCalls(calls);
        records->init();
        records->signIn();
    }
    void TearDown() override {
        diskFull = false;
        engine::settingsStore().setFileSystemCalls(engine::FileSystemCalls::system());
        engine::settingsStore().open("");
        engine::replaceGamesServices(nullptr);
        engine::setLogSink(previousSink_);
    }
    gametest::ScratchFolder folder;
    engine::LocalGamesServices* records = nullptr;
    engine::LogSink previousSink_;
};

TEST_F(FrontEndStores, ABestRecordedOnAFullDiskIsSavedWithTheSettingsAtTheNextBackgroundOrExit) {
    diskFull = true;
    records->submitScore("classic", 61000);
    records->unlockAchievement("classicGood");
    engine::settingsStore().setInt("oeerf005", 61000);
    // The settings are tried alone first, then again through flushStores. A failed attempt must
    // leave the change pending, or the later flush would have nothing to write.
    EXPECT_FALSE(engine::settingsStore().flush());
    EXPECT_FALSE(desktop::flushStores()) << "nothing could be written yet";
    EXPECT_TRUE(records->hasUnsavedRecords());

    diskFull = false;
    // Nothing is submitted or set again after the disk is freed, so this success has to come from
    // what the stores kept in memory.
    EXPECT_TRUE(desktop::flushStores());
    EXPECT_FALSE(records->hasUnsavedRecords());
    EXPECT_FALSE(engine::settingsStore().isDirty());

    // Fresh objects read the folder anew, so the values checked below come from the files and not
    // from the memory of the stores that wrote them.
    engine::LocalGamesServices reread;
    reread.openInFolder(folder.path());
    EXPECT_EQ(reread.bestScores(), (std::map<std::string, int64_t>{{"classic", 61000}}));
    EXPECT_EQ(reread.unlockedAchievements(), std::vector<std::string>{"classicGood"});
    engine::SettingsStore settings;
    settings.openInFolder(folder.path());
    EXPECT_EQ(settings.getInt("oeerf005", 0), 61000);
    // Nothing left to write: the next background touches no file and still says all is saved.
    EXPECT_TRUE(desktop::flushStores());
}

TEST(InstanceLock, AFolderHasOneHolderUntilItsProcessEndsHoweverItEnds) {
    gametest::ScratchFolder folder;
    // The child sends one byte once it has tried for the lock. Without it the parent could ask
    // first and take the folder itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        desktop::InstanceLock lock;
        const bool held = lock.acquire(folder.path()) == desktop::InstanceLock::Outcome::Held;
        // _exit skips destructors and exit handlers, so the child does not clean up its copy of
        // the parent's scratch folder or run on into the test framework.
        if (write(ready[1], held ? "y" : "n", 1) != 1) _exit(1);
        pause(); // until killed
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    desktop::InstanceLock second;
    EXPECT_EQ(second.acquire(folder.path()), desktop::InstanceLock::Outcome::HeldElsewhere);
    EXPECT_EQ(second.holder(), holder);

    // SIGKILL cannot be caught, so the child gets no chance to release the lock itself.
    kill(holder, SIGKILL);
    int status = 0;
    // Waiting comes before the next attempt: kill only sends the signal, and the lock may still be
    // held until the child has really ended.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    // The same object that was refused above is used again, so a refusal must leave it fit for
    // another try.
    EXPECT_EQ(second.acquire(folder.path()), desktop::InstanceLock::Outcome::Held);
    desktop::InstanceLock third;
    EXPECT_EQ(third.acquire(folder.path()), desktop::InstanceLock::Outcome::HeldElsewhere)
        << "another lock in the same process is refused too";
    second.release();
    EXPECT_EQ(third.acquire(folder.path()), desktop::InstanceLock::Outcome::Held);

    // A second start's ask to show the window reaches the holder once.
    EXPECT_FALSE(third.showAsked());
    desktop::InstanceLock::askHolderToShow(folder.path());
    // Reading the ask also uses it up, which is why the same call answers false straight
    // afterwards.
    EXPECT_TRUE(third.showAsked());
    EXPECT_FALSE(third.showAsked());
    // An ask left from before the holder started is not taken for a new one.
    third.release();
    desktop::InstanceLock::askHolderToShow(folder.path());
    EXPECT_EQ(third.acquire(folder.path()), desktop::InstanceLock::Outcome::Held);
    EXPECT_FALSE(third.showAsked());

    desktop::InstanceLock nowhere;
    EXPECT_EQ(nowhere.acquire(folder.path() + "/missing"), desktop::InstanceLock::Outcome::Unavailable);
    EXPECT_NE(nowhere.problem().find("missing"), std::string::npos);
    close(ready[0]);
    close(ready[1]);
}

TEST(ScriptLimits, LanguageCodesAreCheckedAsTheCommandLineChecksThem) {
    const char* good[] = {"en", "zh-CN", "pt_BR", "de", "x1234567890abcde"};
    const char* bad[] = {"../../etc/passwd", "en/../../x",        "/tmp/x", "..",
                         "en.txt",           "x1234567890abcdef", "é"};
    for (const char* code : good) {
        sim::ScriptError error;
        EXPECT_TRUE(sim::parseScript(std::string("lang ") + code + "\nstart\n", error).has_value()) << code;
        EXPECT_TRUE(desktop::isLanguageCode(code)) << code;
    }
    for (const char* code : bad) {
        sim::ScriptError error;
        EXPECT_FALSE(sim::parseScript(std::string("seed 1\nlang ") + code + "\n", error).has_value()) << code;
        EXPECT_EQ(error.line, 2) << code;
        EXPECT_NE(error.message.find("not a language code"), std::string::npos) << error.message;
        EXPECT_FALSE(desktop::isLanguageCode(code)) << code;
    }
}

TEST(ScriptLimits, AFileIsReadUpToTheLimitAndRefusedPastIt) {
    gametest::ScratchFolder folder;
    const std::string path = folder.path() + "/script.txt";
    std::ofstream(path) << std::string(100, 'w');
    std::string text, error;
    EXPECT_TRUE(sim::readLimitedFile(path, 100, text, error));
    EXPECT_EQ(text.size(), 100u);
    EXPECT_FALSE(sim::readLimitedFile(path, 99, text, error));
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    // A file that never ends stops at the limit rather than filling the memory.
    EXPECT_FALSE(sim::readLimitedFile("/dev/zero", sim::kMaxScriptBytes, text, error));
    EXPECT_FALSE(sim::readLimitedFile(folder.path() + "/none.txt", 100, text, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    EXPECT_FALSE(sim::readLimitedFile(folder.path(), 100, text, error)) << "a folder is no script";
    // A FIFO nobody writes to: an empty script at once, not a start that waits for ever.
    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(sim::readLimitedFile(fifo, 100, text, error)) << error;
    EXPECT_TRUE(text.empty());
}

// A FIFO in place of the instance lock's "bring the window forward" file cannot hold up a
// second start, and one in place of the lock file is no lock.
TEST(InstanceLockFiles, OfTheWrongKindNeverWait) {
    gametest::ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() + "/" + desktop::InstanceLock::showFileName).c_str(), 0600), 0);
    desktop::InstanceLock::askHolderToShow(folder.path()); // returns: nobody reads the FIFO
    ASSERT_EQ(::mkfifo((folder.path() + "/" + desktop::InstanceLock::fileName).c_str(), 0600), 0);
    desktop::InstanceLock lock;
    EXPECT_EQ(lock.acquire(folder.path()), desktop::InstanceLock::Outcome::Unavailable);
    EXPECT_NE(lock.problem().find("not a regular file"), std::string::npos) << lock.problem();
}

TEST(ScriptLimits, TheSimulatorRefusesAnEndlessScriptAndAPathForALanguage) {
    gametest::ScratchFolder folder;
    testproc::ChildProcess::Options quiet;
    quiet.stderrFile = folder.path() + "/err.txt";
    EXPECT_EQ(testproc::run({NUMBREL_SIM_BINARY, "/dev/zero"}, quiet, 60), 2);
    EXPECT_NE(readText(quiet.stderrFile).find("/dev/zero is larger than 4 MiB"), std::string::npos)
        << readText(quiet.stderrFile);

    const std::string script = folder.path() + "/lang.txt";
    // The start and dump lines follow the bad one, so output on the standard stream would mean the
    // script had been run despite it.
    std::ofstream(script) << "lang ../../../../etc/passwd\nstart\ndump\n";
    std::string output;
    EXPECT_EQ(testproc::run({NUMBREL_SIM_BINARY, script}, quiet, 60, &output), 2);
    EXPECT_TRUE(output.empty()) << "the game never started";
    EXPECT_NE(readText(quiet.stderrFile).find("line 1: '../../../../etc/passwd' is not a language code"),
              std::string::npos)
        << readText(quiet.stderrFile);
}

#ifdef NUMBREL_HAVE_DESKTOP

TEST(DesktopProgram, ASecondStartOnTheSameDataFolderSaysSoAndLeavesTheFolderAlone) {
    gametest::ScratchFolder folder;
    desktop::InstanceLock first; // this test process plays the running game
    ASSERT_EQ(first.acquire(folder.path()), desktop::InstanceLock::Outcome::Held);
    testproc::ChildProcess::Options quiet;
    quiet.stderrFile = folder.path() + "/err.txt";
    // No display is needed: the folder is claimed before any window.
    quiet.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
    // Exit code 3 tells a folder already in use from the 2 given for a refused script.
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--data-dir", folder.path(), "--mute"}, quiet, 20), 3);
    const std::string said = readText(quiet.stderrFile);
    // The lock is held by this test, so the process number in the message must be its own.
    EXPECT_NE(said.find("another numbrel (process " + std::to_string(getpid()) + ") is already running"),
              std::string::npos)
        << said;
    EXPECT_TRUE(first.showAsked()) << "the running one was asked to show its window";
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/settings.store"));

    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--script", "/dev/zero"}, quiet, 60), 2);
    EXPECT_NE(readText(quiet.stderrFile).find("larger than 4 MiB"), std::string::npos)
        << readText(quiet.stderrFile);
}

#endif

} // namespace
