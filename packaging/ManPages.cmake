# Man pages made from the programs' own --help by help2man, with the sections
# their --help does not hold (keys, files, exit status, pomu-stages' verbs)
# from man/PROGRAM.h2m, gzipped, and the package's changelog, gzipped the same
# way (-n: no name or time stamp, so the same sources give the same bytes).

find_program(HELP2MAN help2man)
find_program(GZIP gzip)
set(man_pages "")
if(HELP2MAN AND GZIP)
  foreach(entry "pomu-plus|a one-finger physics puzzle game"
                "pomu-stages|check, play, draw and publish the stages of Pomu+")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.6)
    set(sections ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.h2m)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${POMU_RELEASE_EPOCH}
              ${HELP2MAN} --no-info --no-discard-stderr --section=6 --name=${summary}
              --version-string=${PROJECT_VERSION} --include=${sections} --output=${page}
              $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${program} ${sections}
      COMMENT "Making the man page of ${program} from its --help"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man or gzip not found: no man pages (scripts/install-deps.sh installs help2man)")
endif()

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/changelog > ${changelog}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(pomu_package_docs ALL DEPENDS ${man_pages} ${changelog})
install(FILES ${changelog} copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pomu-plus)
