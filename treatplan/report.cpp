/*
 * Turns the hall, the seats and the search's result into text, returned as console lines or as one
 * CSV string; the functions here print and write nothing themselves. The path after the search is
 * plan_rows first, which scores each chosen visit again for every seat, then plan_report and
 * plan_csv, which only read those rows. Both pass real values through real_text, so the console
 * and the file show the same digits. Rows are told apart by the text of their kind and seats by
 * position, so seat_count must agree with the seat list given to plan_rows.
 */
#include "treatplan/report.h"

#include <charconv>
#include <cstring>

namespace treatplan {
namespace {

constexpr std::size_t console_width = 76;  // a console record holds 79 characters

// The parts one after the other (appended, which g++ 12 does not mistake for
// an overlapping copy as it does some chains of operator+).
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

std::string number(std::size_t n) { return std::to_string(n); }

// Has the visit number decoded into a surface table, then writes label:treatment pairs parted by
// single spaces, such as "1:3 2:7". The table is indexed from 1. wrap relies on the spaces to
// break lines, and without commas the text stays one CSV field.
std::string codes_text(const Hall& hall, std::uint32_t k) {
  treatsel::SurfaceTable surfaces;
  codes_of_visit(hall, k, surfaces);
  std::string out;
  for (int p = 1; p <= hall.surface_count; ++p) {
    if (p > 1) out += ' ';
    out.append(std::to_string(surfaces(p).label)).append(":").append(std::to_string(surfaces(p).treatment));
  }
  return out;
}

// Words after `lead`, continued on lines indented as far, none wider than
// the console.
void wrap(std::vector<std::string>& lines, const std::string& lead, const std::string& words) {
  std::string line = lead;
  std::size_t start = 0;
  bool first_word = true;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    // The line so far, a space and the word must fit in 76 characters: after the 8 characters of "
    // codes ", 68 are left for codes. The first word skips this test and the space, because the
    // lead brings its own spacing.
    if (!first_word && line.size() + 1 + word.size() > console_width) {
      lines.push_back(line);
      line = std::string(lead.size(), ' ') + word;
    } else {
      if (!first_word) line += ' ';
      line += word;
    }
    first_word = false;
    start = end + 1;
  }
  // The last line is still pending when the loop ends; with no words at all this is the lead
  // alone.
  lines.push_back(line);
}

// Reads seats by index, so seat_count must not exceed the number of scores in the row. A seat
// without arrivals keeps its line and number, so later seats are not renumbered.
void winner_lines(std::vector<std::string>& lines, const Hall& hall, const PlanRow& row, std::size_t seat_count) {
  for (std::size_t s = 0; s < seat_count; ++s) {
    const SeatScore& score = row.scores.seats[s];
    lines.push_back(cat("  seat ", number(s + 1), ": ",
                        score.scored ? cat("definition ", real_text(score.definition), ", clarity ",
                                           real_text(score.clarity))
                                     : std::string("no arrivals, not scored")));
  }
  wrap(lines, "  codes ", codes_text(hall, row.choice.visit));
}

// Compares the characters, not the pointers, and returns the first match or null. The pointer goes
// into rows and holds only while that vector is left unchanged.
const PlanRow* row_of_kind(const std::vector<PlanRow>& rows, const char* kind) {
  for (const PlanRow& row : rows)
    if (std::strcmp(row.kind, kind) == 0) return &row;
  return nullptr;
}

}  // namespace

std::string real_text(float value) {
  char text[32];
  // std::to_chars ignores the locale, so the decimal mark is always a point and cannot be taken
  // for a CSV comma. It writes no terminating null, hence the string is built from the two ends.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("?");
}

std::vector<PlanRow> plan_rows(const Hall& hall, const std::vector<const Seat*>& seats, const PlanResult& result) {
  std::vector<PlanRow> rows;
  // The search's choice carries only worst values, so every row gets its per-seat scores from
  // score_visit here. A visit that is both a winner and in the front gets a row for each.
  auto add = [&](const char* kind, const Choice& c) { rows.push_back({kind, c, score_visit(hall, seats, c.visit)}); };
  if (result.definition) add("definition", *result.definition);
  if (result.clarity) add("clarity", *result.clarity);
  for (const Choice& c : result.front) add("front", c);
  return rows;
}

