/*
 * Converts a treatment plan to CSV text and back, and on reading refuses a plan whose rows
 * contradict each other. The header line decides the layout: its columns give the seats and bands,
 * and Layout turns those counts into the cell offsets the reader uses. Each row is parsed by a
 * LineReader, compared with the rows already accepted, and only then added. Once all rows are in,
 * the front is checked for order, and then the winners against the front's two ends. Reading
 * faults end the run with a record number, while plan_text throws on a plan it cannot write.
 */
#include "hallfiles/plan_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "digest/sha256.h"
#include "hallmodel/text.h"
#include "hallfiles/catalogue.h"
#include "hallfiles/criteria_range.h"
#include "hallfiles/input_files.h"
#include "hallfiles/materials.h"
#include "hallfiles/paths.h"
#include "hallfiles/fixed_tables.h"
#include "record_io/record_io.h"

namespace hallfiles {
namespace {

using hall::cat;

// Gives one part more than there are separators, so "a,,b" has an empty middle part and an empty
// text gives one empty part. The parts are views into the text.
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
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out(1, quote);
  for (const char c : text) {
    // A quote inside the field is doubled, so a"b,c is written as "a""b,c".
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
  // Each pass takes one field and stops at the comma or the end of the line. After a last comma
  // one more pass runs and adds an empty field, so "a," has two fields, and an empty line has one.
  while (true) {
    std::string field;
    if (at < line.size() && line[at] == quote) {
      // Starts behind the opening quote. Commas in here belong to the field; a doubled quote
      // stands for one quote, and a single one closes the field.
      for (++at;; ++at) {
        if (at >= line.size()) return false;
        if (line[at] != quote) {
          field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == quote) {
          field += quote;
          ++at;
        } else {
          ++at;
          break;
        }
      }
      if (at < line.size() && line[at] != ',') return false;
    } else {
      // Without another comma find gives npos, which min cuts to the line's length, so the field
      // runs to the end.
      const std::size_t end = std::min(line.find(',', at), line.size());
      field.assign(line.substr(at, end - at));
      at = end;
    }
    fields.push_back(std::move(field));
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

template <class T>
bool parse_whole(std::string_view text, T& value) {
  // The number must fill the whole text: "12x", " 12" and "+12" are refused, as is a value out of
  // the type's range. from_chars ignores the locale, so the decimal sign is a point everywhere.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

std::string clarity_range_text() {
  char text[32];
  std::snprintf(text, sizeof text, "-%.2f to %.2f", max_clarity_db(), max_clarity_db());
  return text;
}

constexpr std::size_t leading_columns = 4;    // kind, the worst values, codes
constexpr std::string_view digest_column = "brief_sha256";  // last, with bands

// The columns of a plan: its seats, and with bands its bands and scored bands.
struct Layout {
  int seats = 0;
  std::vector<int> bands, score_bands;

  // Offsets from 0 into a row's fields, each block starting where the one before ends. With 2
  // seats, bands 125, 250 and 500, and 500 alone scored: means at 4, rt at 8, band scores at 11,
  // files at 15, the digest at 17, 18 columns in all. The order must stay that of header_for and
  // plan_text.
  std::size_t seat_count() const { return static_cast<std::size_t>(seats); }
  std::size_t means_at() const { return leading_columns; }
  std::size_t rt_at() const { return means_at() + 2 * seat_count(); }
  std::size_t band_seats_at() const { return rt_at() + bands.size(); }
  std::size_t files_at() const { return band_seats_at() + 2 * seat_count() * score_bands.size(); }
  std::size_t digest_at() const { return files_at() + seat_count(); }
  std::size_t columns() const { return digest_at() + (bands.empty() ? 0 : 1); }
};

std::string header_for(const Layout& layout) {
  // For one seat without bands this gives
  // "kind,worst_definition,worst_clarity,codes,definition_1,clarity_1,file_1". The reader compares
  // header lines with this text character by character, so a changed name or order makes it refuse
  // plans written earlier.
  std::string header = "kind,worst_definition,worst_clarity,codes";
  for (int s = 1; s <= layout.seats; ++s) header += cat(",definition_", s, ",clarity_", s);
  for (const int b : layout.bands) header += cat(",rt_", b);
  for (int s = 1; s <= layout.seats; ++s)
    for (const int b : layout.score_bands) header += cat(",definition_", s, "_", b, ",clarity_", s, "_", b);
  for (int s = 1; s <= layout.seats; ++s) header += cat(",file_", s);
  if (!layout.bands.empty()) header += cat(",", digest_column);
  return header;
}

std::string header_for(int seats) { return header_for(Layout{seats, {}, {}}); }

// The band of a header column "<prefix><b>", or 0 when it is none.
int band_of(std::string_view column, std::string_view prefix) {
  int band = 0;
  // A number such as "0125" still parses as 125 here; the comparison of the whole header line
  // refuses it later.
  if (column.substr(0, prefix.size()) != prefix || !parse_whole(column.substr(prefix.size()), band)) return 0;
  return band;
}

// The layout the header line names: its seats from the means columns, and
// with rt_ columns its bands and the bands seat 1 is scored in. The whole
// line is then compared with the header of that layout.
Layout layout_of(std::int32_t unit, const std::string& line) {
  const std::vector<std::string_view> columns = split(line, ',');
  auto fail = [&](const std::string& what) { bad_record(unit, 1, what); };
  Layout layout;
  std::size_t at = leading_columns;
  // Seats are counted only while both columns carry the next number, so a gap ends the count.
  // Whatever is left over then differs from the header built for the smaller count.
  while (at + 1 < columns.size() && columns[at] == cat("definition_", layout.seats + 1) &&
         columns[at + 1] == cat("clarity_", layout.seats + 1)) {
    ++layout.seats;
    at += 2;
  }
  if (layout.seats > max_seats)
    fail(cat("the header has the columns of ", layout.seats, " seats; treatplan takes at most ", max_seats));
  for (; at < columns.size() && columns[at].substr(0, 3) == "rt_"; ++at) {
    const int band = band_of(columns[at], "rt_");
    // A malformed column gives band 0, which has no position either, so this one test covers both
    // cases.
    if (band_position(band) == 0)
      fail(cat("header column \"", shown(columns[at]), "\" is not rt_ and an octave band (", octave_band_list(), ")"));
    if (!layout.bands.empty() && band <= layout.bands.back())
      fail(cat("header column rt_", band, " follows rt_", layout.bands.back(), "; the bands ascend"));
    layout.bands.push_back(band);
  }
  // Without rt_ columns this loop is skipped, and a band score column fails as part of a plain
  // header. The step of 2 passes over the clarity column unread; the comparison of the whole line
  // covers it.
  for (; !layout.bands.empty() && at < columns.size() && columns[at].substr(0, 13) == "definition_1_"; at += 2) {
    const int band = band_of(columns[at], "definition_1_");
    const auto in_bands = std::find(layout.bands.begin(), layout.bands.end(), band);
    if (in_bands == layout.bands.end())
      fail(cat("header column \"", shown(columns[at]), "\" scores no band of the rt_ columns"));
    // Compares places in the rt_ list; equal places are refused too, so a band cannot be scored
    // twice.
    if (!layout.score_bands.empty() &&
        in_bands <= std::find(layout.bands.begin(), layout.bands.end(), layout.score_bands.back()))
      fail(cat("header column definition_1_", band, " follows definition_1_", layout.score_bands.back(),
               "; the scored bands are in the order of the rt_ columns, each once"));
    layout.score_bands.push_back(band);
  }
  const std::string wanted = header_for(layout);
  // Cuts the digest column and the comma before it off the expected header. This case has to be
  // tested before the general mismatch below, which would otherwise catch it with a less helpful
  // message.
  if (!layout.bands.empty() && layout.seats > 0 && !layout.score_bands.empty() &&
      line == wanted.substr(0, wanted.size() - digest_column.size() - 1))
    fail(cat("the plan has bands but no ", digest_column,
             " column naming the brief it was made for (treatplan has written it since plans carry their brief's "
             "digest); run treatplan --brief again to write the plan with its brief"));
  if (layout.bands.empty()) {
    if (layout.seats == 0 || line != wanted)
      fail(cat("\"", shown(line), "\" is not the header of a plan (", header_for(1),
               ", with definition_s, clarity_s and file_s for every seat s)"));
  } else if (layout.seats == 0 || layout.score_bands.empty() || line != wanted) {
    // Fills what the header lacks with the least that is valid, one seat and the first band as
    // scored band, so that the message shows a header that could be accepted. The list of bands is
    // not empty on this branch, so front() exists.
    const Layout one{std::max(layout.seats, 1), layout.bands,
                     layout.score_bands.empty() ? std::vector<int>{layout.bands.front()} : layout.score_bands};
    fail(cat("\"", shown(line), "\" is not the header of a plan with bands; for its seats and bands that is \"",
             header_for(one), "\""));
  }
  return layout;
}

const char* kind_name(PlanKind kind) {
  // The words written here are the ones kind_of accepts; a change to one needs the same change in
  // the other.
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

  [[noreturn]] void fail(const std::string& what) const { bad_record(unit_, line_, what); }

  float real(std::string_view column, std::string_view text) const {
    float value = 0.0f;
    // from_chars also accepts "inf" and "nan", which would upset the comparisons between rows
    // later; the finite test keeps them out.
    if (!parse_whole(text, value) || !std::isfinite(value))
      fail(cat(column, " \"", shown(text), "\" is not a finite number"));
    return value;
  }

  // A definition is a share of the energy in per cent.
  float definition(std::string_view column, std::string_view text) const {
    const float value = real(column, text);
    // Both ends are allowed: 0 and 100 are definitions.
    if (!(value >= min_definition && value <= max_definition))
      fail(cat(column, " \"", shown(text), "\" is outside ", min_definition, " to ", max_definition, "; a definition is a share of the energy, in per cent"));
    return value;
  }

  float clarity(std::string_view column, std::string_view text) const {
    const float value = real(column, text);
    // The limit is a double, so the value is widened, which is exact, rather than the limit
    // rounded to single precision.
    if (!(std::fabs(double(value)) <= max_clarity_db()))
      fail(cat(column, " \"", shown(text), "\" is beyond the ", clarity_range_text(), " dB that a clarity can be"));
    return value;
  }

  // Both columns empty for a seat without arrivals, else both numbers;
  // `which` is the columns' suffix, the seat or the seat and the band.
  SeatScore score(const std::string& which, std::string_view definition, std::string_view clarity) const {
    // The zeros only fill the record; scored set to false tells an absent score from a real score
    // of 0.
    if (definition.empty() && clarity.empty()) return {false, 0.0f, 0.0f};
    if (definition.empty() || clarity.empty())
      fail(cat(definition.empty() ? "definition_" : "clarity_", which, " is empty but ",
               definition.empty() ? "clarity_" : "definition_", which,
               " is not; only a seat without arrivals has empty scores, both of them"));
    // The parameters hide the methods of the same names, hence this->.
    return {true, this->definition(cat("definition_", which), definition), this->clarity(cat("clarity_", which), clarity)};
  }

  // A seat's scores in a band are there exactly when its means are.
  SeatScore band_score(int seat, int band, const SeatScore& means, std::string_view definition,
                       std::string_view clarity) const {
    // The suffix joins seat and band, so seat 2 at 500 Hz is reported as definition_2_500. The
    // means come from the same row and must have been read before.
    const SeatScore score = this->score(cat(seat, "_", band), definition, clarity);
    if (score.scored != means.scored)
      fail(cat("definition_", seat, "_", band, " and clarity_", seat, "_", band, score.scored ? " hold" : " are empty",
               " but definition_", seat, " and clarity_", seat, score.scored ? " are empty" : " hold",
               "; only a seat without arrivals has empty scores, all of them"));
    return score;
  }

  // The codes of a plan without bands: label:code, code 1 to 6.
  std::vector<std::pair<std::int32_t, std::int32_t>> codes(std::string_view text) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> codes;
    for (std::string_view pair : entries(text)) {
      // "63:2 62:3" gives the pairs (63, 2) and (62, 3), in the order of the text.
      const auto [label, code] = label_and_code(pair);
      if (code < treatment::early_reflector || code > treatment::digit1)
        fail(cat("codes entry \"", shown(pair), "\" has code ", code, ", not one of ", treatment::early_reflector, " to ",
                 treatment::digit1));
      codes.push_back({label, code});
    }
    return codes;
  }

  // The codes of a plan with bands: label:material for a free surface,
  // label:code with a code from 1 to 4 for a fixed or kept-out one.
  void band_codes(std::string_view text, PlanRow& row) const {
    for (std::string_view pair : entries(text)) {
      const auto colon = pair.find(':');
      const std::string_view material = colon == std::string_view::npos ? "" : pair.substr(colon + 1);
      // The name is tested before the number, since "5" and "6" are default material names here
      // and not codes. Other names begin with a letter, so 1 to 4 cannot be taken for one.
      // "700:wood_1.6cm" stores code none and the name, "63:2" stores code 2 and an empty name,
      // and "63:7" fails below.
      if (is_material_name(material) || is_default_material_name(material)) {
        row.codes.push_back({label_of(pair), treatment::none});
        row.materials.emplace_back(material);
        continue;
      }
      const auto [label, code] = label_and_code(pair);
      if (code < treatment::early_reflector || code > treatment::fixed_pair)
        fail(cat("codes entry \"", shown(pair), "\" has code ", code, ", not one of ", treatment::early_reflector, " to ",
                 treatment::fixed_pair, " nor a material's name"));
      row.codes.push_back({label, code});
      // The empty name keeps materials as long as codes, so that one index serves both.
      row.materials.emplace_back();
    }
  }

  // The brief's digest: the first row's, and every other row's the same.
  void brief_digest(std::string_view text, Plan& plan) const {
    if (!digest::is_sha256_hex(text))
      fail(cat(digest_column, " \"", shown(text), "\" is not a SHA-256 digest (64 lower-case hexadecimal digits)"));
    // No accepted row yet means that this is the first one, so the call must come before the row
    // is added to the plan.
    if (plan.rows.empty())
      plan.brief_sha256 = text;
    else if (text != plan.brief_sha256)
      fail(cat(digest_column, " ", text, " is not ", plan.brief_sha256, " of line ", plan.rows.front().line,
               "; one plan is made for one brief"));
  }

 private:
  std::vector<std::string_view> entries(std::string_view text) const {
    if (text.empty()) fail("codes is empty");
    // Entries are counted by their blanks before the text is split. Two blanks in a row count as
    // an empty entry between them, which then fails for want of a colon.
    const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
    if (count > static_cast<std::size_t>(max_surfaces))
      fail(cat("codes holds ", count, " entries; a hall has at most ", max_surfaces, " surfaces"));
    return split(text, ' ');
  }

  std::pair<std::int32_t, std::int32_t> label_and_code(std::string_view pair) const {
    const auto colon = pair.find(':');
    std::int32_t label = 0, code = 0;
    // The colon is tested first because npos + 1 wraps to 0: without that test an entry lacking a
    // colon would be read as a code from its start.
    if (colon == std::string_view::npos || !parse_whole(pair.substr(0, colon), label) ||
        !parse_whole(pair.substr(colon + 1), code))
      fail(cat("codes entry \"", shown(pair), "\" is not label:code"));
    return {label, code};
  }

  std::int32_t label_of(std::string_view pair) const {
    std::int32_t label = 0;
    // Reached only after a material name was found behind a colon, so the colon is there and only
    // the label can be wrong.
    if (!parse_whole(pair.substr(0, pair.find(':')), label))
      fail(cat("codes entry \"", shown(pair), "\" is not label:material"));
    return label;
  }

  std::int32_t unit_;
  std::int64_t line_;
};

// Every surface once in a row's codes, in the order of the first row's.
void check_codes(const LineReader& reader, const PlanRow& row, const Plan& plan) {
  // Compares every pair of entries; with at most 50 of them that is 1225 comparisons.
  for (std::size_t i = 0; i < row.codes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (row.codes[j].first == row.codes[i].first)
        reader.fail(cat("codes names surface ", row.codes[i].first, " twice (entries ", j + 1, " and ", i + 1,
                        "); every surface has one code"));
  // The plan holds only earlier rows at this point; the first row has nothing to match and sets
  // the order for the others.
  if (plan.rows.empty()) return;
  const PlanRow& first = plan.rows.front();
  bool same = first.codes.size() == row.codes.size();
  // The sizes are compared first, which keeps the index within the first row's codes.
  for (std::size_t i = 0; same && i < row.codes.size(); ++i) same = first.codes[i].first == row.codes[i].first;
  if (!same)
    reader.fail(cat("codes names ", row.codes.size(), " surfaces, not the ", first.codes.size(),
                    " of line ", first.line, " in their order; every row names the surfaces of one hall"));
}

// treatplan writes the definition winner, the clarity winner, then the
// front: a winner after a row of a later kind is not where it belongs.
void check_kind_order(const LineReader& reader, const PlanRow& row, const Plan& plan) {
  if (plan.rows.empty()) return;
  const PlanRow& last = plan.rows.back();
  // Relies on the numeric values of PlanKind rising in the order definition, clarity, front. Equal
  // kinds pass, as the front has many rows; a repeated winner is refused in read_plan_file before
  // this is called.
  if (static_cast<int>(row.kind) < static_cast<int>(last.kind))
    reader.fail(cat("a ", kind_name(row.kind), " row after the ", kind_name(last.kind), " row of line ", last.line,
                    "; a plan holds the definition winner, the clarity winner, then the front"));
}

// The front runs in descending worst definition and, none beating another,
// in descending worst clarity: of two entries the one with at least as
// high a definition and at least as low a clarity beats the other.
void check_front(std::int32_t unit, const std::vector<const PlanRow*>& front) {
  // Neighbours are enough: a pair passes only when definition and clarity both fall strictly, and
  // that carries over to entries further apart.
  for (std::size_t i = 1; i < front.size(); ++i) {
    const PlanRow& above = *front[i - 1];
    const PlanRow& here = *front[i];
    if (here.worst_definition > above.worst_definition)
      bad_record(unit, here.line,
                 cat("the front entry's worst definition ", hall::shortest_real(here.worst_definition), " is above the ",
                     hall::shortest_real(above.worst_definition), " of line ", above.line,
                     "; the front runs in descending worst definition"));
    // Below a higher definition, only a lower clarity keeps an entry unbeaten.
    const bool same_definition = here.worst_definition == above.worst_definition;
    // After (60, 3), the entry (55, 3) is beaten by the one above, as its clarity is no lower.
    // After (60, 3), the entry (60, 2) beats the one above. For two equal entries the later one is
    // named as the winner.
    if (same_definition || here.worst_clarity >= above.worst_clarity) {
      const bool here_beats = same_definition && here.worst_clarity <= above.worst_clarity;
      const PlanRow& winner = here_beats ? here : above;
      const PlanRow& loser = here_beats ? above : here;
      bad_record(unit, here.line,
                 cat("the front entry of line ", winner.line, " (worst definition ",
                     hall::shortest_real(winner.worst_definition), ", worst clarity ",
                     hall::shortest_real(winner.worst_clarity), ") beats the one of line ", loser.line, " (",
                     hall::shortest_real(loser.worst_definition), ", ", hall::shortest_real(loser.worst_clarity),
                     "); no front entry beats another"));
    }
  }
}

// The winners and the front are of one search: each winner's value is the
// best of the front's, and a winner is there exactly when the front's best
// beats its starting value. A plan cut after some of its rows fails here.
void check_winners(std::int32_t unit, const Plan& plan, std::int64_t last_line) {
  const PlanRow* definition = plan.definition_winner();
  const PlanRow* clarity = plan.clarity_winner();
  const std::vector<const PlanRow*> front = plan.front();
  const std::string whole = "; the plan is not whole (cut short, or rows taken out)";
  // The start value itself is not enough: a definition winner of exactly 0 is refused, and so is a
  // clarity winner of exactly 50 below, where lower is better.
  if (definition != nullptr && !(definition->worst_definition > starting_definition))
    bad_record(unit, definition->line,
               cat("the definition winner's worst definition ", hall::shortest_real(definition->worst_definition),
                   " does not beat the starting ", hall::shortest_real(starting_definition),
                   "; a plan has a definition winner only when one beat it"));
  if (clarity != nullptr && !(clarity->worst_clarity < starting_clarity))
    bad_record(unit, clarity->line,
               cat("the clarity winner's worst clarity ", hall::shortest_real(clarity->worst_clarity),
                   " does not beat the starting ", hall::shortest_real(starting_clarity),
                   "; a plan has a clarity winner only when one beat it"));
  // Without a front, a plan is accepted only if it has no winner either. The report names the last
  // line, since there is no front row to point at.
  if (front.empty()) {
    if (definition != nullptr || clarity != nullptr)
      bad_record(unit, last_line, cat("the plan has a winner but no front entry, which every plan with a winner has", whole));
    return;
  }
  // The first entry has the highest definition and the last the lowest clarity only because
  // check_front has already established the order, so that check must run first.
  const PlanRow& top = *front.front();
  const PlanRow& bottom = *front.back();
  if (definition == nullptr && top.worst_definition > starting_definition)
    bad_record(unit, top.line,
               cat("the front's highest worst definition ", hall::shortest_real(top.worst_definition),
                   " is above ", hall::shortest_real(starting_definition), " but the plan has no definition winner", whole));
  // Compared without a tolerance: winner and front must parse to the same single-precision value.
  // The clarity test below does the same at the other end of the front.
  if (definition != nullptr && definition->worst_definition != top.worst_definition)
    bad_record(unit, top.line,
               cat("the front's highest worst definition is ", hall::shortest_real(top.worst_definition),
                   ", the definition winner's of line ", definition->line, " ",
                   hall::shortest_real(definition->worst_definition), whole));
  if (clarity == nullptr && bottom.worst_clarity < starting_clarity)
    bad_record(unit, bottom.line,
               cat("the front's lowest worst clarity ", hall::shortest_real(bottom.worst_clarity), " is below ",
                   hall::shortest_real(starting_clarity), " but the plan has no clarity winner", whole));
  if (clarity != nullptr && clarity->worst_clarity != bottom.worst_clarity)
    bad_record(unit, bottom.line,
               cat("the front's lowest worst clarity is ", hall::shortest_real(bottom.worst_clarity),
                   ", the clarity winner's of line ", clarity->line, " ", hall::shortest_real(clarity->worst_clarity),
                   whole));
}

// Takes the three words exactly, in lower case and without blanks. No return follows the last line
// because fail does not come back.
PlanKind kind_of(const LineReader& reader, std::string_view text) {
  if (text == "definition") return PlanKind::definition;
  if (text == "clarity") return PlanKind::clarity;
  if (text == "front") return PlanKind::front;
  reader.fail(cat("kind \"", shown(text), "\" is none of definition, clarity, front"));
}

}  // namespace

// Null when there is no such row. The pointer leads into rows, so adding a row or moving the
// plan's rows elsewhere can leave it dangling; the same holds for the clarity winner and the
// front.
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
  // Keeps the order of the rows, which check_front depends on.
  std::vector<const PlanRow*> entries;
  for (const PlanRow& r : rows)
    if (r.kind == PlanKind::front) entries.push_back(&r);
  return entries;
}

rio::PathKind seat_file_kind(std::string_view file) {
  // Setting bit 0x20 turns 'C' (0x43) into 'c' (0x63), so both cases of a drive letter match.
  const char drive = static_cast<char>(file.empty() ? 0 : file[0] | 0x20);  // lower case
  // Needs the letter, the colon and the backslash: "C:\a.txt" is a system path, while "C:a.txt"
  // and "/home/a.txt" are typed ones. The length test comes first and guards the indexing.
  const bool on_a_drive = file.size() >= 3 && drive >= 'a' && drive <= 'z' && file[1] == ':' && file[2] == '\\';
  return on_a_drive ? rio::PathKind::system : rio::PathKind::typed;
}

// Quotes do not help with a line end: the file is split into records before any field is looked
// at, so a name holding one would break its row in two.
bool can_name_in_plan(std::string_view file) { return file.find_first_of("\r\n") == std::string_view::npos; }

namespace {

// Gives the writer the same layout the reader takes from the header line, so both share header_for
// and the offsets.
Layout layout_of(const Plan& plan) { return Layout{plan.seat_count, plan.bands, plan.score_bands}; }

std::string score_cells(const SeatScore& score) {
  // Each score brings its own leading comma; a seat without arrivals gives ",,", which
  // LineReader::score reads back as not scored.
  return cat(",", score.scored ? hall::shortest_real(score.definition) : std::string(), ",",
             score.scored ? hall::shortest_real(score.clarity) : std::string());
}

std::string codes_text(const Plan& plan, const PlanRow& row) {
  std::string out;
  for (std::size_t i = 0; i < row.codes.size(); ++i) {
    // A surface without a name, or beyond the end of materials, is written with its numeric code.
    const bool named = plan.has_bands() && i < row.materials.size() && !row.materials[i].empty();
    out.append(i > 0 ? " " : "").append(cat(row.codes[i].first, ":"));
    out.append(named ? row.materials[i] : cat(row.codes[i].second));
  }
  return out;
}

}  // namespace

std::string plan_text(const Plan& plan) {
  const Layout layout = layout_of(plan);
  std::string out = header_for(layout) + '\n';
  std::string files;
  // The file names are the same in every row, as the reader demands, so their cells are built
  // once.
  for (const std::string& file : plan.seat_files) files.append(",").append(csv_field(file));
  // A plan without rows has no digest cell to fill and may leave the digest unset.
  if (plan.has_bands() && !plan.rows.empty() && !digest::is_sha256_hex(plan.brief_sha256))
    throw std::invalid_argument(cat("a plan with bands whose brief_sha256 \"", plan.brief_sha256,
                                    "\" is not 64 lower-case hexadecimal digits"));
  for (const PlanRow& row : plan.rows) {
    // Checked before the row's first cell is written, since a different number of values would
    // shift the cells behind them away from their header columns.
    if (row.rt.size() != layout.bands.size() || row.band_seats.size() != layout.seat_count() * layout.score_bands.size())
      throw std::invalid_argument(cat("a plan row with ", row.rt.size(), " rt values and ", row.band_seats.size(),
                                      " band scores, for ", layout.bands.size(), " bands and ", layout.seats, " seats in ",
                                      layout.score_bands.size(), " scored bands"));
    out.append(kind_name(row.kind));
    out.append(",").append(hall::shortest_real(row.worst_definition));
    out.append(",").append(hall::shortest_real(row.worst_clarity));
    out.append(",").append(codes_text(plan, row));
    for (const SeatScore& score : row.seats) out.append(score_cells(score));
    for (const float rt : row.rt) out.append(",").append(hall::shortest_real(rt));
    // All scored bands of seat 1 come first, then those of seat 2, which is the order the reader's
    // index counts in.
    for (const SeatScore& score : row.band_seats) out.append(score_cells(score));
    out.append(files);
    if (plan.has_bands()) out.append(",").append(plan.brief_sha256);
    out.append("\n");
  }
  return out;
}

Plan read_plan_file(std::int32_t unit, std::string_view path) {
  // The unit is connected first because every fault below is reported as a READ on it.
  rio::open_unit(unit, path);
  const std::vector<std::string> lines = whole_records_of(unit, path, "treatplan");
  if (lines.empty()) bad_record(unit, 1, "the file is empty where the header line belongs");

  const Layout layout = layout_of(unit, lines[0]);
  const int seats = layout.seats;
  const std::size_t columns = layout.columns();
  Plan plan;
  plan.seat_count = seats;
  plan.bands = layout.bands;
  plan.score_bands = layout.score_bands;
  std::vector<std::string> fields;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const LineReader reader(unit, static_cast<std::int64_t>(i) + 1);
    // Empties fields before filling it again, so nothing carries over from the line before.
    if (!csv_fields(lines[i], fields))
      reader.fail(cat("\"", shown(lines[i]), "\" has a double quote that does not close its field"));
    // Every index into fields below relies on this count. An empty line has one field and fails
    // here, as the smallest layout has 7 columns.
    if (fields.size() != columns)
      reader.fail(cat("\"", shown(lines[i]), "\" has ", fields.size(), " columns where the header has ", columns));
    PlanRow row;
    row.line = static_cast<std::int64_t>(i) + 1;
    row.kind = kind_of(reader, fields[0]);
    // Comes before the order check, so that a definition row after a clarity row is reported as a
    // second winner if there was a first.
    if (row.kind != PlanKind::front)
      for (const PlanRow& earlier : plan.rows)
        if (earlier.kind == row.kind)
          reader.fail(cat("a second ", fields[0], " winner; line ", earlier.line, " holds the first"));
    check_kind_order(reader, row, plan);
    row.worst_definition = reader.definition("worst_definition", fields[1]);
    row.worst_clarity = reader.clarity("worst_clarity", fields[2]);
    if (plan.has_bands())
      reader.band_codes(fields[3], row);
    else
      row.codes = reader.codes(fields[3]);
    check_codes(reader, row, plan);
    for (int s = 0; s < seats; ++s) {
      const std::size_t at = layout.means_at() + 2 * static_cast<std::size_t>(s);
      // These means must be in place before the band scores are read, which are compared with
      // them.
      row.seats.push_back(reader.score(cat(s + 1), fields[at], fields[at + 1]));
    }
    for (std::size_t b = 0; b < layout.bands.size(); ++b)
      row.rt.push_back(reader.real(cat("rt_", layout.bands[b]), fields[layout.rt_at() + b]));
    for (int s = 0; s < seats; ++s)
      for (std::size_t j = 0; j < layout.score_bands.size(); ++j) {
        // Two cells for each scored band, seat by seat. With 2 scored bands, the second band (j =
        // 1) of the second seat (s = 1) lies 2 * (1 * 2 + 1) = 6 cells into the block.
        const std::size_t at = layout.band_seats_at() + 2 * (static_cast<std::size_t>(s) * layout.score_bands.size() + j);
        row.band_seats.push_back(
            reader.band_score(s + 1, layout.score_bands[j], row.seats[static_cast<std::size_t>(s)], fields[at], fields[at + 1]));
      }
    const auto files = fields.begin() + static_cast<std::ptrdiff_t>(layout.files_at());
    if (plan.has_bands()) reader.brief_digest(fields[layout.digest_at()], plan);
    // The first row sets the seats' files and may leave none empty; later rows must repeat them
    // exactly. A plan of a header alone never gets here and keeps seat_files empty.
    if (plan.rows.empty()) {
      plan.seat_files.assign(files, files + seats);
      for (int s = 0; s < seats; ++s)
        if (plan.seat_files[s].empty()) reader.fail(cat("file_", s + 1, " is empty"));
    } else {
      for (int s = 0; s < seats; ++s)
        if (files[s] != plan.seat_files[s])
          reader.fail(cat("file_", s + 1, " \"", shown(files[s]), "\" is not \"", shown(plan.seat_files[s]),
                          "\" of line ", plan.rows.front().line));
    }
    // Added last, because the checks above take plan.rows to be the earlier rows only; added
    // sooner, a winner would be found to repeat itself.
    plan.rows.push_back(std::move(row));
  }
  // These two need the complete set of rows, so they wait until the loop is done.
  check_front(unit, plan.front());
  check_winners(unit, plan, static_cast<std::int64_t>(lines.size()));
  return plan;
}

}  // namespace hallfiles
