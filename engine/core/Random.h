#pragma once
// The shared random engine: one 32-bit Mersenne twister for the whole game, so a seed,
// the input and the host's answers reproduce a run exactly with every standard library.

#include <cstdint>
#include <random>
#include <string>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : generator_(seed) {}

    void seed(uint32_t value) { generator_.seed(value); }
    /// The next raw 32-bit draw.
    uint32_t next() { return static_cast<uint32_t>(generator_()); }
    /// A uniform integer in [lo, hi], both inclusive (lo > hi is read as the swapped range).
    /// Our own rejection sampling, not std::uniform_int_distribution, whose draws differ
    /// between standard libraries.
    int uniformInt(int lo, int hi);
    /// A uniform float in [0, 1).
    float uniformUnit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    std::mt19937& generator() { return generator_; }

    /// The whole generator state as text (the standard's own textual form, the same with every
    /// standard library), so a saved game draws on exactly where it stopped.
    std::string exportState() const;
    /// Takes a state exportState() wrote. False, with the state unchanged, for anything else.
    bool importState(const std::string& text);

private:
    std::mt19937 generator_;
};

/// The engine's one shared instance.
Random& sharedRandom();

} // namespace engine
