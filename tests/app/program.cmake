# The app tests run the built programs: build them first.
foreach(program pomu-plus pomu-stages)
  if(TARGET ${program})
    add_dependencies(${name}_tests ${program})
  endif()
endforeach()
# The install test runs the same cmake that configured this build.
target_compile_definitions(${name}_tests PRIVATE POMU_CMAKE_COMMAND="${CMAKE_COMMAND}")
