// A long endless game keeps a small resume file and flat memory: its state is written at every
// settled moment, and its record is kept in pieces. The game is played in-process by the
// shared chooser through the simulator's swipes (so the record grows as a player's does), kept
// alive by emptying nearly full rows between moves. 20,000 moves here; scripts/soak plays
// 100,000 (NUMBREL_LONG_GAME_MOVES).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ScriptReader.h"
#include "SimRun.h"
#include "Simulator.h"
#include "board/GameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Director.h"
#include "engine/host/HostChannel.h"
#include "resume/GameResume.h"
#include "resume/ResumeFile.h"
#include "rules/BoardState.h"
#include "rules/Chooser.h"

namespace {

// AddressSanitizer holds freed memory in quarantine: resident memory says nothing there, and
// the record's own bound stands in for it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeans = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryMeans = false;
#else
constexpr bool kResidentMemoryMeans = true;
#endif
#else
constexpr bool kResidentMemoryMeans = true;
#endif

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<sim::Command> commands(const std::string& text) {
    sim::ScriptError error;
    auto parsed = sim::parseScript(text, error);
    EXPECT_TRUE(parsed.has_value()) << error.line << ": " << error.message;
    return parsed ? *parsed : std::vector<sim::Command>{};
}

GameScene* playScene() {
    return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene());
}

// Rows that would soon lock the game out are emptied (and reopened) between moves.
void keepAlive(GameScene& scene) {
    bool changed = false;
    for (int d = 0; d < rules::kRowCount; ++d) {
        if (rules::occupiedCount(scene.board.row(d)) < 5 && !scene.board.isLocked(d)) continue;
        for (int slot = 0; slot < rules::kRowCapacity; ++slot)
            scene.presetSlot(d, slot, rules::Tile{});
        scene.setDirectionLocked(d, false);
        changed = true;
    }
    if (changed) scene.drawBoard();
}

TEST(LongEndlessGame, KeepsItsResumeFileSmallAndItsMemoryFlat) {
    long moves = 20000;
    if (const char* more = std::getenv("NUMBREL_LONG_GAME_MOVES")) moves = std::max(1000L, std::atol(more));
    // Every write is synced: on a memory-backed folder the test measures the game, not the disk
    // (bench/ measures the disk).
    simrun::Folder folder(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "");
    const std::string data = folder.sub("data");
    const std::string file = data + "/" + resume::kResumeFileName;
    size_t largest = 0;
    long writes = 0;
    resume::setStateWriteListener([&](const std::string& bytes) {
        largest = std::max(largest, bytes.size());
        ++writes;
    });
    sim::Simulator simulator;
    std::ostringstream out;
    ASSERT_EQ(
        simulator.run(
            commands("data-dir " + data +
                     "\nseed 5\nsize 540 960\nstart\nwait 2\nendless 0\nwait 1\ntap 270 246.5\nwait 1\n"),
            out),
        0);
    // The simulator's own logs of sounds and host calls would grow with any long run.
    if (auto* channel = dynamic_cast<engine::InProcessHostChannel*>(engine::hostChannel()))
        channel->setRecording(false);
    if (auto* audio = engine::AudioEngine::getHeadless()) audio->setRecording(false);
    const char* names[4] = {"up", "right", "down", "left"};
    std::vector<sim::Command> swipe[4];
    for (int d = 0; d < 4; ++d)
        swipe[d] = commands(std::string("swipe ") + names[d] + "\nwait 0.45\n");
    const std::vector<sim::Command> settle = commands("wait 0.1\n");

    long warm = 0;
    const long piecesBefore = resume::recordPieces();
    for (long move = 0; move < moves; ++move) {
        GameScene* scene = playScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->gameEnded()) << "move " << move;
        for (int wait = 0; wait < 50 && !scene->board.settled(); ++wait)
            simulator.run(settle, out);
        keepAlive(*scene);
        simulator.run(swipe[rules::chooseDirection(scene->board)], out);
        if (move == 2000) warm = residentKiB();
        if (move % 4000 == 0 && move > 0)
            std::printf("move %ld: %ld KiB, %zu notifications shown, %zu record events\n", move,
                        residentKiB(), scene->probe().notifications.shown.size(),
                        resume::currentRecord() ? resume::currentRecord()->events.size() : 0);
    }
    resume::setStateWriteListener(nullptr);
    const long grown = residentKiB() - warm;
    std::printf("%ld moves: %ld state writes, largest file %zu bytes, %ld record pieces, memory %+ld KiB "
                "after move 2,000\n",
                moves, writes, largest, resume::recordPieces() - piecesBefore, grown);
    EXPECT_GE(writes, moves / 2) << "a state at (nearly) every move";
    EXPECT_LT(largest, 8192u) << "the resume file stays one small state";
    EXPECT_GT(resume::recordPieces() - piecesBefore, 0) << "the record was cut into pieces";
    ASSERT_NE(resume::currentRecord(), nullptr);
    EXPECT_LT(resume::currentRecord()->events.size(), resume::kRecordPieceEvents + 1000);
    // The old record of touches grew about 0.93 KiB a move (18 MiB over these moves).
    if (kResidentMemoryMeans) {
        EXPECT_LT(grown, 4096) << "memory grew with the game";
    }

    // And the file left by the long game brings it back.
    const std::string progress = std::to_string(playScene()->board.score.goalProgress);
    const simrun::Result again =
        simrun::run(folder.path(), "again", "data-dir " + data + "\nstart\nwait 3\ndump\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(simrun::gameField(again.dumps().back(), "goalProgress"), progress);
    EXPECT_NE(again.dumps().back().find("\"panelQuitButton\""), std::string::npos);
}

} // namespace
