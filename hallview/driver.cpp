// The hallview run: every file read, every picture drawn, then written.
#include "driver.h"

#include <algorithm>
#include <string>

#include "bands_picture.h"
#include "brief/brief.h"
#include "echogram.h"
#include "front_picture.h"
#include "hall_picture.h"
#include "hallfiles/arrival_list.h"
#include "hallfiles/catalogue.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/input_files.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"
#include "hallmodel/text.h"
#include "plan_picture.h"
#include "report.h"
#include "study.h"
#include "record_io/record_io.h"
#include "record_io/whole_file.h"
#include "traced_positions.h"

namespace hall {
namespace {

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
constexpr std::int32_t brief_unit = 15;
// The files the other programs write, at their own fixed paths.
constexpr std::string_view mesh_path = hallfiles::mesh_path;
constexpr std::string_view result_path = hallfiles::result_path;
constexpr std::string_view list_path = hallfiles::arrival_list_path;
constexpr std::string_view hall_picture_path = "c:\\hall.svg";
constexpr std::string_view echogram_path = "c:\\echogram.svg";
constexpr std::string_view plan_path = hallfiles::plan_path;
constexpr std::string_view plan_picture_path = "c:\\plan.svg";
constexpr std::string_view front_picture_path = "c:\\front.svg";
constexpr std::string_view brief_path = hallfiles::brief_path;
constexpr std::string_view bands_picture_path = "c:\\bands.svg";
constexpr std::string_view report_path = "c:\\report.html";


void say(const std::string& line) {
  rio::begin_write(rio::console_unit);
  rio::put_text(line);
  rio::end_write();
}

// A picture drawn, waiting to be written.
struct Picture {
  std::string_view path;
  std::string text;
};

// The picture replaces the old one whole, or the old one stays: its records
// go into a part beside it, which is renamed into place at the end.
void write_picture(const Picture& picture) {
  rio::open_replacement(picture_unit, picture.path);
  const std::string_view text = picture.text;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rio::begin_write(picture_unit, "(A)");
    rio::put_text(text.substr(start, end - start));
    rio::end_write();
    start = end == std::string::npos ? text.size() : end + 1;
  }
  rio::commit_replacement(picture_unit, picture.path);
}

// What the report calls each picture.
std::string picture_heading(std::string_view path) {
  if (path == hall_picture_path) return cat("The hall (", path, ")");
  if (path == echogram_path) return cat("The echogram of seat 1 (", path, ")");
  if (path == plan_picture_path) return cat("The definition winner on the hall (", path, ")");
  if (path == front_picture_path) return cat("The front (", path, ")");
  return cat("The reverberation time per band (", path, ")");
}

// The mesh's panels by what they are. With the result file on the sheet
// its surfaces carry the one numbering, the labels that treatsel reports
// and the plan names; the panels then go without theirs.
HallRow mesh_row(const MeshModel& mesh, bool with_result) {
  std::vector<std::vector<Vec3>> outlines;
  for (const Panel& p : mesh.panels) outlines.push_back({p.corners.begin(), p.corners.end()});
  const auto kinds = panel_kinds(outlines);
  HallRow row;
  row.caption = with_result ? cat("The panels of ", mesh_path, ", by what they are (their surfaces are numbered below)")
                            : cat("The panels of ", mesh_path, ", by their numbers");
  row.numbered = !with_result;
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
  const TracedPositions at = traced_positions(result);
  if (at.source && at.receiver) {
    row.markers = {{Swatch::source, *at.source, "source", ""}, {Swatch::seat, *at.receiver, "receiver", ""}};
    row.legend.push_back({"source", "", "", 0.0, Swatch::source});
    row.legend.push_back({"receiver", "", "", 0.0, Swatch::seat});
  }
  return row;
}

// treatsel writes one record of the arrival list per arrival of the result
// file: a list of another count was cut short or is of another run.
void check_list_of_result(const std::vector<ListedArrival>& arrivals, const TraceResult& result) {
  if (arrivals.size() == result.arrivals.size()) return;
  rio::fatal(rio::Statement::read, list_unit, hallfiles::unexpected_record,
             cat(list_path, " holds ", arrivals.size(), arrivals.size() == 1 ? " arrival" : " arrivals", ", ", result_path,
                 " ", result.arrivals.size(), "; treatsel writes one record per arrival of that file, so the list is cut "
                 "short or of another run: run treatsel again"));
}

// The codes of every plan row name each surface of the plan's first seat's
// file, and no other (the reader has seen that a row names none twice).
void check_plan_surfaces(const hallfiles::Plan& plan, const TraceResult& result) {
  for (const hallfiles::PlanRow& row : plan.rows) {
    for (const auto& entry : row.codes) {
      const std::int32_t label = entry.first;
      if (std::none_of(result.surfaces.begin(), result.surfaces.end(), [&](const TraceSurface& s) { return s.label == label; }))
        hallfiles::bad_record(plan_unit, row.line,
                              cat("codes entry ", label, ":", entry.second, " names surface ", label, ", which ",
                                  plan.seat_files.front(), " does not hold"));
    }
    for (const TraceSurface& s : result.surfaces)
      if (std::none_of(row.codes.begin(), row.codes.end(), [&](const auto& entry) { return entry.first == s.label; }))
        hallfiles::bad_record(plan_unit, row.line,
                              cat("codes names no treatment for surface ", s.label, " of ", plan.seat_files.front(),
                                  "; a plan names every surface of its hall"));
  }
}

// The plan's brief is the one it was designed from: its bands, its scored
// bands, every material the plan names, and its bytes by their digest.
void check_plan_brief(const hallfiles::Plan& plan, const brief::Brief& brief) {
  auto refuse = [](const std::string& why) {
    rio::fatal(rio::Statement::read, brief_unit, hallfiles::unexpected_record,
               cat(why, "; ", brief_path, " is not the brief that ", plan_path, " was designed from"));
  };
  if (plan.bands != brief.bands)
    refuse(cat(plan_path, " has the bands ", hallfiles::band_list(plan.bands), " Hz, ", brief_path, " ",
               hallfiles::band_list(brief.bands), " Hz"));
  std::vector<int> scored;
  for (std::size_t b = 0; b < brief.bands.size(); ++b)
    if (brief.scored(b)) scored.push_back(brief.bands[b]);
  if (plan.score_bands != scored)
    refuse(cat(plan_path, " scores the bands ", hallfiles::band_list(plan.score_bands), " Hz, ", brief_path, " ",
               hallfiles::band_list(scored), " Hz"));
  std::string names;
  for (const brief::Material& m : brief.materials) names += cat(names.empty() ? "" : " ", m.name);
  for (const hallfiles::PlanRow& row : plan.rows)
    for (const std::string& name : row.materials)
      if (!name.empty() && std::none_of(brief.materials.begin(), brief.materials.end(),
                                        [&](const brief::Material& m) { return m.name == name; }))
        refuse(cat("line ", row.line, " of ", plan_path, " names the material ", name, ", which ", brief_path,
                   " does not list (", names, ")"));
  // Any other difference (a tolerance, a time, a coefficient) shows by the
  // digest of the brief's bytes, which a plan with rows carries.
  if (const std::string digest = brief::sha256_of(brief); !plan.brief_sha256.empty() && digest != plan.brief_sha256)
    refuse(cat("the SHA-256 of ", brief_path, " is ", digest, ", but ", plan_path, " was made for the brief of ",
               plan.brief_sha256, " (its brief_sha256)"));
}

// The brief beside a plan with bands, which must be the plan's.
brief::Brief plan_brief(const hallfiles::Plan& plan) {
  if (!file_exists(brief_path))
    hallfiles::missing_file(brief_unit, brief_path,
                            cat(plan_path, " has bands, and the brief it was designed from belongs beside it "
                                           "(treatplan --brief writes both)"));
  rio::open_unit(brief_unit, brief_path);
  brief::Brief brief;
  try {
    brief = brief::read_brief(hallfiles::host_path_of(brief_path));
  } catch (const brief::BriefError& error) {
    rio::fatal(rio::Statement::read, brief_unit, hallfiles::unexpected_record, error.what());
  }
  check_plan_brief(plan, brief);
  rio::close_unit(brief_unit);
  return brief;
}

// Seat `seat`'s result file as the plan names it, which must be of the hall
// of the plan's first seat.
TraceResult read_plan_seat(const hallfiles::Plan& plan, int seat, const TraceResult* first) {
  const std::string& path = plan.seat_files[static_cast<std::size_t>(seat - 1)];
  const rio::PathKind kind = hallfiles::seat_file_kind(path);
  if (!file_exists(path, kind))
    hallfiles::missing_file(seat_unit, path,
                            cat(plan_path, " names it as the file of seat ", seat, "; run treatplan again on the seats' files"),
                            kind);
  TraceResult result = hallfiles::read_trace_result(seat_unit, path, kind);
  if (first != nullptr) {
    const std::string difference = hallfiles::hall_difference(*first, result);
    if (!difference.empty())
      rio::fatal(rio::Statement::read, seat_unit, hallfiles::unexpected_record,
                 cat("seat ", seat, " of ", plan_path, " is not of the hall of its seat 1, ", plan.seat_files[0], ": ",
                     difference));
  }
  rio::close_unit(seat_unit);
  return result;
}

// The plan's hall: the surfaces of its first seat's file, the source and
// every seat where the result file the plan names for it says they stood.
PlanScene plan_scene(const hallfiles::Plan& plan, TraceResult& first_seat, const TraceResult* traced,
                     const std::string& study) {
  PlanScene scene{&plan, &first_seat, std::nullopt, {}, std::string(plan_path), std::string(result_path), study, nullptr};
  if (plan.seat_files.empty()) {
    // A plan without rows (no assignment was accepted) names no files: the
    // hall is treatsel's, when its file is there, and the seats stand nowhere.
    if (traced != nullptr) first_seat = *traced;
    scene.seats.assign(static_cast<std::size_t>(plan.seat_count), std::nullopt);
    return scene;
  }
  first_seat = read_plan_seat(plan, 1, nullptr);
  scene.result_path = plan.seat_files[0];
  check_plan_surfaces(plan, first_seat);
  for (int s = 1; s <= plan.seat_count; ++s) {
    const TracedPositions at = traced_positions(s == 1 ? first_seat : read_plan_seat(plan, s, &first_seat));
    if (s == 1) scene.source = at.source;
    scene.seats.push_back(at.receiver);
  }
  return scene;
}

}  // namespace

