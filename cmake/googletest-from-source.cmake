# GoogleTest built from its source for the target, where no build of it is
# packaged for the target (Debian's libgtest-dev ships the source in
# /usr/src/googletest). Its own build names the
# targets as find_package(GTest) does (GTest::gtest, GTest::gtest_main).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${HALL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own code is not held to this project's warnings.
target_compile_options(gtest PRIVATE -Wno-error)
target_compile_options(gtest_main PRIVATE -Wno-error)
