// Which files are the seats, and where plan.csv goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_io/record_io.h"

namespace treatplan {

// One seat's result file: its path as it is shown, and how that path names
// the file (a path of the system in the seats' folder, or one typed on the
// command line).
struct SeatFile {
  std::string path;
  rio::PathKind kind = rio::PathKind::typed;
};

// Whether the host's file names match without regard to case (Windows).
#ifdef _WIN32
inline constexpr bool names_ignore_case = true;
#else
inline constexpr bool names_ignore_case = false;
#endif

// a < b in natural order: runs of digits compare by their value, so that
// sonw19 comes before sonw110.
bool natural_less(const std::string& a, const std::string& b);

// Whether `name` matches sonw*.txt (sonw.txt too), by the host's rule for case.
bool is_seat_file_name(std::string_view name, bool ignore_case = names_ignore_case);

// a before b as the seats' folder is taken: in natural order of what stands
// between sonw and .txt, so sonw.txt first, then sonw1, sonw2, ..., sonw11,
// ..., sonw19, sonw110, then names with letters (sonwold.txt).
bool seat_order_less(const std::string& a, const std::string& b, bool ignore_case = names_ignore_case);

struct SeatListing {
  std::vector<SeatFile> files;
  std::string error;  // empty, or why the folder gives no list to trust
};

// Every sonw*.txt of the seats' folder c:\sonwi, named c:\sonwi\<name>, in
// seat order. A folder that cannot be listed to its end, or an entry of that
// name that is not a file (a folder sonw12.txt), is an error: a seat left out
// unseen would give a plan for fewer seats than the hall's.
SeatListing default_seat_files();

// Empty when `file` is there to be read, as a file; else what is wrong,
// naming it ("no seat file x.txt: no such file or folder").
std::string seat_file_problem(const SeatFile& file);


// Whether the seat's file (there, as a file) holds nothing at all, and the
// likely cause: no ray tracer exports an empty file, but treatsel, run where
// its result file is missing, creates it empty.
bool is_empty_seat_file(const SeatFile& file);
std::string empty_seat_file_cause(const SeatFile& file);

// Where plan.csv goes: c:\plan.csv, or DIR/plan.csv for the folder typed after -o.
struct PlanPlace {
  std::string shown;   // the path in messages: c:\plan.csv, or DIR as typed with plan.csv after it
  std::string folder;  // the host's folder it goes into (UTF-8)
  std::string typed_folder;  // DIR as typed, for messages; empty for c:\plan.csv
};
PlanPlace plan_place(const std::optional<std::string>& dir);

// Empty when the place's folder takes a new file; else what is wrong.
std::string check_output_folder(const PlanPlace& place);

// Empty when plan.csv at `place`, and with `with_brief` brief.toml beside it,
// may be replaced (none is a FIFO, a device or a socket); else what is wrong.
std::string check_output_files(const PlanPlace& place, bool with_brief);

// Writes `text` as plan.csv at `place`: first whole into a file beside it,
// then renamed, so that plan.csv is either this run's or as it was. Empty
// when done; else what went wrong.
std::string write_plan_file(const PlanPlace& place, const std::string& text);

// The design brief beside the plan (brief.toml), as messages show it.
std::string brief_shown(const PlanPlace& place);

// Writes `plan` as plan.csv and `brief` as brief.toml beside it, as one:
// both this run's, or both as they were (the brief first, the plan that
// names its bands last). Empty when done; else what went wrong.
std::string write_plan_and_brief(const PlanPlace& place, const std::string& plan, const std::string& brief);

}  // namespace treatplan
