# A manual page for every program and tool that ships, made at build time
# by help2man from the program's own --help, so that the page says what the
# program says. The version is the project's; help2man takes the program's
# standard error too, for a tool that prints its usage there.
# Included by package.cmake, after the programs are defined.
set(hall_manual_dir ${CMAKE_BINARY_DIR}/man/man1)
find_program(HALL_HELP2MAN help2man)
if(CMAKE_CROSSCOMPILING)
  return()  # the programs do not run on the build host
endif()
if(NOT HALL_HELP2MAN)
  message(STATUS "help2man not found: no manual pages (tools/install-deps.sh installs it)")
  return()
endif()
find_program(HALL_GZIP gzip REQUIRED)

set(hall_manual_pages "")
set(hall_mpi_manual_pages "")
set(hall_paged ${hall_shipped_targets})
if(TARGET treatplan-mpi)
  list(APPEND hall_paged treatplan-mpi)  # its page goes with it, in the package of its own
endif()
foreach(program IN LISTS hall_paged)
  set(page ${hall_manual_dir}/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${hall_manual_dir}
    COMMAND ${HALL_HELP2MAN} --no-info --no-discard-stderr --section=1
            --version-string=${PROJECT_VERSION} "--name=${hall_what_${program}}"
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${HALL_GZIP} -9nf ${page}
    DEPENDS ${program}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  if(program STREQUAL "treatplan-mpi")
    list(APPEND hall_mpi_manual_pages ${page}.gz)
  else()
    list(APPEND hall_manual_pages ${page}.gz)
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${hall_manual_pages} ${hall_mpi_manual_pages})
install(FILES ${hall_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(hall_mpi_manual_pages)
  install(FILES ${hall_mpi_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT mpi)
endif()
