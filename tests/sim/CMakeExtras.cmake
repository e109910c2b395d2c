# The simulator's suite drives its library in-process and its binary as a child.
target_link_libraries(test_${name} PRIVATE numbrel_sim_core)
add_dependencies(test_${name} numbrel-sim)
target_compile_definitions(test_${name} PRIVATE NUMBREL_SIM_BINARY="$<TARGET_FILE:numbrel-sim>")
