# What a designer installs: the programs and tools, the example hall, the
# documentation, the licence and the notices of what is built into the
# programs.
#   Linux: `cmake --install` into the usual places (bin, share/doc/<package>
#   with the example hall in its examples folder and the copyright file,
#   share/man/man1), and CPack's Debian package; hall-example runs the
#   example from the installed files.
#   Windows: one flat folder, ready to run after unzipping (CPack's ZIP),
#   with the text files in CR LF. Every program is linked statically there,
#   so the .exe files need nothing beside them.
#   treatplan-mpi, where it is built, goes into a Debian package of its own
#   (the mpi component, lecture-hall-acoustics-mpi), so that the main
#   package needs no MPI.
include(GNUInstallDirs)
set(hall_package lecture-hall-acoustics)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)
set(hall_copyright_holder "The Lecture Hall Acoustics developers")  # as in LICENSE
set(hall_copyright_year 2026)
set(hall_package_summary "acoustic design of a raked lecture hall: hall mesh, treatment search, pictures")

# Every program and tool that ships, with the line that says what it is: the
# name line of its manual page and the description in its version resource.
set(hall_shipped hallmesh treatsel treatplan hallview imagesource raygen)
set(hall_what_hallmesh "build the bounding panels of a raked lecture hall for a ray tracer")
set(hall_what_treatsel "choose the treatment of a lecture hall's surfaces for the best definition and clarity at one receiver")
set(hall_what_treatplan "choose one treatment of a lecture hall's surfaces for every seat at once")
set(hall_what_hallview "draw a lecture hall, its echogram and its treatment plan as SVG pictures")
set(hall_what_imagesource "write a lecture hall's ray-trace result files by image sources, a stand-in for the ray tracer")
set(hall_what_raygen "write synthetic ray-trace result files of a chosen size")
set(hall_what_treatplan-mpi "treatplan with the band search shared among the ranks of an MPI job")

if(WIN32)
  set(hall_bin_dir .)
  set(hall_doc_dir .)
  set(hall_example_dir examples)
else()
  set(hall_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(hall_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${hall_package})
  set(hall_example_dir ${hall_doc_dir}/examples)
endif()

set(hall_shipped_targets "")
foreach(program IN LISTS hall_shipped)
  if(TARGET ${program})
    list(APPEND hall_shipped_targets ${program})
  endif()
endforeach()
install(TARGETS ${hall_shipped_targets} RUNTIME DESTINATION ${hall_bin_dir})
if(TARGET treatplan-mpi)
  install(TARGETS treatplan-mpi RUNTIME DESTINATION ${hall_bin_dir} COMPONENT mpi)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/hall DESTINATION ${hall_example_dir})

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package-windows.cmake)
else()
  # The package's own README: what is installed and how to run the example
  # from it (the checkout's README speaks of the checkout's scripts).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/README ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/NOTICES.txt DESTINATION ${hall_doc_dir})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${hall_doc_dir})
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/debian/hall-example DESTINATION ${hall_bin_dir})
  include(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/manual-pages.cmake)
endif()

set(CPACK_PACKAGE_NAME ${hall_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${hall_copyright_holder})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${hall_package_summary})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${hall_copyright_holder})
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "hallmesh writes the bounding panels of a raked lecture hall for a ray\ntracer; treatsel and treatplan search the treatment of its surfaces for the\nbest definition and clarity at one seat or at every seat; hallview draws\nthe hall, the echogram and the plan; imagesource stands in for the ray\ntracer. hall-example runs the whole chain on the example hall\n(/usr/share/doc/${hall_package}/examples/hall) in a folder of the user's.")
  # The libraries the programs load (the C and C++ run-times), found by
  # dpkg-shlibdeps from the programs themselves.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TARGET treatplan-mpi)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL programs mpi)
    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${hall_package})
    set(CPACK_DEBIAN_PROGRAMS_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_MPI_PACKAGE_NAME ${hall_package}-mpi)
    set(CPACK_DEBIAN_MPI_FILE_NAME DEB-DEFAULT)
    # Its documents (docs/cluster.md) are the main package's; mpirun is Open MPI's.
    set(CPACK_DEBIAN_MPI_PACKAGE_DEPENDS "${hall_package} (= ${PROJECT_VERSION}), openmpi-bin")
    set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
    set(CPACK_COMPONENT_MPI_DESCRIPTION
        "treatplan for a cluster: the band search shared among the ranks of an MPI job\ntreatplan-mpi is treatplan with the band search of a design brief shared\namong the ranks of an MPI job (mpirun -n N treatplan-mpi --brief FILE);\nstarted alone it is treatplan. See docs/cluster.md.")
  endif()
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
