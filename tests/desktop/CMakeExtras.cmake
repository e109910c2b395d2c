# The desktop suite: the SDL-free front-end parts always; the dialogs and the end-to-end run in a
# real window only where the desktop game is built (not in the sanitizer presets).
target_link_libraries(test_desktop PRIVATE numbrel_desktop_logic)
if(TARGET numbrel AND TARGET numbrel_desktop_app)
  target_link_libraries(test_desktop PRIVATE numbrel_desktop_app)
  target_compile_definitions(test_desktop PRIVATE NUMBREL_HAVE_DESKTOP=1 NUMBREL_DESKTOP_BINARY="$<TARGET_FILE:numbrel>")
  add_dependencies(test_desktop numbrel)
endif()
# The simulator binary, for its script limits.
add_dependencies(test_desktop numbrel-sim)
target_compile_definitions(test_desktop PRIVATE NUMBREL_SIM_BINARY="$<TARGET_FILE:numbrel-sim>")
