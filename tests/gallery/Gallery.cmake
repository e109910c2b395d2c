# The gallery's layout check (no two texts overlap, nothing leaves the screen, no glyph missing)
# over every state in every language, in the three shapes that have shown faults: the smallest
# phone, the in-between tablet and a landscape window. scripts/gallery checks (and draws) all six.
# Included from tests/CMakeLists.txt.
if(TARGET numbrel-sim)
  find_program(NUMBREL_PYTHON3 python3)
  if(NUMBREL_PYTHON3)
    add_test(NAME GalleryCheckRules COMMAND ${NUMBREL_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/test_check.py)
    add_test(NAME GalleryCheck
             COMMAND ${NUMBREL_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/gallery/gallery.py
                     --sim $<TARGET_FILE:numbrel-sim> --out ${CMAKE_BINARY_DIR}/gallery-check --jobs 2
                     --shapes 360x640 820x1180 1280x720)
    set_tests_properties(GalleryCheck PROPERTIES TIMEOUT 600)
  else()
    add_test(NAME GalleryCheck COMMAND ${CMAKE_COMMAND} -E echo
             "GalleryCheck: python3 is not installed (scripts/setup installs it); the layouts were not checked")
    set_tests_properties(GalleryCheck PROPERTIES FAIL_REGULAR_EXPRESSION "python3 is not installed")
  endif()
endif()
