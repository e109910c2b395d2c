#pragma once
// The texts a move announces, in the order they are queued. The rules name them; the scene
// looks the words up in the player's language.

#include <array>
#include <cstddef>
#include <cstdint>

namespace rules {

enum class Note : uint8_t {
    Nice,           // a clear of 3 tiles
    Great,          // 4
    Awesome,        // 5
    Amazing,        // 6
    Perfect,        // 7
    Double,         // the second clear in consecutive moves
    Triple,
    Quad,
    Points,         // "+" and value
    PlusTiles,      // survival: the tiles cleared, value
    ClearPlusOne,   // clearance: a row more
    Blank,          // clearance: an empty text (a clear that removed nothing)
    PerfectPlusOne, // perfection: a perfect row more
    NotPerfect,
    MinusOneTile,   // compactor: the clear cost the row a slot
    Lockout,
    Unlocked,
};

struct Notification {
    Note note = Note::Blank;
    /// Held on screen for the short time.
    bool quick = false;
    /// The number in the text (points or tiles); 0 for the others.
    int value = 0;
    friend constexpr bool operator==(const Notification&, const Notification&) = default;
};

/// A move queues a handful at most; kept in place so a move needs no heap.
struct Notifications {
    std::array<Notification, 8> items{};
    int count = 0;

    void push(Note note, bool quick, int value = 0) {
        if (count < static_cast<int>(items.size())) items[static_cast<std::size_t>(count++)] = {note, quick, value};
    }
    const Notification* begin() const { return items.data(); }
    const Notification* end() const { return items.data() + count; }
    bool empty() const { return count == 0; }
};

} // namespace rules
