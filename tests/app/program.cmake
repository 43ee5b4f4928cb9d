# The app tests run the built programs: build them first.
foreach(program pomu-plus pomu-stages)
  if(TARGET ${program})
    add_dependencies(${name}_tests ${program})
  endif()
endforeach()
# The install test runs the same cmake that configured this build.
target_compile_definitions(${name}_tests PRIVATE POMU_CMAKE_COMMAND="${CMAKE_COMMAND}")
# The package test builds the optimised package tree from the sources and packs it with cpack.
target_compile_definitions(${name}_tests PRIVATE POMU_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
                           POMU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The window tests ask the X server (Xlib) what a window manager shows of the game's window.
find_package(X11 REQUIRED)
target_link_libraries(${name}_tests PRIVATE X11::X11)
