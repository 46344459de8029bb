// What treatplan tells: the console report and the text of plan.csv.
#pragma once

#include <string>
#include <vector>

#include "hallfiles/plan_file.h"
#include "treatplan/hall.h"

namespace treatplan {

// The shortest decimal that reads back as the same single-precision value.
std::string real_text(float value);

// One row of plan.csv: a winner or a front entry, with every seat's scores.
struct PlanRow {
  hallfiles::PlanKind kind = hallfiles::PlanKind::front;
  search::VisitChoice choice;
  search::VisitScores scores;
};

// The definition winner, the clarity winner (each when it beat its starting
// value) and the front in descending worst definition.
std::vector<PlanRow> plan_rows(const Hall& hall, const search::VisitResult& result);

// Console lines before the search: the seats, the surfaces kept out, the
// required absorption, the visits.
std::vector<std::string> hall_report(const Hall& hall, const std::vector<const Seat*>& seats);

// Its first lines: the seats and the surfaces kept out.
std::vector<std::string> seat_lines(const Hall& hall, const std::vector<const Seat*>& seats);

// `words` after `lead`, continued on lines indented as far, none wider than
// the console (unless a word alone is).
void wrap(std::vector<std::string>& lines, const std::string& lead, const std::string& words);

// A winner or a front entry as the console tells it.
struct ToldRow {
  hallfiles::PlanKind kind = hallfiles::PlanKind::front;
  float worst_definition = 0, worst_clarity = 0;
  std::vector<search::SeatScore> seats;  // in input order
  std::string codes;             // "label:code ..." in treatsel's order
};

// Console lines after the search: both winners with their worst values,
// every seat's definition and clarity and the codes, the size of the front.
std::vector<std::string> result_lines(const std::vector<ToldRow>& rows);

// Console lines after it: both winners with their worst values, every
// seat's definition and clarity and the codes, and the size of the front.
std::vector<std::string> plan_report(const Hall& hall, const std::vector<PlanRow>& rows, std::size_t seat_count);

// plan.csv (hallfiles/plan_file.h): a header, then the rows, each naming
// the seats' files, LF line ends.
std::string plan_csv(const Hall& hall, const std::vector<PlanRow>& rows, const std::vector<const Seat*>& seats);

}  // namespace treatplan
