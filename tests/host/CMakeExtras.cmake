# The host suite drives the game's bridge (src/host), the desktop host and, when a JDK is here,
# the real contract against a JVM running hosts/java.
target_link_libraries(test_${name} PRIVATE numbrel_game)
if(TARGET numbrel_host_desktop)
  target_link_libraries(test_${name} PRIVATE numbrel_host_desktop)
endif()
# The JVM finds the library's entry points by name, as it would in the phone's library.
set_property(TARGET test_${name} PROPERTY ENABLE_EXPORTS ON)

# ThreadSanitizer and the JVM do not mix; those builds run only the JVM-free suites.
string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize=thread" host_tsan_at)
if(host_tsan_at EQUAL -1)
  find_package(Java QUIET COMPONENTS Development)
  find_package(JNI QUIET COMPONENTS JVM)
endif()
if(host_tsan_at EQUAL -1 AND Java_FOUND AND JNI_FOUND)
  set(host_classes_dir ${CMAKE_CURRENT_BINARY_DIR}/host_classes)
  file(GLOB_RECURSE host_java_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/hosts/java/*.java)
  # Old enough a class-file version for any JVM the build may link.
  add_custom_command(
    OUTPUT ${host_classes_dir}/compiled.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${host_classes_dir}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -encoding UTF-8 -Xlint:all -Werror -d ${host_classes_dir}
            ${host_java_sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${host_classes_dir}/compiled.stamp
    DEPENDS ${host_java_sources}
    COMMENT "Compiling the Java host classes"
    VERBATIM)
  add_custom_target(numbrel_host_java_classes DEPENDS ${host_classes_dir}/compiled.stamp)
  add_dependencies(test_${name} numbrel_host_java_classes)
  target_include_directories(test_${name} PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(test_${name} PRIVATE ${JNI_LIBRARIES})
  target_compile_definitions(test_${name} PRIVATE NUMBREL_TEST_JVM=1
                                                  NUMBREL_HOST_CLASSES_DIR="${host_classes_dir}")
elseif(host_tsan_at EQUAL -1 AND NUMBREL_REQUIRE_JVM_TESTS)
  message(FATAL_ERROR "The JVM contract tests (JvmHost) need a JDK, and none was found "
                      "(Java: ${Java_FOUND}, JNI: ${JNI_FOUND}). Install it with "
                      "'apt-get install default-jdk-headless' (scripts/setup test does), or set JAVA_HOME.")
endif()
