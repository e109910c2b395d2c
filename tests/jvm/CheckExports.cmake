# Fails unless the library's defined dynamic symbols are exactly the names in EXPECTED (one a
# line): a new export, or a lost one, is noticed here.
#   cmake -DNM=nm -DLIBRARY=libnumbrel.so -DEXPECTED=exported-names.txt -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE table
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(found "")
foreach(line ${lines})
  # "ADDRESS TYPE NAME"; versioned names carry "@VERSION"
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
file(STRINGS ${EXPECTED} wanted)
list(SORT found)
list(SORT wanted)
if(NOT found STREQUAL wanted)
  set(extra ${found})
  list(REMOVE_ITEM extra ${wanted})
  set(missing ${wanted})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  string(REPLACE ";" "\n  " extra "${extra}")
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "${LIBRARY} exports other names than the list.\nexported but not listed:\n  ${extra}\n"
                      "listed but not exported:\n  ${missing}")
endif()
list(LENGTH found count)
message(STATUS "${LIBRARY}: exactly the ${count} listed names")
