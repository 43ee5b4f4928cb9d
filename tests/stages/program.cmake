# The stage tests play the built-in stages through the stage tool's library.
if(TARGET pomu_stage_tool)
  target_link_libraries(${name}_tests PRIVATE pomu_stage_tool)
endif()
