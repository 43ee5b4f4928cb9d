# The app tests run the built programs, and the install test installs what the
# package's folder makes: build them first.
foreach(target pomu-plus pomu-stages pomu-server pomu_package_docs pomu_package_fonts)
  if(TARGET ${target})
    add_dependencies(${name}_tests ${target})
  endif()
endforeach()
# The install test runs the same cmake that configured this build.
target_compile_definitions(${name}_tests PRIVATE POMU_CMAKE_COMMAND="${CMAKE_COMMAND}")
# The completion test sources the completions of the source tree.
target_compile_definitions(${name}_tests PRIVATE POMU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The window tests ask the X server (Xlib) what a window manager shows of the game's window.
find_package(X11 REQUIRED)
target_link_libraries(${name}_tests PRIVATE X11::X11)
