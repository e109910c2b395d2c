# The simulator's pictures through the shared GL renderer on an offscreen ES 2 surface: the
# reference for the library's pictures here and the window's (tests/desktop). It needs no JVM.
if(TARGET numbrel_engine_surface)
  add_executable(numbrel-sim-picture ${CMAKE_CURRENT_LIST_DIR}/gl/SimPicture.cpp ${CMAKE_CURRENT_LIST_DIR}/gl/Pbuffer.cpp)
  target_compile_options(numbrel-sim-picture PRIVATE ${NUMBREL_WARNINGS})
  target_link_libraries(numbrel-sim-picture PRIVATE numbrel_sim_core numbrel_engine_gl numbrel_engine_gl_linked
                                                    ${NUMBREL_EGL_LIBRARY} ${NUMBREL_GLES2_LIBRARY} PNG::PNG)
  if(TARGET test_desktop AND TARGET numbrel)
    add_dependencies(test_desktop numbrel-sim-picture)
    target_compile_definitions(test_desktop PRIVATE NUMBREL_SIM_PICTURE_BINARY="$<TARGET_FILE:numbrel-sim-picture>")
  endif()
endif()

# The native library from a real JVM: this program's test of the channel's threads (it makes
# and shuts down a VM of its own), the Java end-to-end run of libnumbrel.so, and the check of
# the library's exported names. Not in the ThreadSanitizer build: TSan and the JVM do not mix.
string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize=thread" jvm_tsan_at)
if(jvm_tsan_at EQUAL -1)
  find_package(Java QUIET COMPONENTS Development Runtime)
  find_package(JNI QUIET COMPONENTS JVM)
