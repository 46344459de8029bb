/*
 * Turns a plan, its surfaces and its seats into the rows that hall_svg draws. The surfaces are
 * sorted by panel kind into a lower row and a ceiling row, and each is coloured by looking its
 * label up in the definition winner's codes and, with a brief, in the brief's materials. Either
 * winner may be missing, so each lookup has a fallback style or text. The small text functions at
 * the end also give winners, points and scores their wording elsewhere, which keeps the outputs
 * alike.
 */
#include "plan_picture.h"

#include <cstdio>
#include <iterator>

#include "hall_picture.h"
#include "hallfiles/catalogue.h"
#include "hallfiles/materials.h"
#include "hallmodel/text.h"
#include "treatments.h"

namespace hall {
namespace {

namespace code = hallfiles::treatment;

// The coefficients of material record `record` that the plan's search used:
// the one at 500 Hz, or with bands one per band of the brief.
std::string coefficient_text(const PlanScene& scene, std::int32_t record) {
  // Without a brief there is a single search band. With one, the coefficients follow the order of
  // the brief's bands, the order in which the caption of the picture lists them.
  if (scene.brief == nullptr) return cat("a = ", hallfiles::search_coefficient(record), " at ", search_band(), " Hz");
  std::string text = "a =";
  for (const int band : scene.brief->bands)
    text += cat(" ", hallfiles::band_coefficient(record, hallfiles::band_position(band)));
  return text;
}

// The style of each treatment code, named in words for the legend; the fill
// is strong, since the code is what the picture is for.
Style style_of_code(const PlanScene& scene, std::int32_t c) {
  // Builds the legend name from the code's name, the surfaces it is fixed to if there are any, and
  // its coefficients, so that the cases below differ in colour and opacity only.
  const auto named = [&](const char* stroke, const char* fill, double opacity) {
    const std::string surfaces = fixed_surfaces(c);
    return Style{cat(code_name(c), surfaces.empty() ? "" : " " + surfaces, ", ", coefficient_text(scene, c)), stroke,
                 fill, opacity};
  };
  switch (c) {
    case code::digit0: return named("#5b2a86", "#9b6fc7", 0.55);
    case code::digit1: return named("#2b5aa0", "#a9c4eb", 0.55);
    case code::early_reflector: return named("#a93226", "#f1948a", 0.55);
    case code::fixed_first: return named("#8b4513", "#d2a679", 0.55);
    case code::fixed_second: return named("#b9770e", "#f5b041", 0.55);
    case code::fixed_pair: return named("#555555", "#bbbbbb", 0.3);
    // Also the style for code::none, which style_of_surface passes for a surface without a code.
    // No coefficient is looked up here.
    default: return {"not in the plan", "#999999", "#eeeeee", 0.3};
  }
}

// The style of material d of the brief's catalogue: the first two in the
// colours of treatments 5 and 6, which they are without a catalogue.
Style style_of_material(const brief::Brief& brief, std::size_t d) {
  static const char* const colours[][2] = {{"#5b2a86", "#9b6fc7"}, {"#2b5aa0", "#a9c4eb"}, {"#117a65", "#76d7c4"},
                                           {"#1e8449", "#58d68d"}, {"#7d8c1a", "#d4e157"}, {"#1b4f72", "#5dade2"},
                                           {"#a0306e", "#e59cc7"}, {"#17202a", "#566573"}};
  // The index d picks both the material and its colour, so a material looks the same in the legend
  // and on the surfaces. There are eight colour pairs; a ninth material (d = 8) takes the first
  // pair again, 8 % 8 = 0.
  const brief::Material& m = brief.materials[d];
  // Without a catalogue the name comes from the position: the first material is digit0, any later
  // one digit1.
  std::string name = brief.has_catalogue ? m.name : code_name(d == 0 ? code::digit0 : code::digit1);
  name += ", a =";
  for (const float a : m.alpha) name += cat(" ", a);
  return {name, colours[d % std::size(colours)][0], colours[d % std::size(colours)][1], 0.55};
}

// The style of the surface that codes entry `i` of the winner names.
Style style_of_entry(const PlanScene& scene, const hallfiles::PlanRow& winner, std::size_t i) {
  // The materials list may be shorter than the codes list or hold empty names, hence both checks
  // before the name is looked up in the brief.
  if (scene.brief != nullptr && i < winner.materials.size() && !winner.materials[i].empty()) {
    const auto& materials = scene.brief->materials;
    for (std::size_t d = 0; d < materials.size(); ++d)
      if (materials[d].name == winner.materials[i]) return style_of_material(*scene.brief, d);
  }
  // Reached without a brief, for an entry that names no material, and for a name the brief does
  // not hold; the entry's code then decides.
  return style_of_code(scene, winner.codes[i].second);
}

// The style of the surface labelled `label` under the winner, by its last
// codes entry; a surface the winner does not name is not in the plan.
Style style_of_surface(const PlanScene& scene, const hallfiles::PlanRow* winner, std::int32_t label) {
  // Searches from the back so that the last entry for a label counts: with codes for 3, 7 and 3
  // again, surface 3 gets the style of the third entry. The test i-- > 0 lowers the unsigned index
  // before its use and ends the loop at zero, also for an empty list.
  if (winner != nullptr)
    for (std::size_t i = winner->codes.size(); i-- > 0;)
      if (winner->codes[i].first == label) return style_of_entry(scene, *winner, i);
  return style_of_code(scene, code::none);
}

// Lists all materials and fixed codes whether or not the winner uses them, so the legend does not
// depend on the result.
std::vector<Style> plan_legend(const PlanScene& scene) {
  std::vector<Style> legend;
  if (scene.brief == nullptr) {
    for (std::int32_t c : {code::digit0, code::digit1}) legend.push_back(style_of_code(scene, c));
  } else {
    for (std::size_t d = 0; d < scene.brief->materials.size(); ++d)
      legend.push_back(style_of_material(*scene.brief, d));
  }
  for (std::int32_t c : {code::early_reflector, code::fixed_first, code::fixed_second, code::fixed_pair})
    legend.push_back(style_of_code(scene, c));
  return legend;
}

std::vector<std::vector<std::string>> seat_table(const PlanScene& scene) {
  // Either pointer may be null; its column then reads "none" in each row, and the table keeps its
  // four columns.
  const hallfiles::PlanRow* winners[] = {scene.plan->definition_winner(), scene.plan->clarity_winner()};
  std::vector<std::vector<std::string>> table{{"seat", "where (x, y, z)", "definition winner", "clarity winner"}};
  // A seat whose position is unknown still gets its row and its scores. Each winner must hold a
  // score for each seat of the scene, as the same index reads both.
  for (std::size_t s = 0; s < scene.seats.size(); ++s) {
    std::vector<std::string> line{cat(s + 1), scene.seats[s] ? point_text(*scene.seats[s]) : "not in its file"};
    for (const hallfiles::PlanRow* w : winners)
      line.push_back(w != nullptr ? seat_score_text(w->seats[s]) : "none");
    table.push_back(line);
  }
  // The blank second cell stands under the position column and keeps the scores under their
  // winners.
  std::vector<std::string> worst{"worst", ""};
  for (const hallfiles::PlanRow* w : winners)
    worst.push_back(w != nullptr ? score_text(w->worst_definition, w->worst_clarity) : "none");
  table.push_back(worst);
  return table;
}

}  // namespace

std::string point_text(Vec3 p) {
  char text[96];
  // One decimal per coordinate. snprintf cuts off what does not fit the buffer, so the text stays
  // terminated.
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

std::string score_text(float definition, float clarity) {
  char text[64];
  // The doubled percent sign prints a single one after D.
  std::snprintf(text, sizeof text, "D %.1f %%, C %.1f dB", static_cast<double>(definition),
                static_cast<double>(clarity));
  return text;
}

// The scored flag is tested first, so the numbers of a seat without arrivals are not shown.
std::string seat_score_text(const hallfiles::SeatScore& score) {
  return score.scored ? score_text(score.definition, score.clarity) : "no arrivals, not scored";
}

// Holds zero to two entries, the definition winner before the clarity winner, since a missing one
// is left out. The marks keep the row pointers the plan hands out and copy no row.
std::vector<WinnerMark> winner_marks(const hallfiles::Plan& plan) {
  std::vector<WinnerMark> winners;
  if (const auto* w = plan.definition_winner()) winners.push_back({w, "definition winner", "#1f7a1f"});
  if (const auto* w = plan.clarity_winner()) winners.push_back({w, "clarity winner", "#c0392b"});
  return winners;
}

std::string plan_svg(const PlanScene& scene) {
  // Null when the plan has no definition winner. The hall is still drawn then, with its surfaces
  // in the "not in the plan" style.
  const hallfiles::PlanRow* winner = scene.plan->definition_winner();
  // The ceiling gets a row of its own, so that in the plan it hides nothing
  // of the floor, the tiers and the stage under it.
  std::vector<std::vector<Vec3>> outlines;
  for (const hallfiles::TraceSurface& s : scene.surfaces->surfaces) outlines.push_back({s.corners.begin(), s.corners.end()});
  // The kinds are judged over the whole set, so this must come before the surfaces are split into
  // the two rows.
  const std::vector<PanelKind> kinds = panel_kinds(outlines);
  HallRow below, above;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const std::int32_t label = scene.surfaces->surfaces[i].label;
    (kinds[i] == PanelKind::ceiling ? above : below)
        .panels.push_back({cat(label), outlines[i], style_of_surface(scene, winner, label)});
  }
  below.legend = plan_legend(scene);
  // Source and seats are marked in the lower row only; the ceiling row carries the seat table
  // instead.
  if (scene.source) below.markers.push_back({Swatch::source, *scene.source, "source", ""});
  int unplaced = 0;
  // Seats are numbered from 1 by their place in the list. One without a position is counted and
  // skipped, but the others keep their numbers: if seat 2 is unplaced, the marks read 1 and 3.
  for (std::size_t s = 0; s < scene.seats.size(); ++s) {
    if (!scene.seats[s]) {
      ++unplaced;
      continue;
    }
    const std::string note = winner != nullptr ? seat_score_text(winner->seats[s]) : "";
    below.markers.push_back({Swatch::seat, *scene.seats[s], cat(s + 1), note});
  }
  // These two entries need no colours, as their swatch tells how they are drawn.
  below.legend.push_back({"source", "", "", 0.0, Swatch::source});
  below.legend.push_back({winner != nullptr ? "seat; in the plan its D and C under the winner" : "seat", "", "", 0.0,
                          Swatch::seat});

  const int seats = scene.plan->seat_count;
  std::string title;
  if (winner != nullptr) {
    title = cat("Plan of ", scene.study, ": the definition winner over ", seats, seats == 1 ? " seat" : " seats",
                ", worst ", score_text(winner->worst_definition, winner->worst_clarity));
    below.caption = cat("The surfaces of ", scene.result_path, " under the ceiling, by the ",
                        scene.brief != nullptr ? "material or code" : "code", " the winner gives them");
  } else {
    title = cat("Plan of ", scene.study, ": no definition winner (no assignment was accepted)");
    below.caption = cat("The surfaces of ", scene.result_path, " under the ceiling; the plan gives them no codes");
  }
  // Completes the legend's "a = ..." lists by naming their bands in the same order: bands 500 and
  // 1000 add "; a at 500 1000 Hz".
  if (scene.brief != nullptr) {
    below.caption += "; a at";
    for (const int band : scene.brief->bands) below.caption += cat(" ", band);
    below.caption += " Hz";
  }
  if (unplaced > 0)
    below.caption += cat("; ", unplaced, unplaced == 1 ? " seat's file does not" : " seats' files do not",
                         " tell where it stood");
  above.caption = "The ceiling, seen from above, and the seats under both winners";
  // The scored bands come from the plan here, not from the brief's full list of bands, because the
  // D and C in the table are means over these alone.
  if (scene.brief != nullptr) {
    above.caption += "; D and C the means over the scored bands,";
    for (const int band : scene.plan->score_bands) above.caption += cat(" ", band);
    above.caption += " Hz";
  }
  above.with_section = false;
  above.table = seat_table(scene);
  std::vector<HallRow> rows{below};
  // Without a ceiling panel the second row is dropped, and the seat table with it.
  if (!above.panels.empty()) rows.push_back(above);
  return hall_svg(title, rows);
}

}  // namespace hall
