# The browser build is the native project configured with emcmake; these settings pick the web
# backend for the same targets. scripts/web drives it:
#   emcmake cmake -S . -B build-web/wasm -DNUMBREL_WEB_ASSETS=<a native build's assets folder>
# The asset generator cannot run in a browser: a native build of it writes the assets first.
# The page (index.html, the hashed code and data files, the manifest, the service worker) lands
# in NUMBREL_WEB_SITE.
set(NUMBREL_WEB ON)
set(NUMBREL_WERROR ON)
set(NUMBREL_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(NUMBREL_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(NUMBREL_BUILD_DESKTOP OFF CACHE BOOL "" FORCE)
set(NUMBREL_BUILD_FUZZ OFF CACHE BOOL "" FORCE)

set(NUMBREL_WEB_ASSETS "" CACHE PATH "The generated assets (a native build's assets folder)")
set(NUMBREL_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is put together")
# The install offer's screenshots, taken from the built game by tests/web/manifest-shots.mjs
# (scripts/web does); the manifest lists them once they are there.
set(NUMBREL_WEB_SCREENSHOTS ${CMAKE_BINARY_DIR}/screenshots CACHE PATH "Screenshots for the manifest")
if(NOT IS_DIRECTORY "${NUMBREL_WEB_ASSETS}/common")
  message(FATAL_ERROR "NUMBREL_WEB_ASSETS must name the generated assets (got '${NUMBREL_WEB_ASSETS}').")
endif()
# Where the page's files sit in its own file system.
set(NUMBREL_ASSET_DIR /assets)
add_custom_target(numbrel_assets)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
# A phone on a slow line waits for every byte of the code: the release page is built for size
# (-Oz: 644 KB of code against -O3's 894 KB, 220 KB against 260 KB sent, 0.2 s on slow 4G).
# The picture decoder, where start-up spends its time, stays at -O3 (apps/web/CMakeLists.txt).
# The price: a frame's work in headless Chromium is 0.33 ms against 0.23 ms at -O3, 2 % of a
# 60 Hz frame where it was 1.4 %.
set(NUMBREL_WEB_OPTIMISE "-Oz" CACHE STRING "The release page's optimisation level")
set(CMAKE_C_FLAGS_RELEASE "${NUMBREL_WEB_OPTIMISE} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${NUMBREL_WEB_OPTIMISE} -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "${NUMBREL_WEB_OPTIMISE}")
# Debian's emscripten runs its JavaScript tools under the system's Node.js, which finds their
# modules only through NODE_PATH: set for the link, so a plain cmake --build works too.
if(IS_DIRECTORY /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
