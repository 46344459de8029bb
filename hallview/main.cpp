// hallview: pictures of the hall and its echogram. Reads the mesh file that
// hallmesh writes and, when they are there, the ray-trace result file, the
// arrival list that treatsel writes and the plan that treatplan writes with
// its seats' result files; writes hall.svg, echogram.svg, plan.svg and
// front.svg next to them.
#include <algorithm>
#include <string>

#include "echogram.h"
#include "front_picture.h"
#include "hall_picture.h"
#include "hallcli/command_line.h"
#include "hallfiles/arrival_list.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/input_files.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"
#include "hallmodel/text.h"
#include "plan_picture.h"
#include "record_io/record_io.h"
#include "traced_positions.h"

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
constexpr std::int32_t plan_unit = 13;
constexpr std::int32_t seat_unit = 14;
// The files the other programs write, at their own fixed paths.
constexpr std::string_view mesh_path = hallfiles::mesh_path;
constexpr std::string_view result_path = hallfiles::result_path;
constexpr std::string_view list_path = hallfiles::arrival_list_path;
constexpr std::string_view hall_picture_path = "c:\\hall.svg";
constexpr std::string_view echogram_path = "c:\\echogram.svg";
constexpr std::string_view plan_path = hallfiles::plan_path;
constexpr std::string_view plan_picture_path = "c:\\plan.svg";
constexpr std::string_view front_picture_path = "c:\\front.svg";

constexpr const char* description =
    "hallview: pictures of the hall and its echogram.\n"
    "\n"
    "Reads the mesh file c:\\model.fre (written by hallmesh) and, when present, the\n"
    "ray-trace result file c:\\sonwi\\sonw11.txt and the arrival list c:\\ampmod\n"
    "(written by treatsel).\n"
    "Writes c:\\hall.svg, the hall to scale in a long section and a plan with every\n"
    "panel numbered (and, with the result file, its surfaces as treatsel labels\n"
    "them, with the source and the receiver), and c:\\echogram.svg when the arrival\n"
    "list is there.\n"
    "\n"
    "With the plan c:\\plan.csv that treatplan writes, it also reads every seat's\n"
    "result file c:\\sonwi\\sonw1<s>.txt and writes c:\\plan.svg, the hall with its\n"
    "surfaces in the colours of the treatment codes of the plan's definition winner,\n"
    "the source and the seats with their D and C, and c:\\front.svg, the worst\n"
    "clarity against the worst definition of every assignment on the plan's front.\n";

// One console record per call; the text has to be put between begin_write and end_write.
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
    // For a last line without a newline, end is npos and substr cuts the length to what is left.
    // "a\nb\n" gives two records: the closing newline adds no empty one, while a blank line in the
    // middle does.
    const std::size_t end = text.find('\n', start);
    rio::begin_write(picture_unit, "(A)");
    rio::put_text(std::string_view(text).substr(start, end - start));
    rio::end_write();
    start = end == std::string::npos ? text.size() : end + 1;
  }
  rio::close_unit(picture_unit);
}