endif()
if(jvm_tsan_at EQUAL -1 AND Java_FOUND AND JNI_FOUND AND TARGET numbrel_library)
  # One JDK for everything: the java and javac of the JDK whose headers and libjvm the build
  # uses (the machine may have others).
  if(JAVA_HOME AND EXISTS ${JAVA_HOME}/bin/java AND EXISTS ${JAVA_HOME}/bin/javac)
    set(jvm_java ${JAVA_HOME}/bin/java)
    set(jvm_javac ${JAVA_HOME}/bin/javac)
  else()
    set(jvm_java ${Java_JAVA_EXECUTABLE})
    set(jvm_javac ${Java_JAVAC_EXECUTABLE})
  endif()
  set(jvm_classes ${CMAKE_CURRENT_BINARY_DIR}/jvm_classes)
  file(GLOB_RECURSE jvm_host_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/hosts/java/*.java)
  file(GLOB_RECURSE jvm_e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/*.java)
  file(GLOB_RECURSE jvm_partial_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/partial/*.java)
  file(GLOB_RECURSE jvm_threads_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/threads/*.java)
  file(GLOB_RECURSE jvm_picture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/picture/*.java)
  set(jvm_javac_flags --release 11 -encoding UTF-8 -Xlint:all -Werror)
  add_custom_command(
    OUTPUT ${jvm_classes}/compiled.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${jvm_classes}
    COMMAND ${jvm_javac} ${jvm_javac_flags} -d ${jvm_classes}/host ${jvm_host_sources}
    COMMAND ${jvm_javac} ${jvm_javac_flags} -cp ${jvm_classes}/host -d ${jvm_classes}/e2e ${jvm_e2e_sources}
    COMMAND ${jvm_javac} ${jvm_javac_flags} -d ${jvm_classes}/partial ${jvm_partial_sources}
    COMMAND ${jvm_javac} ${jvm_javac_flags} -d ${jvm_classes}/threads ${jvm_threads_sources}
    COMMAND ${jvm_javac} ${jvm_javac_flags} -cp ${jvm_classes}/host -d ${jvm_classes}/picture ${jvm_picture_sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${jvm_classes}/compiled.stamp
    DEPENDS ${jvm_host_sources} ${jvm_e2e_sources} ${jvm_partial_sources} ${jvm_threads_sources}
            ${jvm_picture_sources}
    COMMENT "Compiling the Java classes of the library's tests"
    VERBATIM)
  add_custom_target(numbrel_jvm_test_classes ALL DEPENDS ${jvm_classes}/compiled.stamp)
  add_dependencies(test_${name} numbrel_jvm_test_classes numbrel_library)
  target_include_directories(test_${name} PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(test_${name} PRIVATE ${JNI_LIBRARIES})
  target_compile_definitions(test_${name} PRIVATE NUMBREL_TEST_JVM=1
                                                  NUMBREL_THREADS_CLASSES_DIR="${jvm_classes}/threads")

  # Under ASan the library needs the sanitizer's runtime loaded before the JVM starts, and the
  # JVM's own signals and memory left to it.
  set(jvm_env "NUMBREL_SEED=1")
  string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize=address" jvm_asan_at)
  if(NOT jvm_asan_at EQUAL -1)
    # GCC's runtime, else clang's shared one.
    foreach(runtime libasan.so libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                      OUTPUT_VARIABLE jvm_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${jvm_asan_runtime}" AND EXISTS "${jvm_asan_runtime}")
        break()
      endif()
    endforeach()
    if(NOT IS_ABSOLUTE "${jvm_asan_runtime}" OR NOT EXISTS "${jvm_asan_runtime}")
      message(FATAL_ERROR "The Java end-to-end test under ASan needs the sanitizer's shared runtime, "
                          "and ${CMAKE_CXX_COMPILER} names none")
    endif()
    # A small quarantine: freed memory held back for use-after-free checks would otherwise count
    # as growth where a test measures the library's resident memory (the touch flood).
    list(APPEND jvm_env "LD_PRELOAD=${jvm_asan_runtime}"
                "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0:quarantine_size_mb=4")
  endif()
  set(jvm_library_dir $<TARGET_FILE_DIR:numbrel_library>)
  foreach(host full partial)
    if(host STREQUAL "full")
      set(jvm_cp "${jvm_classes}/host:${jvm_classes}/e2e")
      set(jvm_language "Language code: en")
    else()
      # The partial class comes first on the class path, so it is the host activity.
      set(jvm_cp "${jvm_classes}/partial:${jvm_classes}/host:${jvm_classes}/e2e")
      set(jvm_language "Language code: de")
    endif()
    add_test(NAME JavaEndToEnd.${host}Host
             COMMAND ${CMAKE_COMMAND} -E env ${jvm_env}
                     ${CMAKE_COMMAND} -DJAVA=${jvm_java}
                     "-DARGS=-Xrs|-XX:-UsePerfData|-Djava.library.path=${jvm_library_dir}|-cp|${jvm_cp}|com.duzezorizovareru.numbrel.e2e.EndToEnd|${host}|${NUMBREL_ASSET_DIR}|${CMAKE_CURRENT_BINARY_DIR}/e2e-data-${host}"
                     "-DEXPECT=${jvm_language}|end-to-end \\(${host} host\\): every check passed"
                     -P ${CMAKE_CURRENT_LIST_DIR}/RunJava.cmake)
    set_tests_properties(JavaEndToEnd.${host}Host PROPERTIES TIMEOUT 600)
  endforeach()
  # The sound a phone's audio thread pulls, without any GL context.
  add_test(NAME JavaEndToEnd.soundPull
           COMMAND ${CMAKE_COMMAND} -E env ${jvm_env}
                   ${CMAKE_COMMAND} -DJAVA=${jvm_java}
                   "-DARGS=-Xrs|-XX:-UsePerfData|-Djava.library.path=${jvm_library_dir}|-cp|${jvm_classes}/host:${jvm_classes}/e2e|com.duzezorizovareru.numbrel.e2e.SoundPull|${NUMBREL_ASSET_DIR}|${CMAKE_CURRENT_BINARY_DIR}/e2e-data-sound"
                   "-DEXPECT=sound pull: every check passed"
                   -P ${CMAKE_CURRENT_LIST_DIR}/RunJava.cmake)
  set_tests_properties(JavaEndToEnd.soundPull PROPERTIES TIMEOUT 600)

  # The library's pictures. The GL thread's context comes from a test-only library of its own
  # (never linked into libnumbrel.so), and the reference pictures from the simulator drawn
  # through the same renderer (numbrel-sim-picture), both on Mesa's surfaceless EGL.
  add_library(numbrel_test_gl SHARED ${CMAKE_CURRENT_LIST_DIR}/gl/TestGl.cpp ${CMAKE_CURRENT_LIST_DIR}/gl/Pbuffer.cpp)
  set_target_properties(numbrel_test_gl PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test_gl)
  target_compile_options(numbrel_test_gl PRIVATE ${NUMBREL_WARNINGS})
  target_include_directories(numbrel_test_gl PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(numbrel_test_gl PRIVATE ${NUMBREL_EGL_LIBRARY} ${NUMBREL_GLES2_LIBRARY} PNG::PNG)
  add_dependencies(test_${name} numbrel_test_gl numbrel-sim-picture)
  add_test(NAME JavaPictures.libraryDrawsAsTheSimulatorThroughItsLifeCycle
           COMMAND ${CMAKE_COMMAND} -E env ${jvm_env} EGL_PLATFORM=surfaceless
                   ${CMAKE_COMMAND} -DJAVA=${jvm_java}
                   "-DARGS=-Xrs|-XX:-UsePerfData|-Djava.library.path=${jvm_library_dir}:${CMAKE_CURRENT_BINARY_DIR}/test_gl|-Dnumbrel.strings=${PROJECT_SOURCE_DIR}/hosts/desktop/strings/en.txt|-cp|${jvm_classes}/picture:${jvm_classes}/host|com.duzezorizovareru.numbrel.picture.Picture|${NUMBREL_ASSET_DIR}|${CMAKE_CURRENT_BINARY_DIR}/picture-data|$<TARGET_FILE:numbrel-sim-picture>|${CMAKE_CURRENT_BINARY_DIR}/pictures"
                   "-DEXPECT=pictures: every check passed"
                   -P ${CMAKE_CURRENT_LIST_DIR}/RunJava.cmake)
  set_tests_properties(JavaPictures.libraryDrawsAsTheSimulatorThroughItsLifeCycle PROPERTIES TIMEOUT 600)
  add_test(NAME LibraryExports.exactlyTheListedNames
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:numbrel_library>
                   -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/exported-names.txt -P ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
elseif(jvm_tsan_at EQUAL -1 AND NUMBREL_REQUIRE_JVM_TESTS)
  message(FATAL_ERROR "The library's JVM tests need a JDK, and none was found (Java: ${Java_FOUND}, "
                      "JNI: ${JNI_FOUND}). Install it with 'apt-get install default-jdk-headless' "
                      "(scripts/setup test does), or set JAVA_HOME.")
endif()
