# The agreement check drives the simulator's library in-process over the golden scripts.
target_link_libraries(test_${name} PRIVATE numbrel_sim_core)
