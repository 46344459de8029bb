/*
 * Turns the arguments into a CommandLine and starts the run it asks for. parse_command_line binds
 * each option to a field through CLI11, which checks single values while parsing; the one rule
 * that joins two options is tested afterwards. A returned status ends the program there, and only
 * without one is the line ready for run_command_line, which lists the materials or makes a plan.
 */
#include "treatplan/command_line.h"

#include "hallcli/command_line.h"
#include "record_io/program.h"
#include "treatplan/material_list.h"
#include "treatplan/seat.h"

namespace treatplan {
namespace {

// The program's description in --help. It states limits and behaviour that other files decide, so
// a change there must be carried over here. The compiler checks only the front's capacity and the
// number of seats; the 20 ms, the 2 to 8 materials and the column names must be kept in step by
// hand.
constexpr const char* description =
    "treatplan: one treatment for every seat of a lecture hall.\n"
    "\n"
    "Each FILE is the ray-trace result file of one seat of a lecture hall, in\n"
    "the format treatsel reads; with none, every c:\\sonwi\\sonw*.txt (sonw.txt\n"
    "too) in natural order of what stands between sonw and .txt: sonw.txt, sonw1,\n"
    "..., sonw11, sonw12, ..., sonw19, sonw110, then names with letters. A folder\n"
    "or a link to nothing by such a name, or a folder c:\\sonwi that cannot be\n"
    "listed to its end, is an error. At most 64 seats. The seats must be of one\n"
    "hall: the same surfaces, nodes and mean free path.\n"
    "\n"
    "Each seat is read and prepared as treatsel does it. The surfaces that reflect\n"
    "an arrival within 20 ms at any seat are kept out of the search; every other\n"
    "assignment of the two candidate treatments is visited in treatsel's order\n"
    "and tested against the required absorption as treatsel tests it. An accepted\n"
    "assignment is scored by its worst seat: the lowest definition and the\n"
    "highest clarity over the seats, each as treatsel's criteria compute it.\n"
    "\n"
    "It reports the assignment with the highest worst definition (if above 0)\n"
    "and the one with the lowest worst clarity (if below 50), the first visited\n"
    "among equals, and the front: every accepted assignment that no other beats\n"
    "on both worst values, one per distinct pair of values. The front holds at\n"
    "most 4096 assignments; a larger one ends the run with an error.\n"
    "\n"
    "Writes c:\\plan.csv, or DIR/plan.csv with -o DIR, LF line ends:\n"
    "  kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,...,file_1,...\n"
    "with a row for each winner (kind definition, clarity) and one per front\n"
    "entry (kind front) in descending worst definition; codes lists label:code\n"
    "for every surface in treatsel's order; file_s names seat s's file. Reals are\n"
    "the shortest decimal that reads back as the same single-precision value;\n"
    "a seat without arrivals has empty scores.\n"
    "\n"
    "With --brief FILE, the design brief FILE (TOML) sets the octave bands, the\n"
    "reverberation time and tolerance of each, the bands whose definition and\n"
    "clarity are scored, and a catalogue of 2 to 8 materials with one\n"
    "coefficient per band (without one, treatsel's two candidates, records 5\n"
    "and 6 of the material table). Every free surface takes each material in\n"
    "turn; an assignment is accepted when it passes treatsel's test in every\n"
    "band, and each seat is scored by its means over the scored bands. The\n"
    "fixed elements and the kept-out surfaces take the material table at each\n"
    "band. Two of its cells have always held 44.0 (record 3 at 2 kHz) and 73.0\n"
    "(record 5 at 1 kHz), decimal slips that treatsel never reads: a brief uses\n"
    "0.44 and 0.73. plan.csv then names each free surface's material\n"
    "(label:name), the seats' columns hold their means, and rt_<b> for every\n"
    "band and definition_<s>_<b>, clarity_<s>_<b> for every seat and scored band\n"
    "follow; the brief is copied beside it as brief.toml, both written or\n"
    "neither. A bad brief ends the run with its message before any seat is read.\n"
    "\n"
    "With --materials, the library of materials: every entry's name, group and\n"
    "coefficients from 125 to 8000 Hz (- where the source gives none), or those\n"
    "of GROUP alone; nothing else is read or written. A brief's material takes\n"
    "an entry with use = \"<name>\".\n"
    "\n"
    "--threads N runs the search on N workers (default: every hardware thread).\n"
    "With --shards DIR, a brief's search keeps each finished part of its work\n"
    "(a shard) in DIR, made where there is none; a run given the same DIR\n"
    "passes over the shards there and ends with the plan of a run never stopped.\n"
    "DIR names the inputs its shards are of: a run of another brief, other\n"
    "seats or another version refuses it.\n"
    "\n"
    "A file that cannot be read, seats of different halls, or an arithmetic\n"
    "fault end the run with an error report on standard error and exit status\n"
    "1, and nothing is written.\n";

}  // namespace

// The app lives for this call alone, but its options write into `line` by reference, so the values
// stay with the caller. An option that is not given leaves its field as it was.
std::optional<int> parse_command_line(const char* name, int argc, char** argv, CommandLine& line) {
  // Stops the build when either limit changes without the help text.
  static_assert(search::front_capacity == 4096 && treatplan::max_seats == 64, "the help text states both");
  CLI::App app{description, name};
  hallcli::set_up(app);
  Options& options = line.options;
  // CLI11 takes a non-empty string from a check as the text of a refusal and an empty one as
  // acceptance.
  app.add_option("-o", options.dir, "The folder that plan.csv goes into (default: the root of drive C:)")
      ->type_name("DIR")
      ->check([](const std::string& dir) { return dir.empty() ? std::string("an empty path names no folder") : ""; });
  // Having a value here is what sends run_treatplan to the brief's run, whatever the value is, so
  // an empty path is refused rather than taken as no brief.
  app.add_option("--brief", options.brief, "The design brief (TOML): bands, targets, catalogue")
      ->type_name("FILE")
      ->check([](const std::string& file) { return file.empty() ? std::string("an empty path names no file") : ""; });
  // Both ends are allowed: 1 and 4096 pass, 0 and 4097 are refused. The default is had by leaving
  // the option out, not by giving 0.
  app.add_option("--threads", options.run.threads, "The search's workers (default: every hardware thread)")
      ->type_name("N")
      ->check(CLI::Range(1, 4096));
  app.add_option("--shards", options.shards, "Keep the brief's finished shards in DIR, and pass over those there")
      ->type_name("DIR")
      ->check([](const std::string& dir) { return dir.empty() ? std::string("an empty path names no folder") : ""; });
  // Takes no value or one: alone it leaves the group empty, which lists the whole library. A word
  // right after it is taken as GROUP, not as a seat file. The pointer is kept because an empty
  // group cannot tell the bare option from an absent one.
  CLI::Option* materials =
      app.add_option("--materials", line.group, "List the library of materials, or its GROUP alone, and end")
          ->type_name("GROUP")
          ->expected(0, 1);
  // Takes the words that belong to no option. When there are none, the driver looks for the
  // default seat files.
  app.add_option("FILE", options.files, "A seat's ray-trace result file (default: c:\\sonwi\\sonw*.txt)");
  if (const auto status = hallcli::parse(app, argc, argv)) return status;
  // Only the band search keeps shards; the search without a brief never looks at options.shards,
  // so the option would be ignored without a word. The test comes after parsing because the two
  // options may stand in either order, and it holds with --materials too.
  if (options.shards && !options.brief)
    return hallcli::usage_error(app, "--shards keeps the shards of a brief's search: give --brief FILE too");
  line.list_materials = materials->count() > 0;
  return std::nullopt;
}

// The list goes first: with --materials, seat files, an output folder or a brief on the same line
// are left unused.
int run_command_line(const CommandLine& line) {
  if (line.list_materials) return rio::with_memory_report([&line] { return run_material_list(line.group); });
  return rio::with_memory_report([&line] { return run_treatplan(line.options); });
}

}  // namespace treatplan
