# The play scene's texts as the simulator's dump reports them: the suite runs scripts through
# the simulator's library in-process, with the desktop host's string tables.
target_link_libraries(test_${name} PRIVATE numbrel_sim_core)
