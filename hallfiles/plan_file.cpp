/*
 * Turns a plan into comma-separated text and reads such a file back. plan_text builds the whole
 * text in memory, while read_plan_file takes the seat count from the width of the header and then
 * passes each later line through csv_fields, kind_of and a LineReader before its row joins the
 * plan. Both directions build the header with header_for, so a file is accepted only when its
 * first line is exactly what the writer would produce. Seat file names are held once in the plan,
 * written on every row and compared on every row read.
 */
#include "hallfiles/plan_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "hallmodel/text.h"
#include "hallfiles/input_files.h"
#include "hallfiles/materials.h"
#include "record_io/record_io.h"

namespace hallfiles {
namespace {

using hall::cat;

// The parts are views into `text`, whose characters must outlive them. There is always one part
// more than there are separators, so an empty text gives one empty part and a doubled separator an
// empty one between. Quotes have no meaning here, so data lines go through csv_fields instead.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

constexpr char quote = '"';

// A field in double quotes when it holds a comma or a quote.
std::string csv_field(std::string_view text) {
  // A plain name goes out unchanged; a,"b becomes "a,""b".
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out(1, quote);
  for (const char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out += quote;
}

// The fields of a line, a quoted one unquoted; false when a quote does not
// close, or a closing quote is not followed by a comma or the end.
bool csv_fields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t at = 0;
  while (true) {
    std::string field;
    // Only a quote at the very start opens a quoted field. One further on, as in ab"c, is an
    // ordinary character of a bare field.
    if (at < line.size() && line[at] == quote) {
      for (++at;; ++at) {
        if (at >= line.size()) return false;
        if (line[at] != quote) {
          field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == quote) {
          field += quote;
          // Moves onto the second quote of the pair; the loop's own step then leaves it.
          ++at;
        } else {
          ++at;
          break;
        }
      }
      if (at < line.size() && line[at] != ',') return false;
    } else {
      const std::size_t end = std::min(line.find(',', at), line.size());
      field.assign(line.substr(at, end - at));
      at = end;
    }
    fields.push_back(std::move(field));
    // Tested only after a field is stored, so an empty line yields one empty field. For "a," the
    // step over the comma lands on the end of the line, and one more round adds the empty second
    // field.
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

template <class T>
bool parse_whole(std::string_view text, T& value) {
  // from_chars takes no leading blank or plus sign and stops at the first character that does not
  // fit, so the end must be checked too: "12x" parses as 12 but stops before the x. A number too
  // large for T comes back as an error in `ec`.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

constexpr std::size_t leading_columns = 4;    // kind, the worst values, codes
constexpr std::size_t columns_per_seat = 3;  // definition_s, clarity_s, file_s

// For two seats the part after codes is
// definition_1,clarity_1,definition_2,clarity_2,file_1,file_2: scores run in pairs by seat, and
// the files follow only after the last pair.
std::string header_for(int seats) {
  std::string header = "kind,worst_definition,worst_clarity,codes";
  for (int s = 1; s <= seats; ++s) header += cat(",definition_", s, ",clarity_", s);
  for (int s = 1; s <= seats; ++s) header += cat(",file_", s);
  return header;
}

const char* kind_name(PlanKind kind) {
  switch (kind) {
    case PlanKind::definition: return "definition";
    case PlanKind::clarity: return "clarity";
    case PlanKind::front: return "front";
  }
  return "";
}

// Reads one line's values; every fault ends the run naming the line.
class LineReader {
 public:
  LineReader(std::int32_t unit, std::int64_t line) : unit_(unit), line_(line) {}

  // Being noreturn, it lets callers such as kind_of end on a failure without returning a value.
  [[noreturn]] void fail(const std::string& what) const { bad_record(unit_, line_, what); }

  float real(std::string_view column, std::string_view text) const {
    float value = 0.0f;
    // from_chars also accepts "inf" and "nan", which is why a parsed value still has to be finite.
    if (!parse_whole(text, value) || !std::isfinite(value))
      fail(cat(column, " \"", shown(text), "\" is not a finite number"));
    return value;
  }

  // Both columns empty for a seat without arrivals, else both numbers.
  SeatScore score(int seat, std::string_view definition, std::string_view clarity) const {
    if (definition.empty() && clarity.empty()) return {false, 0.0f, 0.0f};
    if (definition.empty() || clarity.empty())
      fail(cat(definition.empty() ? "definition_" : "clarity_", seat, " is empty but ",
               definition.empty() ? "clarity_" : "definition_", seat,
               " is not; only a seat without arrivals has empty scores, both of them"));
    return {true, real(cat("definition_", seat), definition), real(cat("clarity_", seat), clarity)};
  }

  // At least one entry is required. The split is on single blanks, so a doubled, leading or
  // trailing blank makes an empty entry, which is refused for its lack of a colon.
  std::vector<std::pair<std::int32_t, std::int32_t>> codes(std::string_view text) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> codes;
    if (text.empty()) fail("codes is empty");
    for (std::string_view pair : split(text, ' ')) {
      // The first colon divides the entry; "3:4:5" then fails because "4:5" is not a whole number.
      const auto colon = pair.find(':');
      std::int32_t label = 0, code = 0;
      if (colon == std::string_view::npos || !parse_whole(pair.substr(0, colon), label) ||
          !parse_whole(pair.substr(colon + 1), code))
        fail(cat("codes entry \"", shown(pair), "\" is not label:code"));
      if (code < treatment::early_reflector || code > treatment::digit1)
        fail(cat("codes entry \"", shown(pair), "\" has code ", code, ", not one of ", treatment::early_reflector, " to ",
                 treatment::digit1));
      codes.push_back({label, code});
    }
    return codes;
  }

 private:
  std::int32_t unit_;
  std::int64_t line_;
};

PlanKind kind_of(const LineReader& reader, std::string_view text) {
  if (text == "definition") return PlanKind::definition;
  if (text == "clarity") return PlanKind::clarity;
  if (text == "front") return PlanKind::front;
  reader.fail(cat("kind \"", shown(text), "\" is none of definition, clarity, front"));
}

}  // namespace

// Returns the first matching row. The pointer leads into `rows`, so it must not be used after rows
// are added or the plan is gone.
const PlanRow* Plan::definition_winner() const {
  for (const PlanRow& r : rows)
    if (r.kind == PlanKind::definition) return &r;
  return nullptr;
}

const PlanRow* Plan::clarity_winner() const {
  for (const PlanRow& r : rows)
    if (r.kind == PlanKind::clarity) return &r;
  return nullptr;
}

std::vector<const PlanRow*> Plan::front() const {
  std::vector<const PlanRow*> entries;
  for (const PlanRow& r : rows)
    if (r.kind == PlanKind::front) entries.push_back(&r);
  return entries;
}

rio::PathKind seat_file_kind(std::string_view file) {
  // Setting bit 0x20 turns 'C' (0x43) into 'c' (0x63). No character other than a letter ends up
  // between 'a' and 'z' this way.
  const char drive = static_cast<char>(file.empty() ? 0 : file[0] | 0x20);  // lower case
  // The backslash is required, so "c:seat.txt" and "c:/seat.txt" both count as typed names.
  const bool on_a_drive = file.size() >= 3 && drive >= 'a' && drive <= 'z' && file[1] == ':' && file[2] == '\\';
  return on_a_drive ? rio::PathKind::system : rio::PathKind::typed;
}

// The reader takes one row per record, so a line end would cut the row in two even inside quotes.
bool can_name_in_plan(std::string_view file) { return file.find_first_of("\r\n") == std::string_view::npos; }

// Each row must bring seat_count scores and the plan seat_count files, or the columns no longer
// match the header.
std::string plan_text(const Plan& plan) {
  std::string out = header_for(plan.seat_count) + '\n';
  std::string files;
  // The file columns are the same for every row, so they are built once, each with its leading
  // comma.
  for (const std::string& file : plan.seat_files) files.append(",").append(csv_field(file));
  for (const PlanRow& row : plan.rows) {
    out.append(kind_name(row.kind));
    out.append(",").append(hall::shortest_real(row.worst_definition));
    out.append(",").append(hall::shortest_real(row.worst_clarity));
    out.append(",");
    for (std::size_t i = 0; i < row.codes.size(); ++i)
      out.append(i > 0 ? " " : "").append(cat(row.codes[i].first, ":", row.codes[i].second));
    for (const SeatScore& score : row.seats) {
      out.append(",").append(score.scored ? hall::shortest_real(score.definition) : std::string());
      out.append(",").append(score.scored ? hall::shortest_real(score.clarity) : std::string());
    }
    out.append(files).append("\n");
  }
  return out;
}

Plan read_plan_file(std::int32_t unit, std::string_view path) {
  rio::open_unit(unit, path);
  const std::vector<std::string> lines = records_of(unit, path);
  if (lines.empty()) bad_record(unit, 1, "the file is empty where the header line belongs");

  const std::vector<std::string_view> header = split(lines[0], ',');
  // The min keeps the unsigned subtraction from wrapping when there are fewer than four columns.
  // Ten columns leave 6, hence two seats; eight leave 4, which is no multiple of three and gives
  // 0, the mark of a bad header.
  const std::size_t per_seats = header.size() - std::min(header.size(), leading_columns);
  const int seats = per_seats > 0 && per_seats % columns_per_seat == 0 ? static_cast<int>(per_seats / columns_per_seat) : 0;
  // A fitting column count is not enough: the names and their order must match as well.
  if (seats == 0 || lines[0] != header_for(seats))
    bad_record(unit, 1, cat("\"", shown(lines[0]), "\" is not the header of a plan (", header_for(1),
                            ", with definition_s, clarity_s and file_s for every seat s)"));

  Plan plan;
  plan.seat_count = seats;
  std::vector<std::string> fields;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const LineReader reader(unit, static_cast<std::int64_t>(i) + 1);
    if (!csv_fields(lines[i], fields))
      reader.fail(cat("\"", shown(lines[i]), "\" has a double quote that does not close its field"));
    // The fixed positions used below rely on this check.
    if (fields.size() != header.size())
      reader.fail(cat("\"", shown(lines[i]), "\" has ", fields.size(), " columns where the header has ", header.size()));
    PlanRow row;
    row.line = static_cast<std::int64_t>(i) + 1;
    row.kind = kind_of(reader, fields[0]);
    // Front rows may repeat, but each winner kind may occur once, so the rows read so far are
    // searched.
    if (row.kind != PlanKind::front)
      for (const PlanRow& earlier : plan.rows)
        if (earlier.kind == row.kind)
          reader.fail(cat("a second ", fields[0], " winner; line ", earlier.line, " holds the first"));
    row.worst_definition = reader.real("worst_definition", fields[1]);
    row.worst_clarity = reader.real("worst_clarity", fields[2]);
    row.codes = reader.codes(fields[3]);
    // With two seats, seat 1 has fields 4 and 5, seat 2 has 6 and 7, and the files begin at field
    // 8.
    for (int s = 0; s < seats; ++s)
      row.seats.push_back(reader.score(s + 1, fields[leading_columns + 2 * s], fields[leading_columns + 2 * s + 1]));
    const auto files = fields.begin() + static_cast<std::ptrdiff_t>(leading_columns + 2 * static_cast<std::size_t>(seats));
    // The first row sets the seat files, and later rows must repeat them exactly, compared after
    // unquoting.
    if (plan.rows.empty()) {
      plan.seat_files.assign(files, fields.end());
      for (int s = 0; s < seats; ++s)
        if (plan.seat_files[s].empty()) reader.fail(cat("file_", s + 1, " is empty"));
    } else {
      for (int s = 0; s < seats; ++s)
        if (files[s] != plan.seat_files[s])
          reader.fail(cat("file_", s + 1, " \"", shown(files[s]), "\" is not \"", shown(plan.seat_files[s]),
                          "\" of line ", plan.rows.front().line));
    }
    plan.rows.push_back(std::move(row));
  }
  // A file with only a header gives a plan with its seat_count set but no rows and no seat_files.
  return plan;
}

}  // namespace hallfiles
