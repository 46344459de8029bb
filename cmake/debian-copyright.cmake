# The Debian package's /usr/share/doc/<package>/copyright, in Debian's
# machine-readable copyright format 1.0: packaging/debian/copyright.in, its
# licence paragraphs filled with the texts of LICENSE and NOTICES.txt, so
# that each licence text lives in one place.

# hall_copyright_lines(<var>): the text in <var> as the lines of a licence
# paragraph: each line after one space, an empty line as " .".
function(hall_copyright_lines var)
  set(text "${${var}}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  # Twice: a replaced line's end is the next one's start.
  string(REGEX REPLACE "\n[ ]+\n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n[ ]+\n" "\n .\n" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# hall_notice_licence(<title> <var>): the licence text of the section of
# NOTICES.txt titled <title>, the lines indented by four spaces.
function(hall_notice_licence title var)
  file(READ ${PROJECT_SOURCE_DIR}/NOTICES.txt notices)
  string(FIND "${notices}" "\n${title}\n====" at)
  if(at LESS 0)
    message(FATAL_ERROR "NOTICES.txt has no section ${title}")
  endif()
  string(SUBSTRING "${notices}" ${at} -1 section)
  string(REGEX REPLACE "^\n[^\n]*\n=+\n" "" section "${section}")
  string(FIND "${section}" "\n====" end)
  string(SUBSTRING "${section}" 0 ${end} section)
  string(REGEX REPLACE "\n[^ \n][^\n]*" "" section "\n${section}")
  string(REPLACE "\n    " "\n" section "${section}")
  hall_copyright_lines(section)
  set(${var} "${section}" PARENT_SCOPE)
endfunction()

file(READ ${PROJECT_SOURCE_DIR}/LICENSE hall_mit_text)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n" "" hall_mit_text "${hall_mit_text}")
hall_copyright_lines(hall_mit_text)
hall_notice_licence("4. CLI11" hall_bsd_text)
hall_notice_licence("1. The GCC runtime libraries: libstdc++ and libgcc" hall_gcc_exception_text)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${CMAKE_BINARY_DIR}/debian-package/copyright @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICES.txt)
install(FILES ${CMAKE_BINARY_DIR}/debian-package/copyright DESTINATION ${hall_doc_dir})
