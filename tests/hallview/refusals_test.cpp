// hallview beside files that are not whole or do not belong together: a
// plan cut at the end of a row or inside one, rows out of their order, a
// front out of order or with an entry that beats another, winners the front
// does not bear out, values the criteria cannot give, more seats than
// treatplan takes, codes that do not name every surface once; an arrival
// list cut inside a record or of another count than its result file; a
// brief that is not the plan's. Each ends with the report naming the file
// and the step (a READ), draws nothing and leaves every input as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "digest/sha256.h"
#include "shoebox.h"

namespace {

using namespace companions_test;

const std::string program = HALLVIEW_PROGRAM;
const char* const pictures[] = {"hall.svg", "echogram.svg", "plan.svg", "front.svg", "bands.svg"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// `text` with the first `from` of line `n` (from 1) replaced by `to`.
std::string in_line(const std::string& text, std::size_t n, const std::string& from, const std::string& to) {
  std::vector<std::string> lines = lines_of(text);
  std::string& line = lines.at(n - 1);
  const auto at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in line " << n;
  if (at != std::string::npos) line.replace(at, from.size(), to);
  return joined(lines);
}

// `text` with `from` replaced by `to` on every line.
std::string everywhere(const std::string& text, const std::string& from, const std::string& to) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& line : lines)
    if (const auto at = line.find(from); at != std::string::npos) line.replace(at, from.size(), to);
  return joined(lines);
}

// The first `n` lines of `text`, each whole.
std::string first_lines(const std::string& text, std::size_t n) {
  const std::vector<std::string> lines = lines_of(text);
  return joined({lines.begin(), lines.begin() + std::ptrdiff_t(n)});
}

// The lines of `text` in the order `order` gives them (from 1).
std::string reordered(const std::string& text, const std::vector<std::size_t>& order) {
  const std::vector<std::string> lines = lines_of(text);
  std::vector<std::string> out;
  for (const std::size_t n : order) out.push_back(lines.at(n - 1));
  return joined(out);
}

// The header of a plan without bands for `seats` seats.
std::string header_for_seats(int seats) {
  std::string header = "kind,worst_definition,worst_clarity,codes";
  for (int s = 1; s <= seats; ++s) header += ",definition_" + std::to_string(s) + ",clarity_" + std::to_string(s);
  for (int s = 1; s <= seats; ++s) header += ",file_" + std::to_string(s);
  return header + "\n";
}

// Every line of `text` without its last column.
std::string without_last_column(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& line : lines) line.erase(line.rfind(','));
  return joined(lines);
}

