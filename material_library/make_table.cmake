cmake_minimum_required(VERSION 3.25)
# Writes the C++ table of the library of materials from its CSV:
#   cmake -DCSV=<absorption.csv> -DOUT=<table.cpp> -P make_table.cmake
# Every line is checked here, so a slip in the data stops the build with its
# line: a name as a brief's material may hold, a group, and a coefficient
# written 0.nn or 1.00 per band from 125 Hz (8000 Hz may be empty).
file(STRINGS "${CSV}" lines ENCODING UTF-8)
list(POP_FRONT lines header)
string(STRIP "${header}" header)
if(NOT header STREQUAL "name,group,a125,a250,a500,a1000,a2000,a4000,a8000")
  message(FATAL_ERROR "${CSV}:1: the header is not name,group,a125,...,a8000")
endif()
set(rows "")
set(line_number 1)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "," ";" fields "${line},")
  list(LENGTH fields count)
  if(NOT count EQUAL 10)
    message(FATAL_ERROR "${CSV}:${line_number}: not 9 fields: ${line}")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 group)
  if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9_.-]*$" OR NOT group MATCHES "^[a-z][a-z-]*$")
    message(FATAL_ERROR "${CSV}:${line_number}: a bad name or group: ${line}")
  endif()
  set(values "-1")  # 63 Hz: the source gives none
  foreach(i RANGE 2 8)
    list(GET fields ${i} value)
    if(value STREQUAL "" AND i EQUAL 8)
      set(value "-1")
    elseif(NOT value MATCHES "^(0\\.[0-9]+|1(\\.0+)?)$")
      message(FATAL_ERROR "${CSV}:${line_number}: ${value} is not a coefficient above 0 and at most 1")
    endif()
    string(APPEND values ", ${value}")
  endforeach()
  string(APPEND rows "    {\"${name}\", \"${group}\", {${values}}},\n")
endforeach()
file(WRITE "${OUT}.new"
"// Generated from data/materials/absorption.csv by material_library/make_table.cmake.
#include \"material_library/table.h\"

namespace material_library::detail {

const Entry table[] = {
${rows}};
const std::size_t table_size = sizeof table / sizeof table[0];

}  // namespace material_library::detail
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
