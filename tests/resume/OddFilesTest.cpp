// Whatever stands in place of a stored file (a folder, a FIFO, a link to a device, a file far too
// large), the game starts at once, never reads it whole, keeps it aside and tells the player
// once what became of their progress or their game. Also: what killed writers left is swept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SimRun.h"
#include "resume/ResumeFile.h"

namespace {

namespace fs = std::filesystem;

const char* const kStartedAfresh = "SAVED PROGRESS COULD NOT BE READ: STARTING AFRESH";
const char* const kRestored = "PROGRESS RESTORED FROM THE LAST GOOD COPY";
const char* const kGameNotRestored = "THE GAME IN PROGRESS COULD NOT BE RESTORED";
const char* const kGameNotKept = "THE GAME IN PROGRESS CANNOT BE KEPT: THE DISK IS FULL OR READ-ONLY";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Makes the odd thing at path.
enum class Kind { Folder, Fifo, LinkToDevZero, Huge };

void make(Kind kind, const std::string& path) {
    switch (kind) {
    case Kind::Folder:
        fs::create_directories(path + "/inside");
        break;
    case Kind::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Kind::LinkToDevZero:
        fs::create_symlink("/dev/zero", path);
        break;
    case Kind::Huge:
        simrun::writeFile(path, "");
        fs::resize_file(path, std::uintmax_t{1} << 30); // a sparse GiB
        break;
    }
}

struct OddCase {
    const char* name;
    const char* file; // in the data folder
    Kind kind;
    bool goodPrevious; // a good "<file>.prev" beside it
    const char* told;  // the notice on the first screen
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

class OddStoredFile : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddStoredFile, StartsAtOnceKeepsItAsideAndSaysSoOnce) {
    const OddCase& c = GetParam();
    simrun::Folder folder;
    const std::string data = folder.sub("data");
    if (c.goodPrevious) {
        // A player four levels in, whose store file is then replaced by the odd thing.
        ASSERT_EQ(simrun::run(folder.path(), "before",
                              "data-dir " + data + "\nsetting oeerf003 int 28\nstart\nwait 1\n")
                      .status,
                  0);
        fs::rename(data + "/" + c.file, data + "/" + c.file + ".prev");
    }
    make(c.kind, data + "/" + c.file);
    // A FIFO's open used to wait for ever here, and a link to /dev/zero to end the process.
    const simrun::Result run =
        simrun::run(folder.path(), "odd", "data-dir " + data + "\nstart\nwait 1\ndump\nwait 6\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps().size(), 2u) << run.out;
    EXPECT_EQ(count(run.dumps()[0], std::string("\"text\":\"") + c.told + "\""), 1u) << run.dumps()[0];
    EXPECT_EQ(count(run.dumps()[1], c.told), 0u) << "shown for a few seconds, then gone";
    if (c.goodPrevious) {
        EXPECT_NE(run.dumps()[0].find("\"playerLevel\":4"), std::string::npos)
            << "the last good copy's progress";
    }
    // The odd thing is kept aside, out of the game's way: the next start is a plain one. (A store
    // restored from its copy is told again until the game writes it: that start restores again.)
    if (c.goodPrevious) return;
    const simrun::Result next =
        simrun::run(folder.path(), "next", "data-dir " + data + "\nstart\nwait 1\ndump\n");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(count(next.out, c.told), 0u) << "told once, not at every start";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddStoredFile,
    ::testing::Values(
        OddCase{"StoreIsAFolder", "settings.store", Kind::Folder, false, kStartedAfresh},
        OddCase{"StoreIsAFifo", "settings.store", Kind::Fifo, false, kStartedAfresh},
        OddCase{"StoreLinksToDevZero", "settings.store", Kind::LinkToDevZero, false, kStartedAfresh},
        OddCase{"StoreIsHuge", "settings.store", Kind::Huge, false, kStartedAfresh},
        OddCase{"StoreLinksToDevZeroBesideAGoodCopy", "settings.store", Kind::LinkToDevZero, true, kRestored},
        OddCase{"RecordsAreAFifo", "games-services.store", Kind::Fifo, false, kStartedAfresh},
        OddCase{"RecordsLinkToDevZero", "games-services.store", Kind::LinkToDevZero, false, kStartedAfresh},
        OddCase{"ResumeIsAFolder", resume::kResumeFileName, Kind::Folder, false, kGameNotRestored},
        OddCase{"ResumeIsAFifo", resume::kResumeFileName, Kind::Fifo, false, kGameNotRestored},
        OddCase{"ResumeLinksToDevZero", resume::kResumeFileName, Kind::LinkToDevZero, false,
                kGameNotRestored},
        OddCase{"ResumeIsHuge", resume::kResumeFileName, Kind::Huge, false, kGameNotRestored}),
    [](const ::testing::TestParamInfo<OddCase>& info) { return std::string(info.param.name); });

// A store file that is a link to a regular file elsewhere is the player's choice: it is read.
TEST(LinkedStore, ToARegularFileIsRead) {
    simrun::Folder folder;
    const std::string data = folder.sub("data"), elsewhere = folder.sub("elsewhere");
    ASSERT_EQ(simrun::run(folder.path(), "before",
                          "data-dir " + elsewhere + "\nsetting oeerf003 int 28\nstart\nwait 1\n")
                  .status,
              0);
    fs::create_symlink(elsewhere + "/settings.store", data + "/settings.store");
    const simrun::Result run =
        simrun::run(folder.path(), "linked", "data-dir " + data + "\nstart\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"playerLevel\":4"), std::string::npos) << run.out.substr(0, 400);
    for (const char* notice : {kStartedAfresh, kRestored})
        EXPECT_EQ(count(run.out, notice), 0u) << notice;
}

// A game that cannot be kept (a folder in the resume file's place that cannot be moved away):
// the player is told once, however often the game tries.
TEST(UnwritableResumeFile, IsToldOnce) {
    simrun::Folder folder;
    const std::string data = folder.sub("data");
    // Both the name and its set-aside name are taken by folders with something in them.
    make(Kind::Folder, data + "/" + resume::kResumeFileName);
    make(Kind::Folder, data + "/" + resume::kResumeFileName + resume::kSetAsideSuffix);
    const simrun::Result run =
        simrun::run(folder.path(), "unwritable",
                    "data-dir " + data +
                        "\nsetting oeerf003 int 40\nstart\nwait 8\nendless 0\nwait 1\nswipe up\n"
                        "wait 1\nbackground\nforeground\nwait 1\ndump\nbackground\nforeground\n"
                        "wait 1\nswipe up\nwait 1\nbackground\nforeground\nwait 1\ndump\nwait 6\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps().size(), 3u) << run.out;
    EXPECT_EQ(count(run.dumps()[0], kGameNotKept), 1u) << run.dumps()[0];
    EXPECT_EQ(count(run.dumps()[2], kGameNotKept), 0u) << "shown once: not again at the later saves";
    EXPECT_EQ(count(run.err, "could not be written"), 1u) << run.err;
}

// What a writer killed mid-write leaves is gone after the next start; a running writer's stays.
TEST(LeftOverTemporaryFiles, AreSweptAtTheNextStart) {
    simrun::Folder folder;
    const std::string data = folder.sub("data");
    const char* const left[] = {"game.resume.tmp-999999999-0", "settings.store.tmp-999999999-3",
                                "games-services.store.tmp-999999999-1", "settings.store.tmp"};
    for (const char* name : left)
        simrun::writeFile(data + "/" + name, "half a file");
    const std::string running = std::string("game.resume.tmp-") + std::to_string(::getpid()) + "-0";
    simrun::writeFile(data + "/" + running, "being written");
    const simrun::Result run = simrun::run(folder.path(), "swept", "data-dir " + data + "\nstart\nwait 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : left)
        EXPECT_FALSE(fs::exists(data + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(data + "/" + running)) << "its writer still runs";
}

} // namespace