// An arrival list whose second record holds its time alone: " <time>" CR.
std::string time_alone_in_line_2(const std::string& list) {
  std::vector<std::string> lines = lines_of(list);
  lines.at(1) = lines.at(1).substr(0, 16) + "\r";
  return joined(lines);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Case {
  std::string name;
  std::map<std::string, std::string> files;  // over the traced shoebox
  std::string statement;                     // the step and the file, as the report names them
  std::string where;                         // the record, where the report names one
  std::string message;
};

TEST(HallviewRefusals, EveryBadPlanCutListAndOtherBriefEndsWithTheReport) {
  const std::string plan = shoebox_plan;  // header, definition, clarity, three front entries
  const std::string& band_plan = shoebox_band_plan;
  std::string list;  // treatsel's list for seat 1 of the shoebox: 731 arrivals
  {
    ScratchFolder folder;
    trace_shoebox(folder);
    list = arrival_list_for(folder.path());
  }
  const std::string read_plan = "READ(c:\\plan.csv)", read_list = "READ(c:\\ampmod)";
  const std::string not_whole = "; the plan is not whole (cut short, or rows taken out)";
  const std::string every_surface = "63:2 62:3 611:4 612:4 1:5 2:1";

  std::vector<Case> cases = {
      // Cut inside a row, or in the middle of its line end.
      {"cut inside the last row", {{"plan.csv", plan.substr(0, plan.size() - 10)}}, read_plan, "record 6:",
       "the file ends inside this record, before its line end: treatplan stopped while writing it; run treatplan again"},
      {"cut before the last line end", {{"plan.csv", plan.substr(0, plan.size() - 1)}}, read_plan, "record 6:",
       "the file ends inside this record"},
      // The rows' kinds and counts.
      {"clarity before definition", {{"plan.csv", reordered(plan, {1, 3, 2, 4, 5, 6})}}, read_plan, "record 3:",
       "a definition row after the clarity row of line 2; a plan holds the definition winner, the clarity winner, "
       "then the front"},
      {"front before a winner", {{"plan.csv", reordered(plan, {1, 2, 4, 3, 5, 6})}}, read_plan, "record 4:",
       "a clarity row after the front row of line 3"},
      {"a second clarity winner", {{"plan.csv", reordered(plan, {1, 2, 3, 3, 4, 5, 6})}}, read_plan, "record 4:",
       "a second clarity winner; line 3 holds the first"},
      {"a front without its definition winner", {{"plan.csv", reordered(plan, {1, 3, 4, 5, 6})}}, read_plan,
       "record 3:", "the front's highest worst definition 61.5 is above 0 but the plan has no definition winner" + not_whole},
      {"a front without its clarity winner", {{"plan.csv", reordered(plan, {1, 2, 4, 5, 6})}}, read_plan, "record 5:",
       "the front's lowest worst clarity -0.5 is below 50 but the plan has no clarity winner" + not_whole},
      {"a definition winner the front does not reach", {{"plan.csv", in_line(plan, 2, ",61.5,", ",62,")}}, read_plan,
       "record 4:", "the front's highest worst definition is 61.5, the definition winner's of line 2 62" + not_whole},
      {"a clarity winner that does not beat 50",
       {{"plan.csv", in_line(plan, 3, ",-0.5,63:2", ",50,63:2")}}, read_plan, "record 3:",
       "the clarity winner's worst clarity 50 does not beat the starting 50; a plan has a clarity winner only when "
       "one beat it"},
      // The front.
      {"a front out of order", {{"plan.csv", reordered(plan, {1, 2, 3, 5, 4, 6})}}, read_plan, "record 5:",
       "the front entry's worst definition 61.5 is above the 58.75 of line 4; the front runs in descending worst "
       "definition"},
      {"a front entry beaten by the one above", {{"plan.csv", in_line(plan, 5, ",0.875,", ",3,")}}, read_plan,
       "record 5:",
       "the front entry of line 4 (worst definition 61.5, worst clarity 2.25) beats the one of line 5 (58.75, 3); no "
       "front entry beats another"},
      {"two front entries of one definition", {{"plan.csv", in_line(plan, 5, ",58.75,", ",61.5,")}}, read_plan,
       "record 5:", "the front entry of line 5 (worst definition 61.5, worst clarity 0.875) beats the one of line 4"},
      // Values out of range.
      {"a definition of 150", {{"plan.csv", in_line(plan, 4, "2:1,61.5,", "2:1,150,")}}, read_plan, "record 4:",
       "definition_1 \"150\" is outside 0 to 100; a definition is a share of the energy, in per cent"},
      {"a definition of -5", {{"plan.csv", in_line(plan, 6, "front,55.125,", "front,-5,")}}, read_plan, "record 6:",
       "worst_definition \"-5\" is outside 0 to 100"},
      {"a clarity of 1e30", {{"plan.csv", in_line(plan, 5, ",0.25,", ",1e30,")}}, read_plan, "record 5:",
       "clarity_2 \"1e30\" is beyond the -833.85 to 833.85 dB that a clarity can be"},
      {"a clarity of -1e30", {{"plan.csv", in_line(plan, 3, ",-0.5,", ",-1e30,")}}, read_plan, "record 3:",
       "worst_clarity \"-1e30\" is beyond the -833.85 to 833.85 dB"},
      {"65 seats", {{"plan.csv", header_for_seats(65)}}, read_plan, "record 1:",
       "the header has the columns of 65 seats; treatplan takes at most 64"},
      {"5000 seats", {{"plan.csv", header_for_seats(5000)}}, read_plan, "record 1:",
       "the header has the columns of 5000 seats; treatplan takes at most 64"},
      // Codes that do not name every surface of the seats' files once.
      {"a surface twice", {{"plan.csv", everywhere(plan, every_surface, "63:2 62:3 611:4 612:4 1:5 1:6")}}, read_plan,
       "record 2:", "codes names surface 1 twice (entries 5 and 6); every surface has one code"},
      {"a surface left out", {{"plan.csv", everywhere(plan, " 2:1,", ",")}}, read_plan, "record 2:",
       "codes names no treatment for surface 2 of sonwi/sonw11.txt; a plan names every surface of its hall"},
      {"the surfaces in another order", {{"plan.csv", in_line(plan, 4, "63:2 62:3", "62:3 63:2")}}, read_plan,
       "record 4:", "codes names 6 surfaces, not the 6 of line 2 in their order"},
      {"a codes field repeated 200,000 times",
       {{"plan.csv", in_line(plan, 2, every_surface, repeated(every_surface + " ", 199999) + every_surface)}},
       read_plan, "record 2:", "codes holds 1200000 entries; a hall has at most 50 surfaces"},
      // A plan with bands: cut, of an earlier treatplan, beside another brief.
      {"a band plan cut after its winners", {{"plan.csv", first_lines(band_plan, 3)}, {"brief.toml", shoebox_brief}},
       read_plan, "record 3:", "the plan has a winner but no front entry, which every plan with a winner has" + not_whole},
      {"a band plan without the brief's digest",
       {{"plan.csv", without_last_column(band_plan)}, {"brief.toml", shoebox_brief}},
       read_plan, "record 1:",
       "the plan has bands but no brief_sha256 column naming the brief it was made for (treatplan has written it since "
       "plans carry their brief's digest); run treatplan --brief again to write the plan with its brief"},
      {"a brief of another window",
       {{"plan.csv", band_plan}, {"brief.toml", in_line(shoebox_brief, 7, "0.1", "0.15")}}, "READ(c:\\brief.toml)", "",
       "the SHA-256 of c:\\brief.toml is " + digest::sha256_hex(in_line(shoebox_brief, 7, "0.1", "0.15")) +
           ", but c:\\plan.csv was made for the brief of " + digest::sha256_hex(shoebox_brief) +
           " (its brief_sha256); c:\\brief.toml is not the brief that c:\\plan.csv was designed from"},
      // The arrival list.
      {"a list cut inside its last record", {{"ampmod", list.substr(0, list.size() - 5)}}, read_list, "record 731:",
       "the file ends inside this record, before its line end: treatsel stopped while writing it; run treatsel again"},
      {"a list of 120 arrivals for a seat of 731", {{"ampmod", first_lines(list, 120)}},
       read_list, "",
       "c:\\ampmod holds 120 arrivals, c:\\sonwi\\sonw11.txt 731; treatsel writes one record per arrival of that "
       "file, so the list is cut short or of another run: run treatsel again"},
      {"a list of one arrival more", {{"ampmod", list + list.substr(list.rfind('\n', list.size() - 2) + 1)}}, read_list,
       "", "c:\\ampmod holds 732 arrivals, c:\\sonwi\\sonw11.txt 731"},
      {"a record of one value", {{"ampmod", time_alone_in_line_2(list)}}, read_list,
       "record 2:", "the record holds one value; every record of the list is an arrival's time and energy"},
  };
  // Cut at the end of any row after the first winner.
  const std::string rows_cut[] = {
      "the plan has a winner but no front entry, which every plan with a winner has",
      "the plan has a winner but no front entry, which every plan with a winner has",
      "the front's lowest worst clarity is 2.25, the clarity winner's of line 3 -0.5",
      "the front's lowest worst clarity is 0.875, the clarity winner's of line 3 -0.5",
  };
  for (std::size_t lines = 2; lines <= 5; ++lines)
    cases.push_back({"cut after line " + std::to_string(lines), {{"plan.csv", first_lines(plan, lines)}}, read_plan,
                     "record " + std::to_string(lines) + ":", rows_cut[lines - 2] + not_whole});

  for (const Case& c : cases) {
    ScratchFolder folder;
    trace_shoebox(folder);
    for (const auto& [name, text] : c.files) spit(folder / name, text);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_TRUE(is_fatal_report(o.err, "READ")) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.statement), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("- " + c.where), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    EXPECT_EQ(o.out, "") << c.name;
    for (const char* picture : pictures) EXPECT_FALSE(fs::exists(folder / picture)) << c.name << ": " << picture;
    for (const auto& [name, text] : c.files) EXPECT_EQ(slurp(folder / name), text) << c.name << ": " << name;
  }
}

// What the readers take stays drawn: the list treatsel writes for the seat,
// and every plan cut at its header or whole.
TEST(HallviewRefusals, TakesWhatIsWhole) {
  ScratchFolder folder;
  trace_shoebox(folder);
  spit(folder / "ampmod", arrival_list_for(folder.path()));
  for (const std::string& plan : {first_lines(shoebox_plan, 1), shoebox_plan}) {
    spit(folder / "plan.csv", plan);
    const Outcome o = run_in(folder.path(), program);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("wrote c:\\echogram.svg: 731 arrivals"), std::string::npos) << o.out;
  }
}

}  // namespace
