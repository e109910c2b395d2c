#pragma once
// The host bridge: calls static methods of the host activity through the engine's host channel.
// Stateless; one instance lives in GameApp, which answers what the bridge asks (HostClient). A
// host method that is missing is skipped: void calls do nothing, text results are empty and
// integer results 0. Main thread only.

#include <functional>
#include <string>

class CrossPlat {
public:
    /// Class path of the host activity every call names.
    static constexpr const char* hostClassPath = "com/duzezorizovareru/numbrel/AppActivity";

    /// The host's language code, e.g. "en" or "zh-CN"; empty when the host cannot say.
    std::string getLang();
    /// The host's text for an upper-case key; empty when the host has none.
    std::string getLocalisedString(const std::string& key);
    void playLightHaptic();
    void playMediumHaptic();
    /// Tells the client the date is not ready and asks the host for today's date; when the host
    /// has the method, the client shows its waiting overlay. The host answers through the date
    /// entry points.
    void checkCalendarDate();
    /// The host's short message that no date could be obtained.
    void showNoInternetToast();
    /// Asks the host for its level path value and hands it to the client.
    /// Returns the host's value; 0, with nothing else done, when the host lacks the method.
    int getLevelPathInt();

    // Analytics of campaign levels; dropped while the client says so (daily play).
    void levelStart(const std::string& name);
    void levelFailed(const std::string& name, int score);
    void levelComplete(const std::string& name, int score);

    void showRatingPopup();
    /// Asks the player whether to quit; the host ends the app on yes (JNIQuit).
    void alertviewQuitting();

    /// What the game does with the host's date answers, on the main thread, once the entry
    /// point has handed year, month and day to the client (date) or nothing (failure). The daily
    /// subsystem installs them; without them the client's own processDate and dateFailed run.
    /// No client (no application): the answers are dropped.
    static void setDateHandlers(std::function<void()> onDate, std::function<void()> onFailure);

    /// The analytics name of the campaign level at levelIndex: "LEVEL_", the level number
    /// (index + 1) in at least three digits, "_" and the level path letter ("LEVEL_007_A").
    static std::string levelName(int levelIndex);
};

// Entry points the host calls, exported under the host activity's JNI names. The JNI
// environment and class come first (kept as void* so no JNI header is needed). They run on a
// host thread: the two date answers only post their work to the engine's main-thread queue,
// and the quit request only flags the end of the main loop.
// Kept visible even in builds that hide symbols by default: the host finds them by name.
#define NUMBREL_HOST_ENTRY_POINT __attribute__((visibility("default")))
extern "C" {
/// Today's date: year, month 1..12, day 1..31.
NUMBREL_HOST_ENTRY_POINT void
Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(void* env, void* cls, int year, int month,
                                                               int day);
/// The host could not get a date.
NUMBREL_HOST_ENTRY_POINT void Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(void* env,
                                                                                                   void* cls);
/// The player confirmed quitting.
NUMBREL_HOST_ENTRY_POINT void Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(void* env, void* cls);
}
