// The files of hallmesh and treatsel: fixed paths on fixed units. The
// companion tools find the files the programs write at these paths; their
// own units are theirs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hallfiles {

// hallmesh's files. None is closed before the run ends.
// The hall description, read by inpsub.
inline constexpr std::int32_t description_unit = 8;
inline constexpr std::string_view description_path = "C:\\rec.txt";

// The command macro, written by outcmd.
inline constexpr std::int32_t macro_unit = 7;
inline constexpr std::string_view macro_path = "c:\\model4.cmd";

// The mesh file, written by outfree.
inline constexpr std::int32_t mesh_unit = 9;
inline constexpr std::string_view mesh_path = "c:\\model.fre";

// treatsel's files.
// The ray-trace result file, read section by section by raydata, revenqu
// and reflectogram; open from raydata to the end of the run.
inline constexpr std::int32_t result_unit = 9;
inline constexpr std::string_view result_path = "c:\\sonwi\\sonw11.txt";

// A hall traced for many seats has one result file per seat in the seats'
// folder, c:\sonwi\sonw1<s>.txt for seat s = 1, 2, ...: seat 1's is the one
// treatsel reads. treatplan takes every sonw*.txt of the folder for a seat.
inline constexpr std::string_view seat_folder_path = "c:\\sonwi";
static_assert(result_path.starts_with(seat_folder_path) && result_path.substr(seat_folder_path.size()) == "\\sonw11.txt",
              "seat 1's file is the result file");
// The most seats of one hall: what the ray tracer's stand-in writes and
// treatplan takes.
inline constexpr int max_seats = 64;
// Seat s's file in the seats' folder (the ray tracer's stand-ins write it in
// a folder of the user's), and its path of the system.
inline std::string seat_file_name(std::size_t seat) { return "sonw1" + std::to_string(seat) + ".txt"; }
inline std::string seat_result_path(std::size_t seat) {
  return std::string(seat_folder_path) + "\\" + seat_file_name(seat);
}

// The plan of one treatment for all the seats, as treatplan writes it
// unless told another folder.
inline constexpr std::string_view plan_path = "c:\\plan.csv";
// The brief that a plan with bands was designed from, beside it: treatplan
// --brief writes both, hallview reads both.
inline constexpr std::string_view brief_path = "c:\\brief.toml";

// The arrival list: relative time and energy of every arrival.
inline constexpr std::int32_t arrival_list_unit = 11;
inline constexpr std::string_view arrival_list_path = "c:\\ampmod";

}  // namespace hallfiles
