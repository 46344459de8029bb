// Which files are the seats, and where plan.csv goes.
#pragma once

#include <string>
#include <vector>

namespace treatplan {

// a < b in natural order: runs of digits compare by their value, so that
// sonw19 comes before sonw110.
bool natural_less(const std::string& a, const std::string& b);

// Every sonwi/sonw*.txt of the working folder, in natural order.
std::vector<std::string> default_seat_files();

// Whether `file` is there to be read, as a file.
bool is_seat_file(const std::string& file);

// The path that names `file` for the record library: the path as given when
// it is relative, else the same file relative to the working folder (the
// library takes the working folder for the root of the drive).
std::string seat_path(const std::string& file);

// Empty when `dir` is a folder that takes a new file; else what is wrong.
std::string check_output_folder(const std::string& dir);

// Writes `text` as DIR/plan.csv: first whole into a file beside it, then
// renamed, so that plan.csv is either this run's or as it was. Empty when
// done; else what went wrong.
std::string write_plan_file(const std::string& dir, const std::string& text);

// DIR/plan.csv as it is shown.
std::string plan_file_path(const std::string& dir);

}  // namespace treatplan
