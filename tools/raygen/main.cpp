// raygen: writes a synthetic ray-trace result file (see raygen.h).
//
//   raygen [--seed N] [--free F] [--early E] [--arrivals M] [--reflections R]
//          [--share P] [--unreflected U] [--equal-areas] [--level-offset DB]
//          [--duration MS] [--free-path L] [--lf] [-o FILE]
//
// Without -o the file goes to standard output. A summary line goes to
// standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "raygen/raygen.h"

namespace {

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "raygen: %s\n"
               "usage: raygen [--seed N] [--free F] [--early E] [--arrivals M] [--reflections R]\n"
               "              [--share P] [--unreflected U] [--equal-areas] [--level-offset DB]\n"
               "              [--duration MS] [--free-path L] [--lf] [-o FILE]\n",
               why);
  std::exit(2);
}

double number(const char* text, const char* option) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0') usage((std::string("not a number for ") + option).c_str());
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  raygen::Params p;
  const char* out_path = nullptr;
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
    else if (!std::strcmp(opt, "--lf"))
      p.crlf = false;
    else if (!std::strcmp(opt, "-o"))
      out_path = value();
    else
      usage((std::string("unknown option ") + opt).c_str());
  }
  if (const std::string why = raygen::check(p); !why.empty()) usage(why.c_str());

  raygen::Summary summary;
  const std::string text = raygen::generate(p, &summary);
  std::FILE* out = out_path ? std::fopen(out_path, "wb") : stdout;
  if (!out) {
    std::fprintf(stderr, "raygen: cannot write %s\n", out_path);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if ((out_path ? std::fclose(out) : std::fflush(out)) != 0 || !written) {
    std::fprintf(stderr, "raygen: cannot write %s\n", out_path ? out_path : "standard output");
    return 1;
  }
  std::fprintf(stderr,
               "raygen: %d surfaces (%d free, %d early), %d nodes, %d arrivals, total area %.6g m2, "
               "free path %.9g m, share within tolerance about %.3f\n",
               summary.surface_count, p.free_surfaces, p.early_surfaces, summary.node_count, p.arrivals,
               summary.total_area, summary.free_path, summary.share);
  return 0;
}
