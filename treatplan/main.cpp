// treatplan: one treatment for every seat of a lecture hall, and the
// trade-off between definition and clarity.
#include "hallcli/command_line.h"
#include "treatplan/driver.h"
#include "treatplan/plan_result.h"
#include "treatplan/seat.h"

namespace {

// The text repeats rules that are carried out elsewhere, such as the file order, the columns of
// plan.csv and the exit status. Only the two limits are guarded, by the static_assert in main(); a
// change to the others has to be carried over here by hand.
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
    "  kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,...\n"
    "with a row for each winner (kind definition, clarity) and one per front\n"
    "entry (kind front) in descending worst definition; codes lists label:code\n"
    "for every surface in treatsel's order. Reals are the shortest decimal that\n"
    "reads back as the same single-precision value.\n"
    "\n"
    "A file that cannot be read, seats of different halls, or an arithmetic\n"
    "fault end the run with an error report on standard error and exit status\n"
    "1, and nothing is written.\n";

}  // namespace

// Binds the command line to Options and hands them to run_treatplan(), whose result becomes the
// exit status. No option here touches options.run, so the search runs with its defaults.
int main(int argc, char** argv) {
  static_assert(treatplan::front_capacity == 4096 && treatplan::max_seats == 64, "the help text states both");
  CLI::App app{description, "treatplan"};
  hallcli::set_up(app);
  // CLI11 keeps references to the bound members and fills them while parsing, so options must stay
  // alive and in place until parse() is done.
  treatplan::Options options;
  // A CLI11 check returns an empty string to accept and a message to refuse, so -o "" is refused
  // here. Without -o, dir stays unset, which stands for the default place.
  app.add_option("-o", options.dir, "The folder that plan.csv goes into (default: the root of drive C:)")
      ->type_name("DIR")
      ->check([](const std::string& dir) { return dir.empty() ? std::string("an empty path names no folder") : ""; });
  // Without a dash in its name this is a positional argument, and the vector takes any number of
  // them. Left empty, it makes seat_files() list the default folder.
  app.add_option("FILE", options.files, "A seat's ray-trace result file (default: c:\\sonwi\\sonw*.txt)");
  if (const auto status = hallcli::parse(app, argc, argv)) return *status;
  return treatplan::run_treatplan(options);
}
