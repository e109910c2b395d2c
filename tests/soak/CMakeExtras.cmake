# The soak drives the simulator's library in-process.
target_link_libraries(test_${name} PRIVATE numbrel_sim_core)
