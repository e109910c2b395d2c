# GoldenCorpus: every script in tests/golden/scripts through this build's numbrel-sim, compared
# with the recorded outputs. Included from tests/CMakeLists.txt.
if(TARGET numbrel-sim)
  find_program(NUMBREL_PYTHON3 python3)
  if(NUMBREL_PYTHON3)
    add_test(NAME GoldenCorpus COMMAND ${NUMBREL_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check $<TARGET_FILE:numbrel-sim>)
  else()
    message(WARNING "python3 not found: the GoldenCorpus test will fail until it is installed")
    add_test(NAME GoldenCorpus COMMAND ${CMAKE_COMMAND} -E echo
             "GoldenCorpus: python3 is not installed (scripts/setup installs it); the golden corpus was not compared")
    set_tests_properties(GoldenCorpus PROPERTIES FAIL_REGULAR_EXPRESSION "python3 is not installed")
  endif()
  set_tests_properties(GoldenCorpus PROPERTIES TIMEOUT 600)
endif()
