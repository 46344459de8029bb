# The release package: the programs, the README and the example hall in one
# ZIP, ready to run after unzipping (cpack --preset windows, or the target
# "package"). Every program is linked statically, so the .exe files need
# nothing beside them.
set(hall_programs hallmesh treatsel hallview imagesource raygen treatplan)
foreach(program IN LISTS hall_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(WIN32)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/run_example.cmd DESTINATION .)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/hall DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lecture-hall-acoustics)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_SYSTEM_NAME windows-x86_64)
endif()
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
