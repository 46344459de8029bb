# The Windows programs against the Linux ones: a host build of the programs
# and tools in the build tree (for this comparison and the ZIP's test in
# tests/package), and a test that runs both builds on the same inputs and
# compares every byte they leave (tools/compare-windows.sh).
include(ExternalProject)
ExternalProject_Add(host_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DHALL_BUILD_TESTS=OFF -DHALL_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target hallmesh treatsel raygen imagesource treatplan hallview
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

add_test(NAME windows_matches_linux
  COMMAND ${PROJECT_SOURCE_DIR}/tools/compare-windows.sh ${CMAKE_BINARY_DIR}/host ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/compare)
set_tests_properties(windows_matches_linux PROPERTIES LABELS "windows;end_to_end" TIMEOUT 600)
