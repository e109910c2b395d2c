// Whole files read by path: in one go when the size is known, to the end when it is not.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/FileUtils.h"

namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(engine::readFile(write("binary", binary)), binary);
    // An empty file is a successful read of no bytes, unlike the missing file below, which gives
    // no value.
    EXPECT_EQ(engine::readFile(write("empty", "")), std::string());
    EXPECT_FALSE(engine::readFile((dir / "missing").string()));
    EXPECT_FALSE(engine::readFile(dir.string())) << "a directory is not a file";
}

TEST_F(ReadFile, APipeIsReadToItsEnd) {
    const std::string path = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string sent(50000, 'p');
    // Opening a pipe for writing blocks until a reader opens it, so the writer needs its own
    // thread. Joining before the read would wait forever. The stream's closing is what gives the
    // reader its end of file.
    std::thread writer([&] { std::ofstream(path, std::ios::binary) << sent; });
    const auto got = engine::readFile(path);
    writer.join();
    EXPECT_EQ(got, sent);
}

} // namespace
