/*
 * Builds the report as one HTML page from a plan, its scene and pictures that are already drawn.
 * Each section function returns a complete section element, and report_html joins them in reading
 * order. Sections fill plain text cells and pass them to row, table and key_table, which do the
 * escaping; a first character in a cell chooses its alignment. All sections take their winners
 * from winners_of, so the columns come in the same order throughout, and a plan without winners
 * gives tables without winner columns. Whether the scene has a brief decides between one search
 * band and several.
 */
#include "report.h"

#include <cstdio>

#include "acoustics/sabine.h"
#include "acoustics/visit.h"
#include "bands_picture.h"
#include "hall_picture.h"
#include "hallfiles/catalogue.h"
#include "hallfiles/materials.h"
#include "hallfiles/paths.h"
#include "hallmodel/geometry.h"
#include "hallmodel/text.h"
#include "svg.h"
#include "treatments.h"

namespace hall {
namespace {

namespace code = hallfiles::treatment;

// Print: A4 with margins, a section to a page, tables that keep their
// heading on every page and never split a row.
constexpr const char* style_sheet = R"(@page { size: A4; margin: 16mm 14mm; }
@page wide { size: A4 landscape; margin: 12mm 14mm; }
body { font-family: "DejaVu Sans", sans-serif; font-size: 9.5pt; color: #111; margin: 0; }
h1 { font-size: 17pt; margin: 0 0 2pt; }
h2 { font-size: 13pt; border-bottom: 1px solid #777; padding-bottom: 2pt; margin: 0 0 6pt; }
h3 { font-size: 10.5pt; margin: 10pt 0 3pt; }
p { margin: 3pt 0 6pt; }
.lead { color: #444; margin-bottom: 10pt; }
table { border-collapse: collapse; margin: 2pt 0 8pt; }
table.wide, table.key { width: 100%; }
th, td { border-bottom: 0.5pt solid #bbb; padding: 1.5pt 7pt; text-align: left; vertical-align: top; }
.k { white-space: nowrap; }
th { border-bottom: 1pt solid #555; background: #f1f1f1; }
.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
th.n { white-space: normal; }
.key th { width: 24%; background: none; border-bottom: 0.5pt solid #bbb; font-weight: bold; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
section { break-before: page; }
section.first { break-before: auto; }
section.pictures, section.times { page: wide; }
figure { margin: 0 0 12pt; break-inside: avoid; }
figure + figure { break-before: page; }
figure svg { display: block; width: 100%; height: auto; max-height: 165mm; }
figcaption { font-weight: bold; margin: 0 0 4pt; }
@media screen { body { margin: 16px auto; max-width: 1100px; } section { border-top: 3px solid #ddd; padding-top: 8px; margin-top: 24px; } }
)";

// Rounds to a set number of decimals and keeps trailing zeros, so that the numbers of a column
// line up: fixed(0.5, 2) gives "0.50".
std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One table row; a cell that begins with '#' is a number, right-aligned,
// one that begins with '~' a text kept on one line.
std::string row(const std::vector<std::string>& cells, bool heading = false) {
  std::string html = "<tr>";
  for (const std::string& cell : cells) {
    // Only the first character is a mark, and it is cut off before escaping: "#12.5" becomes a
    // right-aligned 12.5. An empty cell counts as unmarked and still gives a td, which keeps the
    // columns in step.
    const char mark = cell.empty() ? ' ' : cell[0];
    const bool marked = mark == '#' || mark == '~';
    const std::string text = marked ? cell.substr(1) : cell;
    const char* tag = heading ? "th" : "td";
    html += cat("<", tag, mark == '#' ? " class=\"n\"" : mark == '~' ? " class=\"k\"" : "", ">", escaped(text), "</",
                tag, ">");
  }
  return html + "</tr>\n";
}

// The heading goes into a thead of its own, the element the style sheet repeats on each printed
// page. The marks of the heading cells align them like the numbers below, so a number column needs
// '#' in both.
std::string table(const std::vector<std::string>& heading, const std::vector<std::vector<std::string>>& rows,
                  bool wide = false) {
  std::string html = cat(wide ? "<table class=\"wide\">" : "<table>", "\n<thead>", row(heading, true), "</thead>\n<tbody>\n");
  for (const auto& r : rows) html += row(r);
  return html + "</tbody>\n</table>\n";
}

// A table of keys and their values, the key in the first column.
std::string key_table(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Keys and values are escaped here, so callers pass plain text. The marks of row have no meaning
  // in this table.
  std::string html = "<table class=\"key\">\n";
  for (const auto& [key, value] : entries) html += cat("<tr><th>", escaped(key), "</th><td>", escaped(value), "</td></tr>\n");
  return html + "</table>\n";
}

std::string bands_text(const std::vector<int>& bands) { return cat(hallfiles::band_list(bands), " Hz"); }

struct Winner {
  const hallfiles::PlanRow* row;
  std::string name;
};

// Keeps the order of winner_marks and drops the colour. The result may be empty, and the rows stay
// owned by the plan.
std::vector<Winner> winners_of(const hallfiles::Plan& plan) {
  std::vector<Winner> winners;
  for (const WinnerMark& w : winner_marks(plan)) winners.push_back({w.row, w.name});
  return winners;
}


// The two texts fill neighbouring cells: for an unscored seat the first says so and the second
// stays blank, so the remark appears once per pair.
std::string d_text(const hallfiles::SeatScore& s) { return s.scored ? cat("#", fixed(s.definition, 1)) : "not scored"; }
std::string c_text(const hallfiles::SeatScore& s) { return s.scored ? cat("#", fixed(s.clarity, 1)) : ""; }

// The brief's materials, or the two treatments and the fixed codes, with
// their coefficients at the bands the plan was made for.
std::string materials_table(const PlanScene& scene) {
  std::vector<std::string> heading{"material or code"};
  std::vector<std::vector<std::string>> rows;
  if (scene.brief == nullptr) {
    // One coefficient column for the single search band, filled for the two free codes and the
    // four fixed ones alike.
    heading.push_back(cat("#a at ", search_band(), " Hz"));
    for (std::int32_t c : {code::digit0, code::digit1, code::early_reflector, code::fixed_first, code::fixed_second,
                           code::fixed_pair})
      rows.push_back({cat("~", code_name(c)), cat("#", fixed(hallfiles::search_coefficient(c), 2))});
    return table(heading, rows);
  }
  const brief::Brief& brief = *scene.brief;
  // One column per band follows the name. The cells below line up with it only if each material's
  // alpha holds one value per band, in the order of the brief's bands.
  for (const int band : brief.bands) heading.push_back(cat("#a at ", band, " Hz"));
  for (std::size_t d = 0; d < brief.materials.size(); ++d) {
    const brief::Material& m = brief.materials[d];
    std::vector<std::string> r{cat("~", brief.has_catalogue ? m.name : code_name(d == 0 ? code::digit0 : code::digit1))};
    for (const float a : m.alpha) r.push_back(cat("#", fixed(a, 2)));
    rows.push_back(r);
  }
  // The fixed codes come after the brief's materials. Their coefficients are looked up band by
  // band, whereas the brief's materials bring their own.
  for (std::int32_t c : {code::early_reflector, code::fixed_first, code::fixed_second, code::fixed_pair}) {
    std::vector<std::string> r{cat("~", code_name(c))};
    for (const int band : brief.bands)
      r.push_back(cat("#", fixed(hallfiles::band_coefficient(c, hallfiles::band_position(band)), 2)));
    rows.push_back(r);
  }
  return table(heading, rows);
}

std::string study_section(const Report& report) {
  const PlanScene& scene = *report.scene;
  const hallfiles::Plan& plan = *scene.plan;
  std::vector<std::pair<std::string, std::string>> keys{
      {"study", cat(report.study.name, ", the folder that stands for c:\\ and holds the files below")},
      {"hall", cat(scene.surfaces->surfaces.size(), " surfaces of ", scene.result_path)},
      {"plan", cat(scene.plan_path, ": ", winners_of(plan).size(), winners_of(plan).size() == 1 ? " winner" : " winners",
                   " and ", plan.front().size(), " assignments on the front")},
      {"seats", cat(plan.seat_count, plan.seat_count == 1 ? " seat" : " seats", ", their files listed with them")},
  };
  // Names the line of each winner, so that a reader can find the assignment again in the plan
  // file.
  for (const Winner& w : winners_of(plan))
    keys.push_back({w.name, cat("line ", w.row->line, ", worst ", score_text(w.row->worst_definition, w.row->worst_clarity))});
  // Says outright that there is no winner, since the loop above then adds no entry.
  if (winners_of(plan).empty()) keys.push_back({"winners", "none: no assignment was accepted"});
  std::string html = "<section class=\"first\">\n";
  html += cat("<h1>", escaped(report.study.name), ": acoustic treatment</h1>\n");
  html += "<p class=\"lead\">The plan's two winners: the definition winner keeps the highest worst D over the "
          "seats (D, the share of the energy within 50 ms), the clarity winner the lowest worst C (C, the ratio of "
          "the energy before 80 ms to the energy after, in dB).</p>\n";
  html += "<h2>The study</h2>\n" + key_table(keys);
  // Without a brief, target and tolerance are the fixed values of the acoustics code, and the
  // tolerance is one on absorption. With a brief each band has its own, given as a window of
  // times.
  if (scene.brief == nullptr) {
    html += "<h3>The brief</h3>\n";
    html += key_table({{"kind", "two materials, no brief"},
                       {"target", cat(fixed(acoustics::target_reverberation_time, 1), " s at ", search_band(), " Hz")},
                       {"tolerance", cat(fixed(acoustics::absorption_tolerance, 2),
                                         " of the required absorption")}});
    html += "<h3>Materials</h3>\n" + materials_table(scene);
  } else {
    const brief::Brief& brief = *scene.brief;
    html += cat("<h3>The brief, ", escaped(std::string(hallfiles::brief_path)), "</h3>\n");
    html += key_table({{"bands", bands_text(brief.bands)},
                       {"scored bands", bands_text(plan.score_bands)},
                       {"catalogue", brief.has_catalogue ? cat(brief.materials.size(), " materials")
                                                         : "none: codes 5 and 6 of the material table"}});
    std::vector<std::vector<std::string>> rows;
    // The index b reads the brief's bands, times and tolerances side by side. A target of 2.0 s
    // with tolerance 0.25 has the window 2.0 / 1.25 to 2.0 / 0.75 and prints as "1.60 to 2.67".
    for (std::size_t b = 0; b < brief.bands.size(); ++b) {
      const TimeWindow w = time_window(brief.time[b], brief.tolerance[b]);
      rows.push_back({cat("#", brief.bands[b]), brief.scored(b) ? "yes" : "", cat("#", fixed(brief.time[b], 2)),
                      cat("#", fixed(brief.tolerance[b], 2)), cat("#", fixed(w.shortest, 2), " to ", fixed(w.longest, 2))});
    }
    html += table({"#band (Hz)", "scored", "#target T (s)", "#tolerance", "#window (s)"}, rows);
    html += cat("<h3>", brief.has_catalogue ? "The catalogue" : "Materials", "</h3>\n") + materials_table(scene);
  }
  return html + "</section>\n";
}

std::string surfaces_section(const Report& report) {
  const PlanScene& scene = *report.scene;
  const auto& surfaces = scene.surfaces->surfaces;
  std::vector<std::vector<Vec3>> outlines;
  for (const auto& s : surfaces) outlines.push_back({s.corners.begin(), s.corners.end()});
  // Needs all the outlines at once, since a panel's kind depends on the others; kinds, outlines
  // and surfaces then share one index.
  const std::vector<PanelKind> kinds = panel_kinds(outlines);
  const std::vector<Winner> winners = winners_of(*scene.plan);
  std::vector<std::string> heading{"surface", "kind", "#area (m²)"};
  for (const Winner& w : winners) heading.push_back(w.name);
  std::vector<std::vector<std::string>> rows;
  double total = 0;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    // The sum takes the unrounded areas, so the total can differ in its last digit from the sum of
    // the printed ones.
    const double area = outline_area(outlines[i]);
    total += area;
    std::vector<std::string> r{cat(surfaces[i].label), style_of(kinds[i]).name, cat("#", fixed(area, 2))};
    for (const Winner& w : winners) {
      // An empty treatment means that the winner does not name this surface.
      const std::string treatment = surface_treatment(*w.row, surfaces[i].label);
      r.push_back(treatment.empty() ? "not in the plan" : treatment);
    }
    rows.push_back(r);
  }
  std::vector<std::string> sum{"all", "", cat("#", fixed(total, 2))};
  // Pads the row with empty cells to the width of the heading: with two winners that is five
  // columns, three filled here and two left blank.
  sum.resize(heading.size());
  rows.push_back(sum);
  std::string html = "<section>\n<h2>Schedule of surfaces</h2>\n";
  html += cat("<p>The surfaces of ", escaped(scene.result_path),
              " by the labels that treatsel reports, their areas from their corners in the model's length unit "
              "squared (m² for a hall described in metres), and the material each winner gives them.</p>\n");
  html += table(heading, rows, true);
  return html + "</section>\n";
}

std::string seats_section(const Report& report) {
  const PlanScene& scene = *report.scene;
  const hallfiles::Plan& plan = *scene.plan;
  const std::vector<Winner> winners = winners_of(plan);
  std::vector<std::string> heading{"#seat", "where (x, y, z)", "file"};
  // Each winner takes two columns, D and then C. The loops that fill the rows must push two cells
  // per winner in the same order.
  for (const Winner& w : winners) {
    heading.push_back(cat("#", w.name, " D (%)"));
    heading.push_back("#C (dB)");
  }
  std::vector<std::vector<std::string>> rows;
  // Seats count from 1 as they are printed, so each list is read at s - 1.
  for (int s = 1; s <= plan.seat_count; ++s) {
    const auto& at = scene.seats[static_cast<std::size_t>(s - 1)];
    // A plan may list no seat files, which leaves the column blank; if it lists them, there must
    // be one for each seat.
    const std::string file = plan.seat_files.empty() ? "" : plan.seat_files[static_cast<std::size_t>(s - 1)];
    std::vector<std::string> r{cat("#", s), at ? cat("~", point_text(*at)) : "not in its file", cat("~", file)};
    for (const Winner& w : winners) {
      r.push_back(d_text(w.row->seats[static_cast<std::size_t>(s - 1)]));
      r.push_back(c_text(w.row->seats[static_cast<std::size_t>(s - 1)]));
    }
    rows.push_back(r);
  }
  // The first three cells stand under seat, position and file. The worst values are those stored
  // with the winner and are not worked out again from the rows above.
  std::vector<std::string> worst{"worst", "", ""};
  for (const Winner& w : winners) {
    worst.push_back(cat("#", fixed(w.row->worst_definition, 1)));
    worst.push_back(cat("#", fixed(w.row->worst_clarity, 1)));
  }
  rows.push_back(worst);
  std::string html = "<section>\n<h2>Seats</h2>\n";
  html += plan.has_bands() ? cat("<p>Each seat's D and C are its means over the scored bands, ",
                                 escaped(bands_text(plan.score_bands)), "; the worst are the lowest D and the highest C.</p>\n")
                           : cat("<p>D and C of each seat at ", search_band(),
                                 " Hz; the worst are the lowest D and the highest C.</p>\n");
  html += table(heading, rows);
  // Without a winner this table would have no score columns, and without bands there is nothing to
  // split up.
  if (plan.has_bands() && !winners.empty()) {
    std::vector<std::string> by_band{"#seat", "#band (Hz)"};
    for (const Winner& w : winners) {
      by_band.push_back(cat("#", w.name, " D (%)"));
      by_band.push_back("#C (dB)");
    }
    std::vector<std::vector<std::string>> band_rows;
    // One row per seat and scored band, grouped by seat: four seats and three bands give twelve
    // rows. In band_score the seat counts from 1 but the band index from 0.
    for (int s = 1; s <= plan.seat_count; ++s)
      for (std::size_t j = 0; j < plan.score_bands.size(); ++j) {
        std::vector<std::string> r{cat("#", s), cat("#", plan.score_bands[j])};
        for (const Winner& w : winners) {
          r.push_back(d_text(plan.band_score(*w.row, s, j)));
          r.push_back(c_text(plan.band_score(*w.row, s, j)));
        }
        band_rows.push_back(r);
      }
    html += "<h3>Per scored band</h3>\n" + table(by_band, band_rows);
  }
  return html + "</section>\n";
}

// Declared ahead because bands_section places a figure before the function is defined.
std::string figure(const ReportPicture& p);

// Follows the brief pointer without a test, so it may be called only for a scene that has a brief.
std::string bands_section(const Report& report) {
  const PlanScene& scene = *report.scene;
  const hallfiles::Plan& plan = *scene.plan;
  const brief::Brief& brief = *scene.brief;
  const std::vector<Winner> winners = winners_of(plan);
  std::vector<std::string> heading{"#band (Hz)", "#target T (s)", "#window (s)"};
  for (const Winner& w : winners) heading.push_back(cat("#", w.name, " (s)"));
  std::vector<std::vector<std::string>> rows;
  // The index b runs over the plan's bands but also reads the brief's times and tolerances and the
  // winner's rt, so all of these must list the same bands in the same order.
  for (std::size_t b = 0; b < plan.bands.size(); ++b) {
    const TimeWindow window = time_window(brief.time[b], brief.tolerance[b]);
    std::vector<std::string> r{cat("#", plan.bands[b]), cat("#", fixed(brief.time[b], 2)),
                               cat("#", fixed(window.shortest, 2), " to ", fixed(window.longest, 2))};
    for (const Winner& w : winners) r.push_back(cat("#", fixed(w.row->rt[b], 2)));
    rows.push_back(r);
  }
  std::string html = "<section class=\"times\">\n<h2>Reverberation time per band</h2>\n";
  html += "<p>Each winner's reverberation time (Sabine's formula) against the brief's target T and its window, "
          "T/(1 + tolerance) to T/(1 - tolerance): every accepted assignment lies inside the window of every "
          "band.</p>\n";
  html += table(heading, rows);
  // The picture is optional; without it the section ends with its table.
  if (report.bands_picture) html += figure(*report.bands_picture);
  return html + "</section>\n";
}

// The picture as an element of the page: without its XML declaration.
std::string inlined(const std::string& svg) {
  // An XML declaration has no place inside an HTML body, so all that stands before the svg element
  // is cut off. A text without that element is passed on whole.
  const std::size_t start = svg.find("<svg");
  return start == std::string::npos ? svg : svg.substr(start);
}

std::string figure(const ReportPicture& p) {
  // The heading is plain text and gets escaped, while the picture is markup and goes in as it is;
  // escaped, it would show as source text.
  return cat("<figure>\n<figcaption>", escaped(p.heading), "</figcaption>\n", inlined(p.svg), "</figure>\n");
}

std::string pictures_section(const Report& report) {
  std::string html = "<section class=\"pictures\">\n<h2>Pictures</h2>\n";
  // The figures follow each other as direct neighbours, which the style sheet's "figure + figure"
  // rule needs to start each further one on a new page.
  for (const ReportPicture& p : report.pictures) html += figure(p);
  return html + "</section>\n";
}

}  // namespace

std::string report_html(const Report& report) {
  // The style sheet stands in the page itself and the pictures are inlined, so the report needs no
  // other file to be shown. The study's name is escaped for the title.
  std::string html = cat("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>",
                         escaped(report.study.name), ": acoustic treatment</title>\n<style>\n", style_sheet,
                         "</style>\n</head>\n<body>\n");
  // This section must come first: it holds the h1, and its class "first" lifts the page break that
  // the style sheet puts before each section.
  html += study_section(report);
  html += surfaces_section(report);
  html += seats_section(report);
  // This test is what bands_section relies on.
  if (report.scene->brief != nullptr) html += bands_section(report);
  html += pictures_section(report);
  return html + "</body>\n</html>\n";
}

}  // namespace hall
