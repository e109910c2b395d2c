#include "engine/services/GamesServices.h"

#include "engine/services/LocalGamesServices.h"

namespace engine {
namespace {

// Never destroyed: the app's listener may still be called while statics go away at exit.
std::unique_ptr<GamesServices>& sharedServices() {
    static auto* services = new std::unique_ptr<GamesServices>();
    return *services;
}

} // namespace

GamesServices& gamesServices() {
    std::unique_ptr<GamesServices>& shared = sharedServices();
    if (!shared) shared = std::make_unique<LocalGamesServices>();
    return *shared;
}

std::unique_ptr<GamesServices> replaceGamesServices(std::unique_ptr<GamesServices> services) {
    std::unique_ptr<GamesServices> previous = std::move(sharedServices());
    sharedServices() = std::move(services);
    return previous;
}

} // namespace engine
