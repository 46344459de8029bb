// raygen: writes a synthetic ray-trace result file (see raygen.h and its help).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "hallcli/command_line.h"
#include "hallfiles/paths.h"
#include "raygen/raygen.h"
#include "record_io/program.h"
#include "record_io/whole_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

namespace {

constexpr const char* description =
    "raygen: writes a synthetic ray-trace result file, as the ray tracer exports it\n"
    "for one receiver, sized by its options; the same seed and options give the same\n"
    "file on every machine.\n"
    "\n"
    "Without -o the file goes to standard output. With --seats, S files of one hall\n"
    "go into DIR (created when missing) as sonw11.txt, sonw12.txt, ..., sonw1S.txt,\n"
    "the names treatplan reads in order. A summary line per file goes to standard\n"
    "error.\n";

// Declares raygen's options on `app`, to land in `p`, `out_path` and `seats`.
void add_options(CLI::App& app, raygen::Params& p, std::optional<std::string>& out_path, int& seats, bool& lf) {
  // The parser writes straight into the bound variables, so an option that is not given leaves the
  // value its variable held before. The variables must live until parsing is done.
  app.add_option("--seed", p.seed, "Seed of the generator")->type_name("N");
  app.add_option("--free", p.free_surfaces, "Free surfaces, which the search treats (0 to 30)")->type_name("F");
  app.add_option("--early", p.early_surfaces, "Surfaces an early arrival reflects from")->type_name("E");
  app.add_option("--arrivals", p.arrivals, "Arrivals (0 to 1000)")->type_name("M");
  app.add_option("--reflections", p.max_reflections, "Reflections of an arrival after the early ones (0 to 10)")
      ->type_name("R");
  app.add_option("--share", p.share, "Wanted share of assignments within the tolerance")->type_name("P");
  app.add_option("--unreflected", p.unreflected, "Free surfaces that no arrival reflects from")->type_name("U");
  app.add_flag("--equal-areas", p.equal_areas, "All surfaces the same rectangle (gives ties)");
  app.add_option("--level-offset", p.level_offset_db, "Added to every level, in dB")->type_name("DB");
  app.add_option("--duration", p.duration_ms, "Time of the last arrival after the direct sound")->type_name("MS");
  app.add_option("--free-path", p.free_path, "Mean free path, as given when not negative")->type_name("L");
  app.add_flag("--lf", lf, "LF record ends instead of CR LF");
  // Stays empty when -o is absent, which is how main tells standard output from a path.
  app.add_option("-o", out_path, "The file, or with --seats the folder, to write")->type_name("FILE|DIR");
  app.add_option("--seats", seats, "Seats of one hall, one file each (1 to 999)")->type_name("S");
  app.add_option("--seat-early", p.seat_early, "Free surfaces that the early arrivals of every seat after the first "
                                               "reflect from")
      ->type_name("N");
}

// Whether a new file may take the place of the one at `path` (not a FIFO,
// a device or a socket); says why not.
bool replaceable(const std::string& path) {
  const int error = rio::replaceable(path);
  if (error != 0) std::fprintf(stderr, "raygen: cannot write %s: %s\n", path.c_str(), std::string(rio::error_reason(error)).c_str());
  return error == 0;
}

// A file is replaced whole or left as it was; standard output takes the
// bytes as they are, CR LF included, on every host.
bool write_file(const char* path, const std::string& text) {
  if (path != nullptr) {
    const rio::Replaced done = rio::replace_host_file(path, text);
    if (done.error != 0)
      std::fprintf(stderr, "raygen: cannot write %s: %s: %s\n", path, done.step.c_str(),
                   std::string(rio::error_reason(done.error)).c_str());
    return done.error == 0;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "raygen: cannot write standard output\n");
    return false;
  }
  return true;
}

// Goes to standard error so that it never mixes with a result file sent to standard output.
void print_summary(const raygen::Params& p, const raygen::Summary& summary) {
  std::fprintf(stderr,
               "raygen: %d surfaces (%d free, %d early), %d nodes, %d arrivals, total area %.6g m2, "
               "free path %.9g m, share within tolerance about %.3f\n",
               summary.surface_count, p.free_surfaces, p.early_surfaces, summary.node_count, p.arrivals,
               summary.total_area, summary.free_path, summary.share);
}

// The file, or the S seat files with --seats, written and summed up.
int write_seats(CLI::App& app, const raygen::Params& p, const char* out_path, int seats) {
  if (seats == 0) {
    if (p.seat_early > 0) return hallcli::usage_error(app, "--seat-early needs --seats");
    if (out_path != nullptr && !replaceable(out_path)) return 1;
    raygen::Summary summary;
    const std::string text = raygen::generate(p, &summary);
    if (!write_file(out_path, text)) return 1;
    print_summary(p, summary);
    return 0;
  }
  if (seats < 1 || seats > 999) return hallcli::usage_error(app, "--seats must be 1 to 999");
  if (!out_path) return hallcli::usage_error(app, "--seats needs -o DIR");
  std::error_code error;
  std::filesystem::create_directories(out_path, error);
  const auto seat_path = [&](int seat) {
    return (std::filesystem::path(out_path) / hallfiles::seat_file_name(std::size_t(seat))).string();
  };
  // No seat is written when one of them cannot be.
  for (int seat = 1; seat <= seats; ++seat)
    if (!replaceable(seat_path(seat))) return 1;
  for (int seat = 1; seat <= seats; ++seat) {
    raygen::Params one = p;
    one.seat = seat;
    raygen::Summary summary;
    const std::string text = raygen::generate(one, &summary);
    if (!write_file(seat_path(seat).c_str(), text)) return 1;
    print_summary(one, summary);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // A file grown past the limit is a failed write to report, as in the
  // record library, not the end of the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  raygen::Params p;
  std::optional<std::string> out;
  int seats = 0;
  bool lf = false;
  CLI::App app{description, "raygen"};
  hallcli::set_up(app);
  add_options(app, p, out, seats, lf);
  if (const auto status = hallcli::parse(app, argc, argv)) return *status;
  p.crlf = !lf;
  const char* out_path = out ? out->c_str() : nullptr;
  if (const std::string why = raygen::check(p); !why.empty()) return hallcli::usage_error(app, why);
  return rio::with_memory_report([&] { return write_seats(app, p, out_path, seats); });
}
