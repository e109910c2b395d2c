#include "host/CrossPlat.h"

#include <cstdio>

#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "host/HostCall.h"
#include "model/LevelCatalogue.h"

namespace {

constexpr const char* voidSignature = "()V";
constexpr const char* nameSignature = "(Ljava/lang/String;)V";
constexpr const char* nameScoreSignature = "(Ljava/lang/String;I)V";

// Daily games send no analytics.
bool analyticsDropped() {
    GameApp* app = GameApp::get();
    return app && app->isDailyMode;
}

} // namespace

std::string CrossPlat::getLang() {
    return hostcall::textResult(hostcall::call("getLang", "()Ljava/lang/String;"));
}

std::string CrossPlat::getLocalisedString(const std::string& key) {
    return hostcall::textResult(
        hostcall::call("getLocalisedString", "(Ljava/lang/String;)Ljava/lang/String;", {key}));
}

void CrossPlat::playLightHaptic() {
    hostcall::call("playLightHaptic", voidSignature);
}

void CrossPlat::playMediumHaptic() {
    hostcall::call("playMediumHaptic", voidSignature);
}

void CrossPlat::showNoInternetToast() {
    hostcall::call("showNoInternetToast", voidSignature);
}

int CrossPlat::getLevelPathInt() {
    std::optional<engine::HostValue> answer = hostcall::call("getLevelPathValue", "()I");
    if (!answer) return 0;
    const int32_t* value = std::get_if<int32_t>(&*answer);
    int result = value ? *value : 0;
    if (GameApp* app = GameApp::get()) app->chooseABLevelPath(result);
    engine::log("level result is %i", result);
    return result;
}

void CrossPlat::levelStart(const std::string& name) {
    if (analyticsDropped()) return;
    hostcall::call("levelStart", nameSignature, {name});
}

void CrossPlat::levelFailed(const std::string& name, int score) {
    if (analyticsDropped()) return;
    hostcall::call("levelFail", nameScoreSignature, {name, int32_t{score}});
}

void CrossPlat::levelComplete(const std::string& name, int score) {
    if (analyticsDropped()) return;
    hostcall::call("levelComplete", nameScoreSignature, {name, int32_t{score}});
}

void CrossPlat::showRatingPopup() {
    hostcall::call("showRatingAlert", voidSignature);
}

void CrossPlat::alertviewQuitting() {
    hostcall::call("showQuitAlert", voidSignature);
}

std::string CrossPlat::levelName(int levelIndex) {
    GameApp* app = GameApp::get();
    std::string suffix = app ? app->getLevelPathSuffixCode() : LevelCatalogue::getLevelPathSuffixCode();
    char number[16];
    std::snprintf(number, sizeof number, "%03d", levelIndex + 1);
    return "LEVEL_" + std::string(number) + "_" + suffix;
}

extern "C" {

void Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(void*, void*) {
    // Only a flag: a queued task would never run while the frame loop is stopped (background).
    engine::Director::get().end();
}
}
