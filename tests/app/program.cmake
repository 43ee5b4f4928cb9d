# The app tests run the built programs: build them first.
foreach(program pomu-plus pomu-stages)
  if(TARGET ${program})
    add_dependencies(${name}_tests ${program})
  endif()
endforeach()
