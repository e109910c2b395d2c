// The browser page's icons (web/): the home-screen icons of its manifest, the touch icon and the
// favicon, a rounded tile with the target sum like the desktop's icon. The maskable one fills
// its whole square, since the phone cuts its own shape out of it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Png.h"

namespace assetgen {
namespace {

const Rgba kTop{86, 170, 255, 255}, kBottom{38, 110, 220, 255};

bool drawIcon(const std::string& path, int side, bool fullBleed) {
    Canvas canvas(side, side);
    const float s = static_cast<float>(side);
    if (fullBleed) {
        canvas.fillRoundedRect(0, 0, s, s, 0, kTop, kBottom);
    } else {
        const float inset = s / 16.0f, radius = s * 0.17f;
        canvas.fillRoundedRect(inset, inset, s - 2 * inset, s - 2 * inset, radius, kTop, kBottom);
        canvas.addDropShadow(0, s / 42.0f, s / 32.0f, Rgba{0, 0, 0, 110});
        canvas.strokeRoundedRect(inset, inset, s - 2 * inset, s - 2 * inset, radius, s / 42.0f,
                                 Rgba{255, 255, 255, 200});
    }
    // The maskable icon keeps its number inside the middle 80 %, which every mask leaves.
    const int textSize = static_cast<int>(s * (fullBleed ? 0.38f : 0.47f));
    if (!canvas.drawTextCentered("11", s / 2.0f, s / 2.0f, textSize, kWhite)) {
        std::fprintf(stderr, "assetgen: no font for the web icons\n");
        return false;
    }
    return writePng(path, canvas);
}

bool generateWebIcons(const std::string& outDir) {
    const std::filesystem::path dir = std::filesystem::path(outDir) / "web";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    struct Icon {
        const char* name;
        int side;
        bool fullBleed;
    };
    const Icon icons[] = {{"icon-192.png", 192, false},
                          {"icon-512.png", 512, false},
                          {"icon-maskable-512.png", 512, true},
                          {"apple-touch-icon.png", 180, true},
                          {"favicon-32.png", 32, false}};
    bool ok = true;
    for (const Icon& icon : icons)
        ok = drawIcon((dir / icon.name).string(), icon.side, icon.fullBleed) && ok;
    return ok;
}

const Registrar reg("webIcons", &generateWebIcons);

} // namespace
} // namespace assetgen
