#include "hallfiles/plan_file.h"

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

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

template <class T>
bool parse_whole(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

std::string header_for(int seats) {
  std::string header = "kind,worst_definition,worst_clarity,codes";
  for (int s = 1; s <= seats; ++s) header += cat(",definition_", s, ",clarity_", s);
  return header;
}

// Reads one line's values; every fault ends the run naming the line.
class LineReader {
 public:
  LineReader(std::int32_t unit, std::int64_t line) : unit_(unit), line_(line) {}

  [[noreturn]] void fail(const std::string& what) const { bad_record(unit_, line_, what); }

  float real(std::string_view column, std::string_view text) const {
    float value = 0.0f;
    if (!parse_whole(text, value) || !std::isfinite(value))
      fail(cat(column, " \"", text, "\" is not a finite number"));
    return value;
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> codes(std::string_view text) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> codes;
    if (text.empty()) fail("codes is empty");
    for (std::string_view pair : split(text, ' ')) {
      const auto colon = pair.find(':');
      std::int32_t label = 0, code = 0;
      if (colon == std::string_view::npos || !parse_whole(pair.substr(0, colon), label) ||
          !parse_whole(pair.substr(colon + 1), code))
        fail(cat("codes entry \"", pair, "\" is not label:code"));
      if (code < treatment::early_reflector || code > treatment::digit1)
        fail(cat("codes entry \"", pair, "\" has code ", code, ", not one of ", treatment::early_reflector, " to ",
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
  reader.fail(cat("kind \"", text, "\" is none of definition, clarity, front"));
}

}  // namespace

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

Plan read_plan_file(std::int32_t unit, std::string_view path) {
  std::vector<std::string> lines = records_of(path);
  rio::open_unit(unit, path);
  if (lines.empty()) bad_record(unit, 1, "the file is empty where the header line belongs");

  const std::vector<std::string_view> header = split(lines[0], ',');
  const int seats = header.size() >= 6 && header.size() % 2 == 0 ? static_cast<int>(header.size() - 4) / 2 : 0;
  if (seats == 0 || lines[0] != header_for(seats))
    bad_record(unit, 1, cat("\"", lines[0], "\" is not the header of a plan (", header_for(1), ",...)"));

  Plan plan;
  plan.seat_count = seats;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const LineReader reader(unit, static_cast<std::int64_t>(i) + 1);
    const std::vector<std::string_view> fields = split(lines[i], ',');
    if (fields.size() != header.size())
      reader.fail(cat("\"", lines[i], "\" has ", fields.size(), " columns where the header has ", header.size()));
    PlanRow row;
    row.line = static_cast<std::int64_t>(i) + 1;
    row.kind = kind_of(reader, fields[0]);
    if (row.kind != PlanKind::front)
      for (const PlanRow& earlier : plan.rows)
        if (earlier.kind == row.kind)
          reader.fail(cat("a second ", fields[0], " winner; line ", earlier.line, " holds the first"));
    row.worst_definition = reader.real("worst_definition", fields[1]);
    row.worst_clarity = reader.real("worst_clarity", fields[2]);
    row.codes = reader.codes(fields[3]);
    for (int s = 0; s < seats; ++s)
      row.seats.push_back({reader.real(cat("definition_", s + 1), fields[4 + 2 * s]),
                           reader.real(cat("clarity_", s + 1), fields[5 + 2 * s])});
    plan.rows.push_back(std::move(row));
  }
  return plan;
}

}  // namespace hallfiles
