# The stage tool tests run the real pomu-stages program.
if(TARGET pomu-stages)
  add_dependencies(${name}_tests pomu-stages)
  target_compile_definitions(${name}_tests PRIVATE POMU_STAGE_TOOL="$<TARGET_FILE:pomu-stages>")
endif()
