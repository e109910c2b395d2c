# The resume suite plays games in the simulator binary: a kill must end a real process.
add_dependencies(test_${name} numbrel-sim)
target_compile_definitions(test_${name} PRIVATE NUMBREL_SIM_BINARY="$<TARGET_FILE:numbrel-sim>")
# The settled-moment tests also play the simulator's library in-process as their reference.
target_link_libraries(test_${name} PRIVATE numbrel_sim_core)
