// The plan file "c:\plan.csv" that treatplan writes: a header line, then the
// definition winner, the clarity winner and the front, one line each, LF
// line ends. Columns: kind, worst_definition, worst_clarity, codes, then
// definition_s and clarity_s for every seat s = 1 .. S in input order;
// codes is "label:code" for every surface position, separated by blanks.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace hallfiles {

enum class PlanKind { definition, clarity, front };

struct SeatScore {
  float definition = 0.0f;  // D, per cent
  float clarity = 0.0f;     // C, dB
};

struct PlanRow {
  PlanKind kind = PlanKind::front;
  float worst_definition = 0.0f, worst_clarity = 0.0f;
  std::vector<std::pair<std::int32_t, std::int32_t>> codes;  // surface label, treatment code
  std::vector<SeatScore> seats;
  std::int64_t line = 0;  // in the file, from 1
};

struct Plan {
  int seat_count = 0;
  std::vector<PlanRow> rows;  // in file order

  // The winners, or nullptr when the file has no row for one (nothing beat
  // its starting value).
  const PlanRow* definition_winner() const;
  const PlanRow* clarity_winner() const;
  std::vector<const PlanRow*> front() const;
};

// Reads the file, connected on `unit` to `path`; it must exist. A header
// that is not the plan's, a line with the wrong number of columns, an
// unknown kind, a second winner of one kind, a value that is not a finite
// number, or a codes entry that is not label:code with a code from 1 to 6
// ends the run with the fatal error report naming the line and the value.
Plan read_plan_file(std::int32_t unit, std::string_view path);

}  // namespace hallfiles
