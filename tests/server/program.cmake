# The server's own pieces are tested in-process (server_tests); its contract
# against a started pomu-server runs on SQLite and on a private PostgreSQL.
target_link_libraries(${name}_tests PRIVATE pomu_server)
foreach(program pomu-server pomu-stages)
  add_dependencies(${name}_tests ${program})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(database sqlite postgresql)
  add_test(NAME ServerContract.${database} COMMAND Python3::Interpreter ${dir}/contract_test.py)
  set_tests_properties(ServerContract.${database} PROPERTIES LABELS server TIMEOUT 300
    ENVIRONMENT "POMU_SERVER=$<TARGET_FILE:pomu-server>;POMU_STAGES=$<TARGET_FILE:pomu-stages>;POMU_SOURCE_DIR=${CMAKE_SOURCE_DIR};POMU_DATABASE=${database}")
endforeach()
