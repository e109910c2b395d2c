#pragma once
// The headless audio backend: no device, a record of every call, and sounds that end at
// their real length (read from the MP3 frame headers) in the Director's virtual time. Paused
// sounds do not advance; looping sounds never end. Time is Director::getTotalTime(), so a
// sound started during a tick's actions begins at that tick's time and ends in the first
// tick whose time reaches start + length.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/IdTable.h"

namespace engine {

class HeadlessAudioBackend : public AudioBackend {
public:
    enum class Call {
        Preload,
        Play,
        Stop,
        StopAll,
        Pause,
        Resume,
        PauseAll,
        ResumeAll,
        SetVolume,
        Finish,
        End
    };

    /// One line of the record. Fields a call does not have keep their defaults.
    struct Record {
        Call call = Call::Play;
        int id = -1;         ///< -1 for calls without one, and for a play that failed
        std::string file;    ///< as the game named it (Preload, Play, Finish)
        bool loop = false;   ///< Play
        float volume = 0.0f; ///< Play, SetVolume
        double time = 0.0;   ///< virtual seconds (Director::getTotalTime()) of the call
    };

    bool preload(const std::string& file, const std::string& path) override;
    /// Reads the length (kept for the path's next play); not written to the record.
    bool prepare(const std::string& file, const std::string& path) override;
    bool play(int id, const std::string& file, const std::string& path, bool loop, float volume) override;
    void stop(int id) override;
    void stopAll() override;
    void pause(int id) override;
    void resume(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void setVolume(int id, float volume) override;
    float getVolume(int id) const override;
    bool setPosition(int id, double seconds) override;
    AudioState getState(int id) const override;
    double getDuration(const std::string& file, const std::string& path) override;
    void update(std::vector<int>& finished) override;
    void shutdown() override;

    /// Every call so far, in order.
    const std::vector<Record>& getRecord() const { return record_; }
    /// The Play lines of sounds that really started, in order: "every sound started so far".
    std::vector<Record> getStartedSounds() const;
    void clearRecord() { record_.clear(); }
    /// Whether calls are written to the record (on by default). Benchmarks switch it off: the
    /// record grows with every call, which is the harness's cost, not the game's.
    void setRecording(bool on) { recording_ = on; }
    /// Seconds the sound has played (within the current loop for a looping one); -1 if unknown.
    double getPosition(int id) const override;
    /// Ids playing or paused, in the order they started.
    std::vector<int> getActiveIds() const;
    /// The file a live sound plays, or empty.
    std::string getFile(int id) const;

    static const char* callName(Call call);

private:
    struct Voice {
        std::string file;
        double length = 0.0;
        double position = 0.0; // seconds played, up to `since`
        double since = 0.0;    // virtual time position was last brought up to
        float volume = 1.0f;
        bool loop = false;
        bool pausedByGame = false;
        bool pausedByAll = false;
        bool isPaused() const { return pausedByGame || pausedByAll; }
    };

    static double now();
    void catchUp(Voice& voice, double time) const;
    void add(Call call, int id, const std::string& file = {}, bool loop = false, float volume = 0.0f);
    std::optional<double> lengthOf(const std::string& file, const std::string& path);

    IdTable<Voice> voices_; // ids grow, so the table keeps start order
    std::set<std::string> reportedUnreadable_;
    std::vector<Record> record_;
    bool recording_ = true;
};

} // namespace engine