HallRow mesh_row(const MeshModel& mesh) {
  // Outlines, kinds and mesh.panels run in step, so index i means the same panel in all three. The
  // outlines are collected first because panel_kinds judges them against each other.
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
  // The binding takes exactly four names, so a change in the number of fixed labels stops the
  // build here.
  const auto [l1, l2, l3, l4] = hallfiles::fixed_labels;
  const Style fixed{cat("fixed element (", l1, ", ", l2, ", ", l3, ", ", l4, ")"), "#b9770e", "#f5b041"};
  const Style early{"reflects within 20 ms", "#a93226", "#f1948a"};
  const Style free{"free surface", "#2b5aa0", "#a9c4eb"};
  std::vector<std::int32_t> early_labels;
  if (!result.arrivals.empty()) {
    // One past the last arrival that counts as early. The scan does not stop at the first late
    // one, so any arrival listed before the last early one has its surfaces marked as well.
    std::size_t last_early = 0;
    for (std::size_t i = 0; i < result.arrivals.size(); ++i) {
      const double relative = static_cast<double>(result.arrivals[i].time_ms) - result.arrivals[0].time_ms;
      // Adding 0.5 and truncating rounds to whole milliseconds: 19.4 ms becomes 19 and is early,
      // 19.5 ms becomes 20 and is not.
      if (std::trunc(relative + 0.5) < 20.0) last_early = i + 1;
    }
    for (std::size_t i = 0; i < last_early; ++i)
      for (auto label : result.arrivals[i].surfaces) early_labels.push_back(label);
  }
  HallRow row;
  row.caption = cat("The surfaces of ", result_path, ", by the labels that treatsel reports");
  for (const TraceSurface& s : result.surfaces) {
    const bool is_fixed = hallfiles::is_fixed_label(s.label);
    // A label may stand in early_labels several times, once per reflection; the search only asks
    // whether it is there.
    const bool is_early = std::find(early_labels.begin(), early_labels.end(), s.label) != early_labels.end();
    // Fixed is asked first, so a fixed element that also reflects early keeps the fixed colour.
    row.panels.push_back({cat(s.label), {s.corners.begin(), s.corners.end()}, is_fixed ? fixed : is_early ? early : free});
  }
  row.legend = {fixed, early, free};
  const TracedPositions at = traced_positions(result);
  // Source and receiver are drawn together or not at all, and their legend entries are added only
  // along with the markers.
  if (at.source && at.receiver) {
    row.markers = {{Swatch::source, *at.source, "source", ""}, {Swatch::seat, *at.receiver, "receiver", ""}};
    row.legend.push_back({"source", "", "", 0.0, Swatch::source});
    row.legend.push_back({"receiver", "", "", 0.0, Swatch::seat});
  }
  return row;
}

// Every code of a plan row names a surface of the result file.
void check_plan_surfaces(const hallfiles::Plan& plan, const TraceResult& result) {
  // The codes are checked against the surfaces handed in, which plan_scene takes from seat 1's
  // file. The row's line number goes into the message, so the user can find the entry in the plan.
  for (const hallfiles::PlanRow& row : plan.rows)
    for (const auto& entry : row.codes) {
      const std::int32_t label = entry.first;
      if (std::none_of(result.surfaces.begin(), result.surfaces.end(), [&](const TraceSurface& s) { return s.label == label; }))
        hallfiles::bad_record(plan_unit, row.line,
                              cat("codes entry ", label, ":", entry.second, " names surface ", label, ", which ",
                                  result_path, " does not hold"));
    }
}

// The plan's hall: the surfaces of seat 1's file, the source and every seat
// where its own result file says they stood.
PlanScene plan_scene(const hallfiles::Plan& plan, const TraceResult& first_seat) {
  check_plan_surfaces(plan, first_seat);
  // The scene holds pointers to the plan and to seat 1's result, not copies, so both must outlive
  // it and stay where they are.
  PlanScene scene{&plan, &first_seat, std::nullopt, {}, std::string(plan_path), std::string(result_path)};
  // Seats count from 1, so seat s ends up at scene.seats[s - 1].
  for (int s = 1; s <= plan.seat_count; ++s) {
    TracedPositions at;
    if (s == 1) {
      // Seat 1's result has already been read by the caller and is not read again. The source is
      // taken from it alone; the other files give only their receivers.
      at = traced_positions(first_seat);
      scene.source = at.source;
    } else {
      const std::string path = hallfiles::seat_result_path(static_cast<std::size_t>(s));
      if (!file_exists(path))
        hallfiles::missing_file(seat_unit, path,
                                cat(plan_path, " holds ", plan.seat_count, " seats; imagesource --seats ",
                                    plan.seat_count, " writes their result files"));
      at = traced_positions(hallfiles::read_trace_result(seat_unit, path));
      // One unit serves the seat files in turn, so it is closed before the next file is read
      // through it.
      rio::close_unit(seat_unit);
    }
    // Pushed even when no receiver was found: leaving it out would shift the later seats onto
    // wrong numbers.
    scene.seats.push_back(at.receiver);
  }
  return scene;
}

