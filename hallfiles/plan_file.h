// The plan file "c:\plan.csv" that treatplan writes and hallview reads: a
// header line, then the definition winner, the clarity winner and the front,
// one line each, LF line ends. Columns: kind, worst_definition,
// worst_clarity, codes, then definition_s and clarity_s for every seat
// s = 1 .. S in input order, then file_s for every seat: the seat's result
// file as treatplan opened it, the same on every line. codes is "label:code"
// for every surface position, separated by blanks. A seat without arrivals
// has both of its score columns empty. A file name holding a comma or a
// double quote is written in double quotes, a quote in it doubled.
//
// A plan designed band by band from a brief has more columns before the
// files: after the seats' means over the scored bands, rt_<b> for every band
// b of the brief (the reverberation time, s), then seat by seat
// definition_<s>_<b> and clarity_<s>_<b> for every scored band in the order
// of the bands. In its codes a free surface shows "label:<material>", the
// catalogue's name of its material; a fixed or kept-out surface its code. A
// seat without arrivals has all of its score columns empty. Its last column,
// brief_sha256, is the SHA-256 of the brief's bytes (the brief.toml written
// beside it), the same on every row: a brief beside the plan that is not
// the one it was made for shows by its digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record_io/record_io.h"

namespace hallfiles {

enum class PlanKind { definition, clarity, front };

struct SeatScore {
  bool scored = true;       // false for a seat without arrivals (empty columns)
  float definition = 0.0f;  // D, per cent
  float clarity = 0.0f;     // C, dB
};

struct PlanRow {
  PlanKind kind = PlanKind::front;
  float worst_definition = 0.0f, worst_clarity = 0.0f;
  std::vector<std::pair<std::int32_t, std::int32_t>> codes;  // surface label, treatment code
  std::vector<SeatScore> seats;  // with bands: the means over the scored bands
  std::int64_t line = 0;  // in the file, from 1

  // With bands only. materials: per codes entry, the name of a free
  // surface's material (its code is then written as none, 0, and read so),
  // empty for a fixed or kept-out surface, whose code stands.
  std::vector<std::string> materials;
  std::vector<float> rt;             // per band of the plan, s
  std::vector<SeatScore> band_seats;  // seat s (from 0), scored band j at [s * score_bands.size() + j]
};

struct Plan {
  int seat_count = 0;
  std::vector<std::string> seat_files;  // seat s's result file at [s - 1]
  std::vector<PlanRow> rows;            // in file order
  std::vector<int> bands;               // Hz, ascending; empty in a plan without bands
  std::vector<int> score_bands;         // Hz, in the order of bands
  // With bands: the SHA-256 of the brief the plan was made for, in
  // lower-case hexadecimal; empty in a plan without rows, which names none.
  std::string brief_sha256;

  bool has_bands() const { return !bands.empty(); }
  const SeatScore& band_score(const PlanRow& row, int seat, std::size_t score_band) const {
    return row.band_seats[static_cast<std::size_t>(seat - 1) * score_bands.size() + score_band];
  }

  // The winners, or nullptr when the file has no row for one (nothing beat
  // its starting value).
  const PlanRow* definition_winner() const;
  const PlanRow* clarity_winner() const;
  std::vector<const PlanRow*> front() const;
};

// How a seat's file named in the plan is opened. treatplan names the seats
// it finds itself by their paths of the system ("c:\sonwi\sonw11.txt") and
// the seats named on its command line as they were typed: a name that
// begins with a drive ("c:\") is a path of the system, any other is opened
// as it stands ("/home/designer/seat.txt" on POSIX is that file, not one
// below the working folder).
rio::PathKind seat_file_kind(std::string_view file);

// Whether a seat's file can be named in the plan: a line end cannot.
bool can_name_in_plan(std::string_view file);

// The text of the file, the rows in the plan's order (line is not used).
// With bands every row holds an rt per band and a score per seat and
// scored band, and a plan with rows a brief_sha256 of 64 hexadecimal
// digits; std::invalid_argument otherwise.
std::string plan_text(const Plan& plan);

// Reads the file, connected on `unit` to `path`; it must exist. A header
// that is not the plan's, a line with the wrong number of columns, an
// unknown kind, a second winner of one kind, a value that is not a finite
// number, one score of a seat empty without the other, a codes entry that is
// not label:code with a code from 1 to 6, or a line that names other seat
// files than the first ends the run with the fatal error report naming the
// line and the value. With bands the header's rt_<b> bands must be octave
// bands in ascending order and its scored bands some of them in that order;
// a free surface's code is a material's name (one of the brief's, or the
// default catalogue's "5" and "6"), a fixed or kept-out surface's a code
// from 1 to 4; a seat's band scores are empty exactly when its means are;
// brief_sha256 is 64 lower-case hexadecimal digits, the same on every row.
// A plan with bands without that column was written before plans named
// their brief: it is refused, with the advice to run treatplan again.
Plan read_plan_file(std::int32_t unit, std::string_view path);

}  // namespace hallfiles
