# The outline fonts cut at build time: the shipped ones draw the listed characters as the whole
# fonts do, and fixtures show a character added to a table reaching the next cut. Included from
# tests/CMakeLists.txt.
if(NUMBREL_FONT_PYTHON)
  add_test(NAME FontSubset COMMAND ${NUMBREL_FONT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_fontsubset.py
                                   ${CMAKE_BINARY_DIR})
  set_tests_properties(FontSubset PROPERTIES TIMEOUT 300)
endif()
