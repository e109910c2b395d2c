#pragma once
// numbrel-sim's engine room: runs the real GameApp launch and scenes on the headless backend,
// feeds it a script's input and host answers, and writes the state as one JSON line per dump.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "ScriptReader.h"
#include "engine/core/Types.h"

class DesktopHost;
class GameApp;
namespace engine {
class HeadlessBackend;
}

namespace sim {

class Simulator {
public:
    Simulator();
    ~Simulator();

    /// Runs the commands; dumps go to out. Returns the exit status (0, or 2 for a command that
    /// cannot run where it stands, such as set-up after start; the message goes to stderr).
    int run(const std::vector<Command>& commands, std::ostream& out);
    /// Plays a game record (its text; name for messages) on a fresh launch of its screen size
    /// and settings, and writes the final dump. 2, with a message naming the line, for a record
    /// that does not parse.
    int replay(const std::string& text, const std::string& name, std::ostream& out);

    /// Set-up and start without a script (the bot, tests).
    void setSeed(uint32_t seed) { seed_ = seed; }
    void setSize(engine::Size size) { size_ = size; }
    void setLanguage(std::string code) { language_ = std::move(code); }
    bool start();
    /// One frame step of virtual time.
    void wait(double seconds);
    /// The state as one line of JSON.
    std::string dump() const;

    GameApp* app() const { return app_; }
    engine::HeadlessBackend* backend() const { return backend_.get(); }
    DesktopHost* host() const { return host_.get(); }

    /// A swipe from the board centre past the threshold; direction 0 up, 1 right, 2 down, 3 left.
    void swipe(int direction);
    /// Starts a game as the menus do.
    bool startLevel(int index);
    bool startEndless(int goalType);
    bool startDaily(int slot);

private:
    bool execute(const Command& c, std::ostream& out);

    uint32_t seed_ = 1;
    engine::Size size_{1080, 1920};
    std::string language_ = "en";
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::vector<std::string> missingMethods_;
    std::vector<std::vector<std::string>> settings_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::unique_ptr<DesktopHost> host_;
    GameApp* app_ = nullptr;
    bool started_ = false;
    /// The day the script last answered (YYYYMMDD): the games services' today, so a run's
    /// records are the same every time. Empty before the first answer.
    std::string today_;
};

} // namespace sim
