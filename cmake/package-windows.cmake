# The Windows side of the package (included by package.cmake): a version
# resource in every program, and the text files a Windows user opens with a
# double click (README.txt, the licence, the notices, run_example.cmd) in
# CR LF. cmd.exe needs CR LF in a batch file too: with bare LF it can miss
# the labels that goto and call jump to.
enable_language(RC)
set(hall_windows_dir ${CMAKE_BINARY_DIR}/windows-package)

foreach(program IN LISTS hall_shipped_targets)
  set(hall_rc_program ${program})
  set(hall_rc_description ${hall_what_${program}})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in
                 ${hall_windows_dir}/${program}-version.rc @ONLY)
  target_sources(${program} PRIVATE ${hall_windows_dir}/${program}-version.rc)
endforeach()

# hall_windows_text(<source> <name> [CONFIGURE] [PLAIN]): <source> with CR LF
# line ends as <name> in the package folder; CONFIGURE fills in @VARIABLES@.
# PLAIN reads a Markdown page as plain text: its Markdown reads as it stands,
# but the ZIP carries neither the pages it links to nor its pictures, so a
# link becomes its words and a picture its description and file.
function(hall_windows_text source name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CONFIGURE;PLAIN" "" "")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  if(arg_CONFIGURE)
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  if(arg_PLAIN)
    string(REGEX REPLACE "!\\[([^]]*)\\]\\(([^)]*)\\)" "[picture: \\1, docs/\\2 of the project]" text "${text}")
    string(REGEX REPLACE "\\[([^]]*)\\]\\(([^)]*)\\)" "\\1 (docs/\\2)" text "${text}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${hall_windows_dir}/${name} "${text}")
endfunction()

hall_windows_text(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt CONFIGURE)
hall_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
hall_windows_text(${PROJECT_SOURCE_DIR}/NOTICES.txt NOTICES.txt)
hall_windows_text(${PROJECT_SOURCE_DIR}/packaging/windows/run_example.cmd run_example.cmd)
hall_windows_text(${PROJECT_SOURCE_DIR}/docs/guide.md guide.txt PLAIN)
install(FILES ${hall_windows_dir}/README.txt ${hall_windows_dir}/guide.txt ${hall_windows_dir}/LICENSE.txt
        ${hall_windows_dir}/NOTICES.txt DESTINATION .)
install(PROGRAMS ${hall_windows_dir}/run_example.cmd DESTINATION .)
