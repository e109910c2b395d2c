# The strong player is a library of its own beside the rules.
target_link_libraries(test_solver PRIVATE numbrel_solver)
