# Runs one Java program and fails unless it exits 0 and its output (both streams) matches every
# pattern in EXPECT. Lists are separated by '|' so they pass through ctest unsplit.
#   cmake -DJAVA=java -DARGS="-cp|dir|Main|arg" -DEXPECT="first|second" -P RunJava.cmake
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" patterns "${EXPECT}")
execute_process(COMMAND ${JAVA} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${JAVA} exited with status ${status}")
endif()
foreach(pattern ${patterns})
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "the output has no line matching '${pattern}'")
  endif()
endforeach()
