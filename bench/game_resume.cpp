// What keeping a game in progress costs a move: at every settled moment the game's state is
// captured (the board, the selection and the random stream's text), encoded with its header and
// checksum, and written with the safe writer (a temporary file, synced, renamed, the folder
// synced). Measured on the disk of the data folder and on a memory-backed folder (the writer's
// own cost without the disk's sync), and the launch's side: reading a state back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "resume/ResumeFile.h"
#include "resume/SavedGame.h"
#include "rules/Chooser.h"
#include "rules/RulesPlayer.h"

namespace {

// An endless board some way into its game, with the random stream as it stands there.
resume::SavedGame midGame(engine::Random& random) {
    rules::GameSetup setup;
    setup.goalType = 0;
    setup.goalValue = 999999999;
    setup.levelIndex = -1;
    setup.endless = true;
    rules::RulesPlayer player(setup, random);
    for (int i = 0; i < 40 && !player.over(); ++i)
        player.swipe(rules::chooseDirection(player.state()));
    resume::SavedGame g;
    g.selection.levelIndex = -1;
    g.selection.endless = true;
    g.selection.monthProgress.assign(31, 0);
    g.board = player.state();
    g.randomState = random.exportState();
    return g;
}

std::string folderIn(const std::string& base) {
    std::string pattern = (std::filesystem::path(base) / "numbrel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// One settled move's write: capture the random stream, encode, write.
void writeMoves(benchmark::State& state, const std::string& base) {
    engine::Random random(7);
    resume::SavedGame game = midGame(random);
    const std::string folder = folderIn(base);
    if (folder.empty()) {
        state.SkipWithError("no folder to write in");
        return;
    }
    const std::string path = folder + "/" + resume::kResumeFileName;
    size_t bytes = 0;
    for (auto _ : state) {
        random.next(); // the stream moves on with every move
        game.randomState = random.exportState();
        game.board.score.goalProgress += 100;
        resume::ResumeData data;
        data.saved = game;
        const std::string encoded = resume::encodeResume(data);
        bytes = encoded.size();
        if (!resume::writeFileAtomically(path, encoded)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

// Capture and encode only: the CPU's share of a move.
static void BM_ResumeStateEncode(benchmark::State& state) {
    engine::Random random(7);
    resume::SavedGame game = midGame(random);
    for (auto _ : state) {
        random.next();
        game.randomState = random.exportState();
        resume::ResumeData data;
        data.saved = game;
        benchmark::DoNotOptimize(resume::encodeResume(data));
    }
}
BENCHMARK(BM_ResumeStateEncode);

static void BM_ResumeStateWriteToDisk(benchmark::State& state) {
    writeMoves(state, std::filesystem::temp_directory_path().string());
}
BENCHMARK(BM_ResumeStateWriteToDisk)->UseRealTime();

static void BM_ResumeStateWriteToMemory(benchmark::State& state) {
    if (!std::filesystem::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    writeMoves(state, "/dev/shm");
}
BENCHMARK(BM_ResumeStateWriteToMemory)->UseRealTime();

// The launch's read of a state (decode and check), the same whatever the game's length.
static void BM_ResumeStateRead(benchmark::State& state) {
    engine::Random random(7);
    resume::ResumeData data;
    data.saved = midGame(random);
    const std::string encoded = resume::encodeResume(data);
    for (auto _ : state) {
        std::string why;
        benchmark::DoNotOptimize(resume::decodeResume(encoded, why));
    }
}
BENCHMARK(BM_ResumeStateRead);

BENCHMARK_MAIN();