void run_hallview() {
  const Study study = this_study();
  const MeshModel mesh = hallfiles::read_mesh_file(mesh_unit, mesh_path);
  const bool have_result = file_exists(result_path);
  std::vector<HallRow> rows{mesh_row(mesh, have_result)};

  TraceResult result;
  if (have_result) {
    result = hallfiles::read_trace_result(result_unit, result_path);
    rows.push_back(result_row(result));
  }
  const bool have_list = file_exists(list_path);
  std::vector<ListedArrival> arrivals;
  if (have_list) arrivals = hallfiles::read_arrival_list(list_unit, list_path);
  if (have_list && have_result) check_list_of_result(arrivals, result);
  const bool have_plan = file_exists(plan_path);
  hallfiles::Plan plan;
  brief::Brief brief;
  TraceResult first_seat;
  PlanScene scene;
  if (have_plan) {
    // treatplan puts a plan and its brief in place under the folder's lock:
    // read under it, the two are of one run.
    rio::FolderLock lock;
    lock.take_to_read(plan_path);
    plan = hallfiles::read_plan_file(plan_unit, plan_path);
    if (plan.has_bands()) brief = plan_brief(plan);
    lock.release();
    scene = plan_scene(plan, first_seat, have_result ? &result : nullptr, study.name);
    if (plan.has_bands()) scene.brief = &brief;
  }

  // Every picture is drawn before the first is written: a fault while
  // drawing leaves every old picture as it was.
  std::vector<Picture> pictures;
  std::vector<std::string> lines;
  pictures.push_back(
      {hall_picture_path, hall_svg(cat("Hall of ", study.name, ": ", mesh.panels.size(), " panels, to scale"), rows)});
  lines.push_back(cat("wrote ", hall_picture_path, ": section and plan of ", mesh.panels.size(), " panels",
                      have_result ? cat(" and ", result.surfaces.size(), " result-file surfaces") : std::string()));

  if (!have_list) {
    lines.push_back(cat("no echogram: there is no ", list_path, " (treatsel writes it)"));
  } else if (arrivals.empty()) {
    lines.push_back(cat("no echogram: ", list_path, " holds no arrival"));
  } else {
    // The result file's paths colour the lines when it lists the same arrivals.
    std::vector<int> orders;
    if (have_result && result.arrivals.size() == arrivals.size())
      for (const TraceArrival& a : result.arrivals) orders.push_back(static_cast<int>(a.surfaces.size()));
    // treatsel lists the arrivals of seat 1, the seat of its result file.
    std::string seat = cat("seat 1 (", result_path, ")");
    if (have_result)
      if (const auto at = traced_positions(result).receiver) seat += cat(" at ", point_text(*at));
    pictures.push_back({echogram_path, echogram_svg(cat("Echogram of ", study.name, ", ", seat, ": ", arrivals.size(),
                                                        " arrivals"),
                                                    arrivals, orders.empty() ? nullptr : &orders)});
    lines.push_back(cat("wrote ", echogram_path, ": ", arrivals.size(), " arrivals"));
  }

  if (!have_plan) {
    lines.push_back(cat("no plan: there is no ", plan_path, " (treatplan writes it)"));
  } else {
    pictures.push_back({plan_picture_path, plan_svg(scene)});
    const auto* winner = plan.definition_winner();
    lines.push_back(cat("wrote ", plan_picture_path, ": ", plan.seat_count,
                        plan.seat_count == 1 ? " seat" : " seats",
                        winner != nullptr ? cat(" under the definition winner of line ", winner->line)
                                          : std::string(" and no winner")));
    pictures.push_back({front_picture_path,
                        front_svg(cat("Front of ", study.name, ": worst clarity against worst definition"), plan)});
    lines.push_back(cat("wrote ", front_picture_path, ": ", plan.front().size(), " front entries"));
    if (plan.has_bands()) {
      pictures.push_back({bands_picture_path, bands_svg(cat("Reverberation time per band of ", study.name,
                                                            " against the target of ", brief_path),
                                                        plan, brief)});
      const std::size_t winners = winner_marks(plan).size();
      lines.push_back(cat("wrote ", bands_picture_path, ": ", plan.bands.size(), plan.bands.size() == 1 ? " band" : " bands",
                          winners == 2 ? " of both winners" : winners == 1 ? " of one winner" : " and no winner"));
    }
  }

  if (have_plan) {
    // The report carries every picture of the study but its own.
    const std::size_t drawn = pictures.size();
    Report report{study, &scene, {}, std::nullopt};
    for (const Picture& picture : pictures) {
      const ReportPicture shown{picture_heading(picture.path), picture.text};
      if (picture.path == bands_picture_path)
        report.bands_picture = shown;
      else
        report.pictures.push_back(shown);
    }
    pictures.push_back({report_path, report_html(report)});
    lines.push_back(cat("wrote ", report_path, ": the study, ", scene.surfaces->surfaces.size(), " surfaces, ",
                        plan.seat_count, plan.seat_count == 1 ? " seat" : " seats", " and ", drawn,
                        " pictures"));
  }

  // A picture that could not take its place (a FIFO of its name) stops the
  // run before any is written; the console says what is written once it is.
  // Another run in the folder waits until every picture of this one is in
  // place.
  for (const Picture& picture : pictures) rio::check_replaceable(picture_unit, picture.path);
  rio::FolderLock lock;
  lock.take_for(hall_picture_path);
  for (const Picture& picture : pictures) write_picture(picture);
  lock.release();
  for (const std::string& line : lines) say(line);
}

}  // namespace hall
