# The JNI host against a real Java VM: the stand-in host activity under
# tests/startup/java is compiled with javac, and the program exports the game's
# native entry points itself, so the VM finds them as the built-in library
# "pomuplus". The VM handles its own SIGSEGV, which AddressSanitizer must allow.
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED)
find_package(Java REQUIRED COMPONENTS Development)

set(host_classes ${CMAKE_CURRENT_BINARY_DIR}/${name}_classes)
file(GLOB host_sources CONFIGURE_DEPENDS ${dir}/../java/com/pomu/plus/*.java)
add_custom_command(OUTPUT ${host_classes}/built
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d ${host_classes} ${host_sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${host_classes}/built
  DEPENDS ${host_sources}
  COMMENT "Compiling the stand-in host activity")
add_custom_target(${name}_java DEPENDS ${host_classes}/built)
add_dependencies(${name}_tests ${name}_java)

target_link_libraries(${name}_tests PRIVATE pomu_jni JNI::JVM)
set_target_properties(${name}_tests PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(${name}_tests PRIVATE POMU_JAVA_CLASSES="${host_classes}")
list(APPEND TEST_PROPERTIES ENVIRONMENT
  "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
