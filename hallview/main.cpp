// hallview: pictures of the hall and its echogram. Reads the mesh file that
// hallmesh writes and, when they are there, the ray-trace result file and
// the arrival list that treatsel writes; writes hall.svg and echogram.svg
// next to them.
#include <algorithm>
#include <string>

#include "echogram.h"
#include "hall_picture.h"
#include "hallfiles/arrival_list.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/input_files.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"
#include "hallfiles/result_file.h"
#include "hallmodel/text.h"
#include "record_io/program.h"
#include "record_io/record_io.h"

namespace {

using namespace hall;
using hallfiles::file_exists;
using hallfiles::ListedArrival;
using hallfiles::MeshModel;
using hallfiles::Panel;
using hallfiles::TraceArrival;
using hallfiles::TraceResult;
using hallfiles::TraceSurface;

constexpr std::int32_t mesh_unit = 9;
constexpr std::int32_t result_unit = 10;
constexpr std::int32_t list_unit = 11;
constexpr std::int32_t picture_unit = 12;
// The files the other programs write, at their own fixed paths.
constexpr std::string_view mesh_path = hallfiles::mesh_path;
constexpr std::string_view result_path = hallfiles::result_path;
constexpr std::string_view list_path = hallfiles::arrival_list_path;
constexpr std::string_view hall_picture_path = "c:\\hall.svg";
constexpr std::string_view echogram_path = "c:\\echogram.svg";

constexpr const char* help_text =
    "hallview: pictures of the hall and its echogram.\n"
    "\n"
    "usage: hallview [--help | --version]\n"
    "\n"
    "Run in the folder of the other programs. Reads the mesh file c:\\model.fre\n"
    "(written by hallmesh) and, when present, the ray-trace result file\n"
    "c:\\sonwi\\sonw11.txt and the arrival list c:\\ampmod (written by treatsel).\n"
    "Writes c:\\hall.svg, the hall to scale in a long section and a plan with every\n"
    "panel numbered (and, with the result file, its surfaces as treatsel labels\n"
#ifdef _WIN32
    "them), and c:\\echogram.svg when the arrival list is there, all on drive C:.";
#else
    "them), and c:\\echogram.svg when the arrival list is there. On this host the\n"
    "working folder stands for c:\\, so the files are model.fre, sonwi/sonw11.txt,\n"
    "ampmod, hall.svg and echogram.svg in the folder it runs in.";
#endif

void say(const std::string& line) {
  rio::begin_write(rio::console_unit);
  rio::put_text(line);
  rio::end_write();
}

// The picture goes out whole, one record per line of its text.
void write_picture(std::string_view path, const std::string& text) {
  rio::open_unit(picture_unit, path);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rio::begin_write(picture_unit, "(A)");
    rio::put_text(std::string_view(text).substr(start, end - start));
    rio::end_write();
    start = end == std::string::npos ? text.size() : end + 1;
  }
  rio::close_unit(picture_unit);
}

HallRow mesh_row(const MeshModel& mesh) {
  std::vector<std::vector<Vec3>> outlines;
  for (const Panel& p : mesh.panels) outlines.push_back({p.corners.begin(), p.corners.end()});
  const auto kinds = panel_kinds(outlines);
  HallRow row;
  row.caption = cat("The panels of ", mesh_path, ", by their numbers");
  for (std::size_t i = 0; i < mesh.panels.size(); ++i)
    row.panels.push_back({cat(mesh.panels[i].label), outlines[i], style_of(kinds[i])});
  row.legend = kind_legend();
  return row;
}

// The surfaces that treatsel keeps out of its search: the four fixed
// elements, and those that reflect an arrival within 20 ms of the first
// (rounded to the millisecond, as treatsel counts them).
HallRow result_row(const TraceResult& result) {
  const auto [l1, l2, l3, l4] = hallfiles::fixed_labels;
  const Style fixed{cat("fixed element (", l1, ", ", l2, ", ", l3, ", ", l4, ")"), "#b9770e", "#f5b041"};
  const Style early{"reflects within 20 ms", "#a93226", "#f1948a"};
  const Style free{"free surface", "#2b5aa0", "#a9c4eb"};
  std::vector<std::int32_t> early_labels;
  if (!result.arrivals.empty()) {
    std::size_t last_early = 0;
    for (std::size_t i = 0; i < result.arrivals.size(); ++i) {
      const double relative = static_cast<double>(result.arrivals[i].time_ms) - result.arrivals[0].time_ms;
      if (std::trunc(relative + 0.5) < 20.0) last_early = i + 1;
    }
    for (std::size_t i = 0; i < last_early; ++i)
      for (auto label : result.arrivals[i].surfaces) early_labels.push_back(label);
  }
  HallRow row;
  row.caption = cat("The surfaces of ", result_path, ", by the labels that treatsel reports");
  for (const TraceSurface& s : result.surfaces) {
    const bool is_fixed = hallfiles::is_fixed_label(s.label);
    const bool is_early = std::find(early_labels.begin(), early_labels.end(), s.label) != early_labels.end();
    row.panels.push_back({cat(s.label), {s.corners.begin(), s.corners.end()}, is_fixed ? fixed : is_early ? early : free});
  }
  row.legend = {fixed, early, free};
  return row;
}

void run() {
  const MeshModel mesh = hallfiles::read_mesh_file(mesh_unit, mesh_path);
  std::vector<HallRow> rows{mesh_row(mesh)};

  const bool have_result = file_exists(result_path);
  TraceResult result;
  if (have_result) {
    result = hallfiles::read_trace_result(result_unit, result_path);
    rows.push_back(result_row(result));
  }
  const bool have_list = file_exists(list_path);
  std::vector<ListedArrival> arrivals;
  if (have_list) arrivals = hallfiles::read_arrival_list(list_unit, list_path);

  write_picture(hall_picture_path,
                hall_svg(cat("Hall of ", mesh_path, ": ", mesh.panels.size(), " panels, to scale"), rows));
  say(cat("wrote hall.svg: section and plan of ", mesh.panels.size(), " panels",
          have_result ? cat(" and ", result.surfaces.size(), " result-file surfaces") : std::string()));

  if (!have_list) {
    say(cat("no echogram: there is no ", list_path, " (treatsel writes it)"));
    return;
  }
  if (arrivals.empty()) {
    say(cat("no echogram: ", list_path, " holds no arrival"));
    return;
  }
  // The result file's paths colour the lines when it lists the same arrivals.
  std::vector<int> orders;
  if (have_result && result.arrivals.size() == arrivals.size())
    for (const TraceArrival& a : result.arrivals) orders.push_back(static_cast<int>(a.surfaces.size()));
  write_picture(echogram_path, echogram_svg(cat("Echogram of ", list_path, ": ", arrivals.size(), " arrivals"),
                                            arrivals, orders.empty() ? nullptr : &orders));
  say(cat("wrote echogram.svg: ", arrivals.size(), " arrivals"));
}

}  // namespace

int main(int argc, char** argv) {
  return rio::run_program(argc, argv, {"hallview", HALL_VERSION, help_text}, run);
}
