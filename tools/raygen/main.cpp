// raygen: writes a synthetic ray-trace result file (see raygen.h).
//
//   raygen [--seed N] [--free F] [--early E] [--arrivals M] [--reflections R]
//          [--share P] [--unreflected U] [--equal-areas] [--level-offset DB]
//          [--duration MS] [--free-path L] [--lf] [-o FILE]
//          [--seats S [--seat-early N] -o DIR]
//
// Without -o the file goes to standard output. With --seats, S files of one
// hall go into DIR (created when missing) as sonw11.txt, sonw12.txt, ...,
// sonw1S.txt, the names treatplan reads in order. A summary line per file
// goes to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "raygen/raygen.h"
#include "record_io/whole_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

namespace {

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "raygen: %s\n"
               "usage: raygen [--seed N] [--free F] [--early E] [--arrivals M] [--reflections R]\n"
               "              [--share P] [--unreflected U] [--equal-areas] [--level-offset DB]\n"
               "              [--duration MS] [--free-path L] [--lf] [-o FILE]\n"
               "              [--seats S [--seat-early N] -o DIR]\n",
               why);
  std::exit(2);
}

double number(const char* text, const char* option) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0') usage((std::string("not a number for ") + option).c_str());
  return value;
}

// A file is replaced whole or left as it was; standard output takes the
// bytes as they are, CR LF included, on every host.
bool write_file(const char* path, const std::string& text) {
  if (path != nullptr) {
    const int error = rio::replace_host_file(path, text);
    if (error != 0) std::fprintf(stderr, "raygen: cannot write %s: %s\n", path, std::string(rio::error_reason(error)).c_str());
    return error == 0;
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

void print_summary(const raygen::Params& p, const raygen::Summary& summary) {
  std::fprintf(stderr,
               "raygen: %d surfaces (%d free, %d early), %d nodes, %d arrivals, total area %.6g m2, "
               "free path %.9g m, share within tolerance about %.3f\n",
               summary.surface_count, p.free_surfaces, p.early_surfaces, summary.node_count, p.arrivals,
               summary.total_area, summary.free_path, summary.share);
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // A file grown past the limit is a failed write to report, as in the
  // record library, not the end of the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  raygen::Params p;
  const char* out_path = nullptr;
  int seats = 0;
  for (int i = 1; i < argc; ++i) {
    const char* opt = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage((std::string("missing value for ") + opt).c_str());
      return argv[++i];
    };
    if (!std::strcmp(opt, "--seed"))
      p.seed = std::strtoull(value(), nullptr, 10);
    else if (!std::strcmp(opt, "--free"))
      p.free_surfaces = int(number(value(), opt));
    else if (!std::strcmp(opt, "--early"))
      p.early_surfaces = int(number(value(), opt));
    else if (!std::strcmp(opt, "--arrivals"))
      p.arrivals = int(number(value(), opt));
    else if (!std::strcmp(opt, "--reflections"))
      p.max_reflections = int(number(value(), opt));
    else if (!std::strcmp(opt, "--share"))
      p.share = number(value(), opt);
    else if (!std::strcmp(opt, "--unreflected"))
      p.unreflected = int(number(value(), opt));
    else if (!std::strcmp(opt, "--equal-areas"))
      p.equal_areas = true;
    else if (!std::strcmp(opt, "--level-offset"))
      p.level_offset_db = number(value(), opt);
    else if (!std::strcmp(opt, "--duration"))
      p.duration_ms = number(value(), opt);
    else if (!std::strcmp(opt, "--free-path"))
      p.free_path = number(value(), opt);
    else if (!std::strcmp(opt, "--seats"))
      seats = int(number(value(), opt));
    else if (!std::strcmp(opt, "--seat-early"))
      p.seat_early = int(number(value(), opt));
    else if (!std::strcmp(opt, "--lf"))
      p.crlf = false;
    else if (!std::strcmp(opt, "-o"))
      out_path = value();
    else
      usage((std::string("unknown option ") + opt).c_str());
  }
  if (const std::string why = raygen::check(p); !why.empty()) usage(why.c_str());
  if (seats == 0) {
    if (p.seat_early > 0) usage("--seat-early needs --seats");
    raygen::Summary summary;
    const std::string text = raygen::generate(p, &summary);
    if (!write_file(out_path, text)) return 1;
    print_summary(p, summary);
    return 0;
  }
  if (seats < 1 || seats > 999) usage("seats must be 1 to 999");
  if (!out_path) usage("--seats needs -o DIR");
  std::error_code error;
  std::filesystem::create_directories(out_path, error);
  for (int seat = 1; seat <= seats; ++seat) {
    raygen::Params one = p;
    one.seat = seat;
    raygen::Summary summary;
    const std::string text = raygen::generate(one, &summary);
    const std::string path = (std::filesystem::path(out_path) / ("sonw1" + std::to_string(seat) + ".txt")).string();
    if (!write_file(path.c_str(), text)) return 1;
    print_summary(one, summary);
  }
  return 0;
}
