#pragma once
// Test-only: an offscreen OpenGL ES 2 context of the kind a phone's surface view gives (RGBA8,
// depth 24, stencil 8), on Mesa's surfaceless EGL platform, made current on the calling thread;
// its pixels read back and written as PNG. Never part of libnumbrel.so.

#include <cstdint>
#include <string>
#include <vector>

namespace testgl {

/// Makes a width x height pbuffer context current on this thread; false with `why` filled in.
bool open(int width, int height, std::string& why);
/// Leaves no context current and destroys the one open() made (as a host losing its context).
void close();
/// Ends the frame as a surface view does after each one: the buffers swap and the driver's
/// queue of work is flushed (without it a driver may keep every frame's buffers).
void swap();
/// The whole surface as RGBA rows from the top (alpha forced opaque, as a screen shows it).
std::vector<uint8_t> read(int width, int height);
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace testgl
