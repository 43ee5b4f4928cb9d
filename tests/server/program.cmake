# The server's own pieces are tested in-process (server_tests); its contract
# against a started pomu-server runs on SQLite and on a private PostgreSQL.
target_link_libraries(${name}_tests PRIVATE pomu_server)
foreach(program pomu-server pomu-stages)
  add_dependencies(${name}_tests ${program})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The faults: SIGKILL during uploads, PostgreSQL stopped, a full disk, idle
# connections, two instances behind haproxy.
foreach(database sqlite postgresql)
  foreach(suite contract faults)
    set(test Server_${suite}.${database})
    add_test(NAME ${test} COMMAND Python3::Interpreter ${dir}/${suite}_test.py)
    set_tests_properties(${test} PROPERTIES LABELS server TIMEOUT 300
      ENVIRONMENT "POMU_SERVER=$<TARGET_FILE:pomu-server>;POMU_STAGES=$<TARGET_FILE:pomu-stages>;POMU_SOURCE_DIR=${CMAKE_SOURCE_DIR};POMU_DATABASE=${database}")
  endforeach()
endforeach()
