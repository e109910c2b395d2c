#pragma once
// What the host bridge needs from the game, answered by the application object (GameApp), so
// the bridge never includes it. One client at a time; main thread only.

#include <string>

class HostClient {
public:
    virtual ~HostClient() = default;

    /// Daily games send no analytics.
    virtual bool dropsLevelAnalytics() const = 0;
    /// The host's level path value, to choose the catalogue's path with.
    virtual void levelPathAnswered(int value) = 0;
    /// The level path letter that ends the analytics names ("A").
    virtual std::string levelPathSuffix() const = 0;
    /// A date check starts: the date is not ready; hostAsked when the host has the method (the
    /// game then shows its waiting overlay).
    virtual void dateCheckStarted(bool hostAsked) = 0;
    /// The host's date, stored before the date handlers run.
    virtual void storeDate(int year, int month, int day) = 0;
    /// What a date does when no date handlers are installed.
    virtual void processDate() = 0;
    /// What a failed date check does when no date handlers are installed.
    virtual void dateFailed() = 0;
    /// An answer to a date check has reached the main thread, before anything acts on it (a game's
    /// record notes it there).
    virtual void dateAnswerArrived(int year, int month, int day) = 0;
    virtual void dateFailureArrived() = 0;

    /// The running client; null while there is none.
    static HostClient* current();
    static void setCurrent(HostClient* client);
};