std::vector<std::string> hall_report(const Hall& hall, const std::vector<const Seat*>& seats) {
  std::vector<std::string> lines;
  lines.push_back(cat("treatplan: ", number(seats.size()), seats.size() == 1 ? " seat" : " seats", " of one hall, ",
                      number(std::size_t(hall.surface_count)), " surfaces"));
  for (std::size_t s = 0; s < seats.size(); ++s) {
    const treatsel::Tables& t = seats[s]->tables;
    lines.push_back(cat("seat ", number(s + 1), ": ", seats[s]->path, ", ", std::to_string(t.arrival_count),
                        t.arrival_count == 1 ? " arrival" : " arrivals", ", 20/50/80 ms at ", std::to_string(t.index20), " ", std::to_string(t.index50), " ",
                        std::to_string(t.index80)));
  }
  std::string kept;
  for (std::int32_t label : hall.kept_out) kept.append(kept.empty() ? "" : " ").append(std::to_string(label));
  // wrap indents continued lines by the lead's 43 characters, which leaves 33 on each line for
  // labels.
  wrap(lines, "kept out (early reflections at some seat): ", kept.empty() ? "none" : kept);
  lines.push_back(cat("required absorption ", real_text(hall.required_absorption), ", fixed elements ",
                      real_text(hall.fixed_absorption)));
  lines.push_back(cat("visits ", std::to_string(hall.visit_count), ", free surfaces ", std::to_string(hall.free_count)));
  return lines;
}

std::vector<std::string> plan_report(const Hall& hall, const std::vector<PlanRow>& rows, std::size_t seat_count) {
  std::vector<std::string> lines;
  // Without a definition row the search found no winner of that kind, and a plain sentence takes
  // the place of its block; clarity is handled the same way below.
  if (const PlanRow* d = row_of_kind(rows, "definition")) {
    lines.push_back(cat("highest worst definition ", real_text(d->choice.worst_definition), " (worst clarity ",
                        real_text(d->choice.worst_clarity), ")"));
    winner_lines(lines, hall, *d, seat_count);
  } else {
    lines.push_back("highest worst definition: no accepted assignment above 0");
  }
  if (const PlanRow* c = row_of_kind(rows, "clarity")) {
    lines.push_back(cat("lowest worst clarity ", real_text(c->choice.worst_clarity), " (worst definition ",
                        real_text(c->choice.worst_definition), ")"));
    winner_lines(lines, hall, *c, seat_count);
  } else {
    lines.push_back("lowest worst clarity: no accepted assignment below 50");
  }
  std::size_t front = 0;
  // Each comparison adds 0 or 1, so winner rows do not count towards the front.
  for (const PlanRow& row : rows) front += std::strcmp(row.kind, "front") == 0;
  lines.push_back(cat("front: ", number(front), front == 1 ? " assignment" : " assignments",
                      " that no other beats on both worst values"));
  return lines;
}

std::string plan_csv(const Hall& hall, const std::vector<PlanRow>& rows, std::size_t seat_count) {
  std::string out = "kind,worst_definition,worst_clarity,codes";
  // Two columns per seat follow the four fixed ones, so two seats give eight columns in all.
  for (std::size_t s = 1; s <= seat_count; ++s)
    out.append(cat(",definition_", number(s), ",clarity_", number(s)));
  out += '\n';
  for (const PlanRow& row : rows) {
    auto field = [&out](const std::string& text) { out.append(",").append(text); };
    out += row.kind;
    field(real_text(row.choice.worst_definition));
    field(real_text(row.choice.worst_clarity));
    field(codes_text(hall, row.choice.visit));
    for (const SeatScore& score : row.scores.seats) {
      // A seat that was not scored leaves both fields empty rather than 0, which would read as a
      // real score; the commas still stand, so later seats stay under their own headings.
      field(score.scored ? real_text(score.definition) : std::string());
      field(score.scored ? real_text(score.clarity) : std::string());
    }
    out += '\n';
  }
  return out;
}

}  // namespace treatplan
