# The label suite needs the graphics engine only; linking the whole game would make it wait on
# every other subsystem's build.
set_property(TARGET test_${name} PROPERTY LINK_LIBRARIES
  numbrel_engine_graphics GTest::gtest GTest::gmock GTest::gtest_main)
