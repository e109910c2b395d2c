#pragma once
// numbrel-sim --soak N: plays N games of every kind (campaign levels across the catalogue,
// daily levels, the three endless modes) with random input, pauses, back keys, life-cycle
// changes and host answers, ticking one frame at a time and checking the game's invariants
// after every frame. The first broken invariant stops the run with its seed, game and frame.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

class PlayScene;
class TitleScene;

namespace sim {

struct SoakOptions {
    int games = 200;
    uint32_t seed = 1;
};

/// Runs the soak; one JSON line of statistics goes to out. 0 when every frame passed, 1 after
/// writing the broken invariant (with seed, game and frame) and a state dump to err.
int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err);

/// What must hold after every frame, whatever the player did. It remembers what it saw of the
/// running scene from frame to frame (goal progress, notifications, how long input has been
/// held back), so feed it every frame, in order.
class InvariantChecker {
public:
    /// Virtual seconds after which input held back (or a menu refusing taps) counts as a hang.
    static constexpr double hangSeconds = 30.0;
    /// A notification crosses the screen in at least this long before the next may start.
    static constexpr double notificationSeconds = 1.1;

    /// Checks the running scene at virtual time `now` (the backend's clock); empty when all
    /// holds, else what broke. `foreground` is false while the app is in the background.
    std::string check(double now, bool foreground);
    /// Forget the scene watched so far (a new session of the game).
    void reset();

    /// The row label text the game shows for a row summing to sum.
    static std::string rowLabelText(int sum);

private:
    std::string checkPlay(PlayScene& scene, double now, double dt, bool foreground);
    std::string checkTitle(const TitleScene& scene, double dt, bool foreground);

    const void* scene_ = nullptr;
    int lastProgress_ = 0;
    size_t notificationsSeen_ = 0;
    double lastNotificationAt_ = -1.0;
    /// Foreground seconds input has been held back (play) or taps refused (menus) so far.
    double heldFor_ = 0.0;
    double lastCheck_ = -1.0;
};

} // namespace sim