void run() {
  // The mesh is the one input read without asking first whether it is there. All inputs are read
  // before the first picture is written, and the plan is checked against the result file by then
  // too.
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
  const bool have_plan = file_exists(plan_path);
  hallfiles::Plan plan;
  // Declared after plan and result, whose addresses it will hold, so it is destroyed before them.
  PlanScene scene;
  if (have_plan) {
    plan = hallfiles::read_plan_file(plan_unit, plan_path);
    // A plan makes the otherwise optional result file necessary: plan_scene takes the surfaces,
    // the source and seat 1 from it.
    if (!have_result)
      hallfiles::missing_file(result_unit, result_path, "the plan's seats are in their result files (imagesource --seats)");
    // From here on plan and result must not be reassigned, since the scene reads them through its
    // pointers when it is drawn.
    scene = plan_scene(plan, result);
  }

  write_picture(hall_picture_path,
                hall_svg(cat("Hall of ", mesh_path, ": ", mesh.panels.size(), " panels, to scale"), rows));
  say(cat("wrote ", hall_picture_path, ": section and plan of ", mesh.panels.size(), " panels",
          have_result ? cat(" and ", result.surfaces.size(), " result-file surfaces") : std::string()));

  // A missing list and an empty one get different messages, and neither ends the run: the plan
  // pictures may still follow.
  if (!have_list) {
    say(cat("no echogram: there is no ", list_path, " (treatsel writes it)"));
  } else if (arrivals.empty()) {
    say(cat("no echogram: ", list_path, " holds no arrival"));
  } else {
    // The result file's paths colour the lines when it lists the same arrivals.
    std::vector<int> orders;
    // Only the number of arrivals is compared, not their times. If the counts differ, orders stays
    // empty and echogram_svg gets a null pointer in place of the reflection counts.
    if (have_result && result.arrivals.size() == arrivals.size())
      for (const TraceArrival& a : result.arrivals) orders.push_back(static_cast<int>(a.surfaces.size()));
    write_picture(echogram_path, echogram_svg(cat("Echogram of ", list_path, ": ", arrivals.size(), " arrivals"),
                                              arrivals, orders.empty() ? nullptr : &orders));
    say(cat("wrote ", echogram_path, ": ", arrivals.size(), " arrivals"));
  }

  if (!have_plan) {
    say(cat("no plan: there is no ", plan_path, " (treatplan writes it)"));
    // The hall picture and any echogram are already written at this point, so a run without a plan
    // still leaves those results.
    return;
  }
  write_picture(plan_picture_path, plan_svg(scene));
  // The plan may have no definition winner; the pointer is then null and the message says so
  // instead of naming a line.
  const auto* winner = plan.definition_winner();
  say(cat("wrote ", plan_picture_path, ": ", plan.seat_count, plan.seat_count == 1 ? " seat" : " seats",
          winner != nullptr ? cat(" under the definition winner of line ", winner->line) : std::string(" and no winner")));
  write_picture(front_picture_path, front_svg(cat("Front of ", plan_path, ": worst clarity against worst definition"), plan));
  say(cat("wrote ", front_picture_path, ": ", plan.front().size(), " front entries"));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{description, "hallview"};
  hallcli::set_up(app);
  // A status from the parser ends the program here, before start_run and before run() reads or
  // writes a file.
  if (const auto status = hallcli::parse(app, argc, argv)) return *status;
  rio::start_run();
  run();
  // The exit status comes from the record layer, so finish_run has to follow the last write.
  return rio::finish_run();
}
