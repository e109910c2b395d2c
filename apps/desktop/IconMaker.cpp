// numbrel_icon OUT.png: draws the application icon, a rounded tile with the target sum, so
// no picture has to be committed.
#include <cstdio>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: numbrel_icon OUT.png\n");
        return 2;
    }
    constexpr int kSide = 256;
    assetgen::Canvas canvas(kSide, kSide);
    const assetgen::Rgba top{86, 170, 255, 255}, bottom{38, 110, 220, 255};
    canvas.fillRoundedRect(16, 16, kSide - 32, kSide - 32, 44, top, bottom);
    canvas.addDropShadow(0, 6, 8, assetgen::Rgba{0, 0, 0, 110});
    canvas.strokeRoundedRect(16, 16, kSide - 32, kSide - 32, 44, 6, assetgen::Rgba{255, 255, 255, 200});
    if (!canvas.drawTextCentered("11", kSide / 2.0f, kSide / 2.0f, 120, assetgen::kWhite))
        std::fprintf(stderr, "numbrel_icon: no font; the icon has no number\n");
    return assetgen::writePng(argv[1], canvas) ? 0 : 1;
}
