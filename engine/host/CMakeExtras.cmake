# JNI headers for the JNI host channel; libjvm itself is only linked by the test that starts a VM.
find_package(JNI QUIET COMPONENTS JVM)
if(JNI_FOUND)
  target_include_directories(numbrel_engine_host PRIVATE ${JNI_INCLUDE_DIRS})
  target_compile_definitions(numbrel_engine_host PRIVATE NUMBREL_HAVE_JNI=1)
endif()
