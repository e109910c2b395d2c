// Whole files read by path: every byte of a regular file within its limit, and nothing, at
// once, from anything else that may stand in its place (a folder, a FIFO, a device, a link to
// one, a file too large).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::FileReadStatus;

class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files;
        // the removal below clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("numbrel-readfile-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is handed to a reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
};

TEST_F(ReadFile, GivesEveryByteOrNothing) {
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary.push_back(static_cast<char>(i * 7 % 256)); // NULs and high bytes included
    EXPECT_EQ(engine::readFile(write("binary", binary), binary.size()), binary) << "exactly the limit";
    EXPECT_FALSE(engine::readFile(write("binary", binary), binary.size() - 1)) << "one byte over";
    EXPECT_EQ(engine::readFile(write("empty", ""), 16), std::string());
    EXPECT_FALSE(engine::readFile((dir / "missing").string(), 16));
}

// Each odd thing in a file's place: what the read says, without waiting or reading it whole.
struct OddFile {
    const char* name;
    std::string (*make)(const fs::path& dir); // answers the path to read
    bool followLinks;
    FileReadStatus expected;
};

void PrintTo(const OddFile& c, std::ostream* os) {
    *os << c.name;
}

class OddFiles : public ReadFile, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFiles, AreRefusedAtOnce) {
    const std::string path = GetParam().make(dir);
    engine::FileReadOptions options;
    options.followLinks = GetParam().followLinks;
    std::string bytes = "left over";
    int error = 0;
    EXPECT_EQ(engine::readFileLimited(path, 1 << 20, bytes, error, options), GetParam().expected)
        << engine::describeFileRead(engine::readFileLimited(path, 1 << 20, bytes, error, options), error,
                                    1 << 20);
    if (GetParam().expected != FileReadStatus::Read) {
        EXPECT_TRUE(bytes.empty());
    }
}

std::string folder(const fs::path& dir) {
    fs::create_directories(dir / "folder");
    return (dir / "folder").string();
}
std::string fifo(const fs::path& dir) {
    const std::string path = (dir / "fifo").string();
    ::mkfifo(path.c_str(), 0600); // nobody writes to it: an open that waits would never return
    return path;
}
std::string linkTo(const fs::path& dir, const std::string& target) {
    const std::string path = (dir / "link").string();
    fs::create_symlink(target, path);
    return path;
}
std::string linkToZero(const fs::path& dir) {
    return linkTo(dir, "/dev/zero");
}
std::string linkToFifo(const fs::path& dir) {
    return linkTo(dir, fifo(dir));
}
std::string linkToFile(const fs::path& dir) {
    std::ofstream(dir / "real", std::ios::binary) << "real bytes";
    return linkTo(dir, (dir / "real").string());
}
std::string devZero(const fs::path&) {
    return "/dev/zero";
}
std::string huge(const fs::path& dir) {
    const std::string path = (dir / "huge").string();
    std::ofstream(path, std::ios::binary).flush();
    fs::resize_file(path, std::uintmax_t{1} << 30); // sparse: a GiB that takes no disk
    return path;
}
std::string danglingLink(const fs::path& dir) {
    return linkTo(dir, (dir / "nowhere").string());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddFiles,
    ::testing::Values(OddFile{"folder", folder, true, FileReadStatus::NotAFile},
                      OddFile{"fifo", fifo, true, FileReadStatus::NotAFile},
                      OddFile{"devZero", devZero, true, FileReadStatus::NotAFile},
                      OddFile{"linkToDevZero", linkToZero, true, FileReadStatus::NotAFile},
                      OddFile{"linkToFifo", linkToFifo, true, FileReadStatus::NotAFile},
                      OddFile{"hugeFile", huge, true, FileReadStatus::TooLarge},
                      OddFile{"linkToFile", linkToFile, true, FileReadStatus::Read},
                      OddFile{"linkToFileRefused", linkToFile, false, FileReadStatus::NotAFile},
                      OddFile{"danglingLink", danglingLink, true, FileReadStatus::Missing}),
    [](const ::testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

// Where streams are asked for (a script named on the command line): a pipe is read to its end,
// a device to the limit and no further, and a FIFO nobody writes to reads as empty, at once.
TEST_F(ReadFile, StreamsAreReadToTheirEndOrTheLimit) {
    engine::FileReadOptions streams;
    streams.streams = true;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string sent(50000, 'p');
    ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ::close(ends[1]);
    std::string bytes;
    int error = 0;
    EXPECT_EQ(engine::readFileLimited("/dev/fd/" + std::to_string(ends[0]), 1 << 20, bytes, error, streams),
              FileReadStatus::Read);
    ::close(ends[0]);
    EXPECT_EQ(bytes, sent);
    EXPECT_EQ(engine::readFileLimited("/dev/zero", 1 << 16, bytes, error, streams), FileReadStatus::TooLarge);
    EXPECT_EQ(engine::readFileLimited(fifo(dir), 1 << 16, bytes, error, streams), FileReadStatus::Read);
    EXPECT_TRUE(bytes.empty());
}

// What a killed writer leaves is swept; a live writer's temporary file and other files stay.
TEST_F(ReadFile, SweepRemovesOnlyDeadWritersTemporaries) {
    const std::string d = dir.string();
    write("game.resume", "kept");
    write("game.resume.tmp-999999999-3", "a dead writer's"); // no such process
    write("game.resume.tmp-1-0", "process 1's, which runs"); // init: always there
    write("game.resume.tmp-" + std::to_string(::getpid()) + "-0", "ours, and we write nothing now");
    write("game.resume.tmp", "an older build's");
    write("other.tmp-1-1", "someone else's");
    write("game-000001.record.tmp-999999999-0", "a dead record writer's");
    EXPECT_EQ(engine::sweepTemporaryFiles(d, "game.resume", false), 3);
    EXPECT_EQ(engine::sweepTemporaryFiles(d, "game-*", false), 1);
    EXPECT_TRUE(fs::exists(dir / "game.resume"));
    EXPECT_TRUE(fs::exists(dir / "game.resume.tmp-1-0"));
    EXPECT_TRUE(fs::exists(dir / "other.tmp-1-1"));
    EXPECT_EQ(engine::sweepTemporaryFiles(d, "game.resume", true), 1) << "under the writers' lock, every one";
}

} // namespace
