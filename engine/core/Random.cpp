#include "engine/core/Random.h"

#include <sstream>
#include <utility>

namespace engine {

int Random::uniformInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo)) + 1u;
    if (span > 0xFFFFFFFFull) return static_cast<int>(static_cast<int64_t>(lo) + next());
    const uint32_t range = static_cast<uint32_t>(span);
    // Reject the top partial bucket so every value is equally likely.
    const uint32_t limit = static_cast<uint32_t>(0x100000000ull - (0x100000000ull % range));
    uint32_t draw;
    do {
        draw = next();
    } while (limit != 0 && draw >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + (draw % range));
}

std::string Random::exportState() const {
    std::ostringstream out;
    out << generator_;
    return out.str();
}

bool Random::importState(const std::string& text) {
    std::istringstream in(text);
    std::mt19937 restored;
    in >> restored;
    if (in.fail()) return false;
    // Nothing but spaces may follow: a longer text is not a state we wrote.
    in >> std::ws;
    if (!in.eof()) return false;
    generator_ = restored;
    return true;
}

Random& sharedRandom() {
    static Random instance;
    return instance;
}

} // namespace engine
