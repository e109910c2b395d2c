# The record test plays a game in the simulator binary and replays its record there.
add_dependencies(test_${name} numbrel-sim)
target_compile_definitions(test_${name} PRIVATE NUMBREL_SIM_BINARY="$<TARGET_FILE:numbrel-sim>")
