# The resume suite plays games in the simulator binary: a kill must end a real process.
add_dependencies(test_${name} numbrel-sim)
target_compile_definitions(test_${name} PRIVATE NUMBREL_SIM_BINARY="$<TARGET_FILE:numbrel-sim>")
