/*
 * Turns the game's requests into calls of named host methods and the answers back into plain C++
 * values. A request pairs a method name with a signature and goes through hostcall::call, which
 * yields no value when the host cannot answer; text then becomes empty and the level path 0. The
 * current HostClient decides whether level analytics go out and receives the level path value. The
 * quit entry point runs the other way, from the host into the engine.
 */
#include "host/CrossPlat.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "host/HostCall.h"
#include "host/HostClient.h"
#include "model/LevelCatalogue.h"

namespace {

constexpr const char* voidSignature = "()V";
constexpr const char* nameSignature = "(Ljava/lang/String;)V";
constexpr const char* nameScoreSignature = "(Ljava/lang/String;I)V";

const hostcall::Method kGetLang{"getLang", "()Ljava/lang/String;"};
const hostcall::Method kGetLocalisedString{"getLocalisedString", "(Ljava/lang/String;)Ljava/lang/String;"};
const hostcall::Method kPlayLightHaptic{"playLightHaptic", voidSignature};
const hostcall::Method kPlayMediumHaptic{"playMediumHaptic", voidSignature};
const hostcall::Method kShowNoInternetToast{"showNoInternetToast", voidSignature};
const hostcall::Method kGetLevelPathValue{"getLevelPathValue", "()I"};
const hostcall::Method kLevelStart{"levelStart", nameSignature};
const hostcall::Method kLevelFail{"levelFail", nameScoreSignature};
const hostcall::Method kLevelComplete{"levelComplete", nameScoreSignature};
const hostcall::Method kShowRatingAlert{"showRatingAlert", voidSignature};
const hostcall::Method kShowQuitAlert{"showQuitAlert", voidSignature};

// Daily games send no analytics.
bool analyticsDropped() {
    HostClient* client = HostClient::current();
    return client && client->dropsLevelAnalytics();
}

} // namespace

std::string CrossPlat::getLang() {
    return hostcall::textResult(hostcall::call(kGetLang));
}

std::string CrossPlat::getLocalisedString(const std::string& key) {
    return hostcall::textResult(hostcall::call(kGetLocalisedString, {key}));
}

void CrossPlat::playLightHaptic() {
    hostcall::call(kPlayLightHaptic);
}

void CrossPlat::playMediumHaptic() {
    hostcall::call(kPlayMediumHaptic);
}

void CrossPlat::showNoInternetToast() {
    hostcall::call(kShowNoInternetToast);
}

int CrossPlat::getLevelPathInt() {
    std::optional<engine::HostValue> answer = hostcall::call(kGetLevelPathValue);
    if (!answer) return 0;
    // An answer of another type counts as 0 and the client still hears that 0; only a missing
    // answer returns before the client is told.
    const int32_t* value = std::get_if<int32_t>(&*answer);
    int result = value ? *value : 0;
    if (HostClient* client = HostClient::current()) client->levelPathAnswered(result);
    engine::log("level result is %i", result);
    return result;
}

void CrossPlat::levelStart(const std::string& name) {
    if (analyticsDropped()) return;
    hostcall::call(kLevelStart, {name});
}

void CrossPlat::levelFailed(const std::string& name, int score) {
    if (analyticsDropped()) return;
    hostcall::call(kLevelFail, {name, int32_t{score}});
}

void CrossPlat::levelComplete(const std::string& name, int score) {
    if (analyticsDropped()) return;
    hostcall::call(kLevelComplete, {name, int32_t{score}});
}

void CrossPlat::showRatingPopup() {
    hostcall::call(kShowRatingAlert);
}

void CrossPlat::alertviewQuitting() {
    hostcall::call(kShowQuitAlert);
}

std::string CrossPlat::levelName(int levelIndex) {
    HostClient* client = HostClient::current();
    std::string suffix = client ? client->levelPathSuffix() : LevelCatalogue::getLevelPathSuffixCode();
    char number[16];
    // The width pads but does not cut: index 6 gives 007, index 1233 gives 1234.
    std::snprintf(number, sizeof number, "%03d", levelIndex + 1);
    return "LEVEL_" + std::string(number) + "_" + suffix;
}

extern "C" {

void Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(void*, void*) {
    // Only a flag: a queued task would never run while the frame loop is stopped (background).
    engine::Director::get().end();
}
}
