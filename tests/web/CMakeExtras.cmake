# The web build's portable parts, checked natively: its PNG reader against libpng, and the web
# host's logic against a stand-in browser.
find_package(ZLIB REQUIRED)
target_sources(test_web PRIVATE
  ${PROJECT_SOURCE_DIR}/engine/backends/web/Inflate.cpp
  ${PROJECT_SOURCE_DIR}/engine/backends/web/PngDecoder.cpp
  ${PROJECT_SOURCE_DIR}/hosts/web/WebHost.cpp)
target_link_libraries(test_web PRIVATE ZLIB::ZLIB PNG::PNG)
