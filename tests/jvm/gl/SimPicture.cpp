// numbrel-sim-picture SCRIPT: runs a simulator script and, at each line "picture FILE", draws
// the game's frame through the shared GL renderer into an offscreen ES 2 surface of the
// script's size (portrait frame and letterbox as the library draws them) and writes it as PNG.
// The reference the library's pictures are compared with, pixel for pixel.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Pbuffer.h"
#include "ScriptReader.h"
#include "Simulator.h"
#include "engine/backends/gl/Frame.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/gl/LinkedGl.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"

namespace {

using sim::parseScript;
using sim::ScriptError;
using sim::Simulator;

int runChunk(Simulator& sim, const std::string& text) {
    ScriptError error;
    auto commands = parseScript(text, error);
    if (!commands) {
        std::cerr << "numbrel-sim-picture: line " << error.line << ": " << error.message << "\n";
        return 2;
    }
    std::ostringstream dumps;
    return sim.run(*commands, dumps);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: numbrel-sim-picture SCRIPT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "numbrel-sim-picture: cannot read " << argv[1] << "\n";
        return 2;
    }
    sim::Simulator sim;
    int width = 1080, height = 1920;
    engine::GlRenderer renderer;
    bool open = false;
    std::string chunk, line;
    while (std::getline(in, line)) {
        if (line.rfind("size ", 0) == 0) std::istringstream(line.substr(5)) >> width >> height;
        if (line.rfind("picture ", 0) != 0) {
            chunk += line + "\n";
            continue;
        }
        if (int status = runChunk(sim, chunk)) return status;
        chunk.clear();
        if (!open) {
            std::string why;
            if (!testgl::open(width, height, why) || !renderer.init(false, engine::linkedGlFunction)) {
                std::cerr << "numbrel-sim-picture: no GL: " << why << "\n";
                return 1;
            }
            open = true;
        }
        engine::DrawList list;
        engine::Director::get().buildDrawList(list);
        const engine::Size game =
            engine::portraitFrame(engine::Size(static_cast<float>(width), static_cast<float>(height)));
        renderer.render(list, game, width, height);
        const std::string file = line.substr(8);
        const std::vector<uint8_t> rgba = testgl::read(width, height);
        // The PNG to look at, and its raw bytes beside it for an exact comparison.
        std::ofstream raw(file + ".rgba", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        if (!raw || !testgl::writePng(file, width, height, rgba)) {
            std::cerr << "numbrel-sim-picture: cannot write " << file << "\n";
            return 1;
        }
    }
    if (int status = runChunk(sim, chunk)) return status;
    if (open) {
        renderer.shutdown();
        testgl::close();
    }
    return 0;
}
