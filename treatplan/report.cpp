/*
 * Turns the outcome of a search into text: console lines as vectors of strings, and the csv text
 * as one string, which the callers print or store. After the search plan_rows comes first, since
 * it scores each chosen visit for every seat and fixes the row order that plan_report and plan_csv
 * both read. plan_report reduces those rows to ToldRow values and leaves the wording to
 * result_lines, which needs no Hall. hall_report depends on no result, so it can run before the
 * search.
 */
#include "treatplan/report.h"

#include "hallfiles/plan_file.h"
#include "hallmodel/text.h"

namespace treatplan {
namespace {

constexpr std::size_t console_width = 76;  // a console record holds 79 characters

// The parts one after the other (appended, which g++ 12 does not mistake for
// an overlapping copy as it does some chains of operator+).
template <class... Parts>
std::string cat(const Parts&... parts) {
  // The comma fold appends strictly from left to right. Each part must be something std::string
  // can append by itself, so numbers pass through number, std::to_string or real_text first.
  std::string out;
  (out.append(parts), ...);
  return out;
}

std::string number(std::size_t n) { return std::to_string(n); }

// The pairs are joined by single blanks with none inside a pair, so wrap, which breaks only at
// blanks, keeps a label and its treatment on one line. Labels 12 and 15 with treatments 3 and 0
// give "12:3 15:0". Positions in the table count from 1.
std::string codes_text(const Hall& hall, std::uint32_t k) {
  hallfiles::SurfaceTable surfaces;
  codes_of_visit(hall, k, surfaces);
  std::string out;
  for (int p = 1; p <= hall.search.surface_count; ++p) {
    if (p > 1) out += ' ';
    out.append(std::to_string(surfaces(p).label)).append(":").append(std::to_string(surfaces(p).treatment));
  }
  return out;
}

}  // namespace

// Lines are appended, so what the caller has already gathered stays. Empty words still give one
// line, the lead alone.
void wrap(std::vector<std::string>& lines, const std::string& lead, const std::string& words) {
  std::string line = lead;
  std::size_t start = 0;
  bool first_word = true;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    // The 1 is the blank before the word. With 70 characters on the line, a word of 5 makes 76 and
    // stays, while a word of 6 starts a new line. The first word is exempt, as breaking before it
    // would leave the lead alone on its line.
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
  lines.push_back(line);
}

namespace {

void winner_lines(std::vector<std::string>& lines, const ToldRow& row) {
  for (std::size_t s = 0; s < row.seats.size(); ++s) {
    const search::SeatScore& score = row.seats[s];
    lines.push_back(cat("  seat ", number(s + 1), ": ",
                        score.scored ? cat("definition ", real_text(score.definition), ", clarity ",
                                           real_text(score.clarity))
                                     : std::string("no arrivals, not scored")));
  }
  wrap(lines, "  codes ", row.codes);
}

// The result points into rows, so it is good only as long as that vector lives unchanged. Null
// means that the search gave no such row, which result_lines reports in words.
const ToldRow* row_of_kind(const std::vector<ToldRow>& rows, hallfiles::PlanKind kind) {
  for (const ToldRow& row : rows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

std::string real_text(float value) { return hall::shortest_real(value); }

// The order of the adds is the order of the rows in plan.csv. Nothing removes duplicates: a visit
// that is both a winner and a front entry gets a row for each role, told apart by kind.
std::vector<PlanRow> plan_rows(const Hall& hall, const search::VisitResult& result) {
  std::vector<PlanRow> rows;
  auto add = [&](hallfiles::PlanKind kind, const search::VisitChoice& c) {
    rows.push_back({kind, c, search::score_visit(hall.search, c.visit)});
  };
  if (result.definition) add(hallfiles::PlanKind::definition, *result.definition);
  if (result.clarity) add(hallfiles::PlanKind::clarity, *result.clarity);
  for (const search::VisitChoice& c : result.front) add(hallfiles::PlanKind::front, c);
  return rows;
}

std::vector<std::string> seat_lines(const Hall& hall, const std::vector<const Seat*>& seats) {
  std::vector<std::string> lines;
  lines.push_back(cat("treatplan: ", number(seats.size()), seats.size() == 1 ? " seat" : " seats", " of one hall, ",
                      number(std::size_t(hall.search.surface_count)), " surfaces"));
  for (std::size_t s = 0; s < seats.size(); ++s) {
    const treatsel::Tables& t = seats[s]->tables;
    lines.push_back(cat("seat ", number(s + 1), ": ", seats[s]->path, ", ", std::to_string(t.arrival_count),
                        t.arrival_count == 1 ? " arrival" : " arrivals", ", 20/50/80 ms at ", std::to_string(t.index20), " ", std::to_string(t.index50), " ",
                        std::to_string(t.index80)));
  }
  // A blank goes before each label but the first, so an empty string means exactly that nothing
  // was kept out, and "none" is shown instead.
  std::string kept;
  for (std::int32_t label : hall.kept_out) kept.append(kept.empty() ? "" : " ").append(std::to_string(label));
  wrap(lines, "kept out (early reflections at some seat): ", kept.empty() ? "none" : kept);
  return lines;
}

std::vector<std::string> hall_report(const Hall& hall, const std::vector<const Seat*>& seats) {
  std::vector<std::string> lines = seat_lines(hall, seats);
  lines.push_back(cat("required absorption ", real_text(hall.search.required_absorption), ", fixed elements ",
                      real_text(hall.search.fixed_absorption)));
  lines.push_back(cat("visits ", std::to_string(hall.visit_count), ", free surfaces ", std::to_string(hall.free_count)));
  return lines;
}

std::vector<std::string> result_lines(const std::vector<ToldRow>& rows) {
  std::vector<std::string> lines;
  if (const ToldRow* d = row_of_kind(rows, hallfiles::PlanKind::definition)) {
    lines.push_back(cat("highest worst definition ", real_text(d->worst_definition), " (worst clarity ",
                        real_text(d->worst_clarity), ")"));
    winner_lines(lines, *d);
  } else {
    lines.push_back("highest worst definition: no accepted assignment above 0");
  }
  if (const ToldRow* c = row_of_kind(rows, hallfiles::PlanKind::clarity)) {
    lines.push_back(cat("lowest worst clarity ", real_text(c->worst_clarity), " (worst definition ",
                        real_text(c->worst_definition), ")"));
    winner_lines(lines, *c);
  } else {
    lines.push_back("lowest worst clarity: no accepted assignment below 50");
  }
  std::size_t front = 0;
  // The comparison adds 1 for a front row and 0 for a winner, so the winners' own rows do not
  // swell the count.
  for (const ToldRow& row : rows) front += row.kind == hallfiles::PlanKind::front;
  lines.push_back(cat("front: ", number(front), front == 1 ? " assignment" : " assignments",
                      " that no other beats on both worst values"));
  return lines;
}

std::vector<std::string> plan_report(const Hall& hall, const std::vector<PlanRow>& rows, std::size_t seat_count) {
  std::vector<ToldRow> told;
  for (const PlanRow& row : rows) {
    // Copies only the first seat_count scores, so winner_lines, which prints whatever it is given,
    // shows no more seats than that. seat_count must not exceed the number of scores in the row,
    // or the range would run past their end.
    std::vector<search::SeatScore> seats(row.scores.seats.begin(), row.scores.seats.begin() + std::ptrdiff_t(seat_count));
    told.push_back({row.kind, row.choice.worst_definition, row.choice.worst_clarity, std::move(seats),
                    codes_text(hall, row.choice.visit)});
  }
  return result_lines(told);
}

std::string plan_csv(const Hall& hall, const std::vector<PlanRow>& rows, const std::vector<const Seat*>& seats) {
  hallfiles::Plan plan;
  plan.seat_count = static_cast<int>(seats.size());
  for (const Seat* seat : seats) plan.seat_files.push_back(seat->path);
  for (const PlanRow& row : rows) {
    hallfiles::PlanRow line;
    line.kind = row.kind;
    line.worst_definition = row.choice.worst_definition;
    line.worst_clarity = row.choice.worst_clarity;
    // The table is filled afresh for each row from the row's visit, then copied position by
    // position, so the codes stand in the same order as those on the console.
    hallfiles::SurfaceTable surfaces;
    codes_of_visit(hall, row.choice.visit, surfaces);
    for (int p = 1; p <= hall.search.surface_count; ++p) line.codes.push_back({surfaces(p).label, surfaces(p).treatment});
    for (const search::SeatScore& score : row.scores.seats) line.seats.push_back({score.scored, score.definition, score.clarity});
    plan.rows.push_back(std::move(line));
  }
  return hallfiles::plan_text(plan);
}

}  // namespace treatplan
