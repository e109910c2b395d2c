// Where a frame allocates: runs each scene state's measured stretch (as bench_game_scenes does,
// after a warm-up stretch) with a recording operator new and prints the call stacks that allocated, most
// frequent first. Run a Debug build for whole stacks: `bench_alloc_sites [state-name] [depth]`.
// `bench_alloc_sites STATE DEPTH FRAMES cold` skips the warm-up, as bench_scene_frames runs a
// state in a fresh process: what a process's first stretch allocates once shows there.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "SceneSetups.h"

namespace {

constexpr int kMaxDepth = 24;
struct Stack {
    void* frames[kMaxDepth];
    int depth;
};

bool recording = false;
thread_local bool inside = false;
Stack* recorded = nullptr; // malloc'd ring, so recording never re-enters operator new
size_t recordedCount = 0, recordedCapacity = 0;

void record() {
    if (!recording || inside) return;
    inside = true;
    if (recordedCount == recordedCapacity) {
        recordedCapacity = recordedCapacity ? recordedCapacity * 2 : 4096;
        recorded = static_cast<Stack*>(std::realloc(recorded, recordedCapacity * sizeof(Stack)));
    }
    Stack& s = recorded[recordedCount++];
    s.depth = backtrace(s.frames, kMaxDepth);
    inside = false;
}

// Function names (and file:line) of the addresses: from addr2line when it is on the machine,
// else from the dynamic symbol table.
std::map<void*, std::string> names;

std::string symbolName(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", address);
        return buffer;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    return name;
}

void nameAll(const std::vector<void*>& addresses) {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&symbolName), &self);
    const auto base = reinterpret_cast<uintptr_t>(self.dli_fbase);
    std::string command = "addr2line -C -f -e /proc/" + std::to_string(getpid()) + "/exe";
    for (void* a : addresses) {
        char buffer[32];
        // a return address points after the call: step back into it
        std::snprintf(buffer, sizeof buffer, " %#lx",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a) - base - 1));
        command += buffer;
    }
    FILE* pipe = popen(command.c_str(), "r");
    size_t i = 0;
    char function[4096], where[4096];
    while (pipe && i < addresses.size() && std::fgets(function, sizeof function, pipe) &&
           std::fgets(where, sizeof where, pipe)) {
        function[std::strcspn(function, "\n")] = 0;
        where[std::strcspn(where, "\n")] = 0;
        const char* file = std::strrchr(where, '/');
        std::string name = function[0] == '?' ? symbolName(addresses[i]) : function;
        names[addresses[i++]] = name + "  (" + (file ? file + 1 : where) + ")";
    }
    if (pipe) pclose(pipe);
    for (; i < addresses.size(); ++i)
        names[addresses[i]] = symbolName(addresses[i]);
}

// Frames of the standard library say how, not who: skipped.
bool isLibrary(const std::string& name) {
    return name.rfind("std::", 0) == 0 || name.rfind("void std::", 0) == 0 ||
           name.rfind("__gnu_cxx", 0) == 0 || name.find("operator new") != std::string::npos;
}

} // namespace

void* operator new(std::size_t size) {
    record();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    record();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Prints the recorded stacks, most frequent first, each to `depth` frames of our own code.
void printSites(const char* name, long long frames, int depth) {
    std::printf("== %s: %zu allocations in %lld frames\n", name, recordedCount, frames);
    std::vector<void*> unnamed;
    for (size_t i = 0; i < recordedCount; ++i)
        for (int f = 2; f < recorded[i].depth; ++f)
            if (!names.count(recorded[i].frames[f])) {
                names[recorded[i].frames[f]];
                unnamed.push_back(recorded[i].frames[f]);
            }
    nameAll(unnamed);
    std::map<std::vector<std::string>, int> sites;
    for (size_t i = 0; i < recordedCount; ++i) {
        std::vector<std::string> key;
        // frames 0..1 are record() and operator new
        for (int f = 2; f < recorded[i].depth && static_cast<int>(key.size()) < depth; ++f) {
            const std::string& frame = names[recorded[i].frames[f]];
            if (key.empty() && isLibrary(frame)) continue;
            key.push_back(frame.size() > 160 ? frame.substr(0, 160) + "..." : frame);
        }
        ++sites[key];
    }
    std::vector<std::pair<int, std::vector<std::string>>> sorted;
    for (auto& [key, count] : sites)
        sorted.emplace_back(count, key);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [count, key] : sorted) {
        std::printf("%6d\n", count);
        for (const auto& frame : key)
            std::printf("         %s\n", frame.c_str());
    }
}

// A new game's first placement (or first seven-tile clear) and the frames after it, as
// bench_game_rules counts them: a first game warms the engine's pools, the second is recorded.
void firstMove(const char* name, bool sevenTileClear, int frames, int depth) {
    auto play = [&](bool record) {
        sim::Simulator simulator;
        PlayScene* s = bench::startEndless(simulator);
        if (!s) return false;
        if (sevenTileClear) {
            s->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
            s->presetCentreTile(PlayScene::PresetTile::Number, 3);
        }
        recordedCount = 0;
        recording = record;
        simulator.swipe(PlayScene::Up);
        bench::frames(simulator, frames);
        recording = false;
        return true;
    };
    if (!play(false) || !play(true)) {
        std::printf("%s: no endless game\n", name);
        return;
    }
    printSites(name, frames, depth);
}

} // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : nullptr;
    const int depth = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kMaxDepth - 2) : 8;
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 0; // frames (moves), else the state's own
    const bool cold = argc > 4 && std::strcmp(argv[4], "cold") == 0;
    for (const auto& [name, sevenTileClear] :
         {std::pair{"first-placement", false}, std::pair{"first-clear7", true}})
        if (!only || std::strcmp(only, name) == 0)
            firstMove(name, sevenTileClear, count ? count : 120, depth);
    for (const auto& info : bench::kSceneStates) {
        if (only && std::strcmp(only, info.name) != 0) continue;
        if (!cold) {
            // As bench_game_scenes does: a first stretch warms the engine's free lists.
            sim::Simulator warmUp;
            int moves = 0;
            if (bench::setUpState(warmUp, info.state))
                bench::runState(warmUp, info.state, info.frames, moves);
        }
        sim::Simulator simulator;
        if (!bench::setUpState(simulator, info.state)) {
            std::printf("%s: did not reach the state\n", info.name);
            continue;
        }
        int moves = 0;
        recordedCount = 0;
        recording = true;
        const long long ran = bench::runState(simulator, info.state, count ? count : info.frames, moves);
        recording = false;
        printSites(info.name, ran, depth);
    }
    return 0;
}
