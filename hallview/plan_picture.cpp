#include "plan_picture.h"

#include <cstdio>

#include "hall_picture.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/materials.h"
#include "hallmodel/text.h"

namespace hall {
namespace {

namespace code = hallfiles::treatment;

std::string coefficient_text(std::int32_t c) { return cat("a = ", hallfiles::search_coefficient(c)); }

std::string fixed_label(std::size_t slot) { return cat(hallfiles::fixed_labels[slot]); }

// The style of each treatment code, named for the legend; the fill is
// strong, since the code is what the picture is for.
Style style_of_code(std::int32_t c) {
  switch (c) {
    case code::digit0:
      return {cat("5 treated, ", coefficient_text(c)), "#5b2a86", "#9b6fc7", 0.55};
    case code::digit1:
      return {cat("6 treated, ", coefficient_text(c)), "#2b5aa0", "#a9c4eb", 0.55};
    case code::early_reflector:
      return {cat("1 reflects within 20 ms at a seat, kept out, ", coefficient_text(c)), "#a93226", "#f1948a", 0.55};
    case code::fixed_first:
      return {cat("2 main seating tier ", fixed_label(0), ", ", coefficient_text(c)), "#8b4513", "#d2a679", 0.55};
    case code::fixed_second:
      return {cat("3 stage floor ", fixed_label(1), ", ", coefficient_text(c)), "#b9770e", "#f5b041", 0.55};
    case code::fixed_pair:
      return {cat("4 seating side walls ", fixed_label(2), ", ", fixed_label(3), ", ", coefficient_text(c)), "#555555",
              "#bbbbbb", 0.3};
    default:
      return {"not in the plan", "#999999", "#eeeeee", 0.3};
  }
}

std::string point_text(Vec3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

std::vector<std::vector<std::string>> seat_table(const PlanScene& scene) {
  const hallfiles::PlanRow* winners[] = {scene.plan->definition_winner(), scene.plan->clarity_winner()};
  std::vector<std::vector<std::string>> table{{"seat", "where (x, y, z)", "definition winner", "clarity winner"}};
  for (std::size_t s = 0; s < scene.seats.size(); ++s) {
    std::vector<std::string> line{cat(s + 1), scene.seats[s] ? point_text(*scene.seats[s]) : "not in its file"};
    for (const hallfiles::PlanRow* w : winners)
      line.push_back(w != nullptr ? seat_score_text(w->seats[s]) : "none");
    table.push_back(line);
  }
  std::vector<std::string> worst{"worst", ""};
  for (const hallfiles::PlanRow* w : winners)
    worst.push_back(w != nullptr ? score_text(w->worst_definition, w->worst_clarity) : "none");
  table.push_back(worst);
  return table;
}

}  // namespace

std::string score_text(float definition, float clarity) {
  char text[64];
  std::snprintf(text, sizeof text, "D %.1f %%, C %.1f dB", static_cast<double>(definition),
                static_cast<double>(clarity));
  return text;
}

std::string seat_score_text(const hallfiles::SeatScore& score) {
  return score.scored ? score_text(score.definition, score.clarity) : "no arrivals, not scored";
}

std::vector<std::pair<std::int32_t, std::int32_t>> codes_by_surface(const hallfiles::TraceResult& surfaces,
                                                                     const hallfiles::PlanRow& row) {
  std::vector<std::pair<std::int32_t, std::int32_t>> codes;
  for (const hallfiles::TraceSurface& s : surfaces.surfaces) {
    std::int32_t found = 0;
    for (const auto& [label, c] : row.codes)
      if (label == s.label) found = c;
    codes.push_back({s.label, found});
  }
  return codes;
}

std::string plan_svg(const PlanScene& scene) {
  const hallfiles::PlanRow* winner = scene.plan->definition_winner();
  std::vector<std::pair<std::int32_t, std::int32_t>> codes;
  if (winner != nullptr) codes = codes_by_surface(*scene.surfaces, *winner);
  // The ceiling gets a row of its own, so that in the plan it hides nothing
  // of the floor, the tiers and the stage under it.
  std::vector<std::vector<Vec3>> outlines;
  for (const hallfiles::TraceSurface& s : scene.surfaces->surfaces) outlines.push_back({s.corners.begin(), s.corners.end()});
  const std::vector<PanelKind> kinds = panel_kinds(outlines);
  HallRow below, above;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const std::int32_t c = winner != nullptr ? codes[i].second : 0;
    (kinds[i] == PanelKind::ceiling ? above : below)
        .panels.push_back({cat(scene.surfaces->surfaces[i].label), outlines[i], style_of_code(c)});
  }
  for (std::int32_t c : {code::digit0, code::digit1, code::early_reflector, code::fixed_first, code::fixed_second,
                         code::fixed_pair})
    below.legend.push_back(style_of_code(c));
  if (scene.source) below.markers.push_back({Swatch::source, *scene.source, "source", ""});
  int unplaced = 0;
  for (std::size_t s = 0; s < scene.seats.size(); ++s) {
    if (!scene.seats[s]) {
      ++unplaced;
      continue;
    }
    const std::string note = winner != nullptr ? seat_score_text(winner->seats[s]) : "";
    below.markers.push_back({Swatch::seat, *scene.seats[s], cat(s + 1), note});
  }
  below.legend.push_back({"source", "", "", 0.0, Swatch::source});
  below.legend.push_back({winner != nullptr ? "seat; in the plan its D and C under the winner" : "seat", "", "", 0.0,
                          Swatch::seat});

  const int seats = scene.plan->seat_count;
  std::string title;
  if (winner != nullptr) {
    title = cat("Plan of ", scene.plan_path, ": the definition winner over ", seats, seats == 1 ? " seat" : " seats",
                ", worst ", score_text(winner->worst_definition, winner->worst_clarity));
    below.caption = cat("The surfaces of ", scene.result_path, " under the ceiling, by the code the winner gives them");
  } else {
    title = cat("Plan of ", scene.plan_path, ": no definition winner (no assignment was accepted)");
    below.caption = cat("The surfaces of ", scene.result_path, " under the ceiling; the plan gives them no codes");
  }
  if (unplaced > 0)
    below.caption += cat("; ", unplaced, unplaced == 1 ? " seat's file does not" : " seats' files do not",
                         " tell where it stood");
  above.caption = "The ceiling, seen from above, and the seats under both winners";
  above.with_section = false;
  above.table = seat_table(scene);
  std::vector<HallRow> rows{below};
  if (!above.panels.empty()) rows.push_back(above);
  return hall_svg(title, rows);
}

}  // namespace hall
