// The design brief's reader: good briefs in their forms, every refusal with
// its message, the text screen's refusals and the file behind a typed path.
#include "brief/brief.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hallfiles/materials.h"
#include "program_runs/temp_folder.h"

namespace {

using brief::Brief;
using brief::BriefError;
using brief::parse_brief;

// Handed to parse_brief beside the text as the name its refusals begin with. The text itself comes
// from a string, so these tests need no file at this path; read_brief has a test of its own at the
// end.
constexpr const char* file_name = "hall/brief.toml";

// Lines 1 to 11; the bad briefs below are this one with one line changed.
const std::string good_brief =
    "bands = [125, 250, 500, 1000, 2000, 4000]\n"
    "score_bands = [500, 1000]\n"
    "[target]\n"
    "time = 0.9\n"
    "tolerance = 0.1\n"
    "[[material]]\n"
    "name = \"wool50\"\n"
    "alpha = [0.15, 0.45, 0.8, 0.9, 0.9, 0.85]\n"
    "[[material]]\n"
    "name = \"panel\"\n"
    "alpha = [0.3, 0.2, 0.1, 0.1, 0.05, 0.05]\n";

// good_brief with line `line` (from 1) replaced by `text` (which may hold
// several lines, or none).
std::string with_line(int line, const std::string& text) {
  // Copies good_brief line by line and swaps in `text` at the wanted number. A `line` outside 1 to
  // 11 matches nothing and gives good_brief back unchanged, so a case with a wrong number would
  // test the good brief.
  std::string out;
  std::size_t start = 0;
  // Ends when `start` reaches the size, which needs good_brief to end in a newline: on a last line
  // without one, find gives npos, npos + 1 wraps to 0, and the loop would start over for ever.
  for (int n = 1; start < good_brief.size(); ++n) {
    const std::size_t end = good_brief.find('\n', start) + 1;
    // An empty `text` takes the newline away with the line, so the later lines move up by one; any
    // other text gets one newline added. A `text` ending in CR therefore becomes a CR LF line,
    // which one of the good forms relies on.
    out += n == line ? (text.empty() ? text : text + "\n") : good_brief.substr(start, end - start);
    start = end;
  }
  return out;
}

// `text` with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // `from` must occur in `text`: otherwise find gives npos and std::string::replace throws
  // std::out_of_range, so a mistyped fragment fails the test instead of leaving the brief silently
  // unchanged.
  return text.replace(text.find(from), from.size(), to);
}

// The message parse_brief refuses `text` with. Only BriefError is caught; any other exception
// passes through and fails the calling test.
std::string refusal(const std::string& text) {
  try {
    parse_brief(text, file_name);
  } catch (const BriefError& error) {
    return error.what();
  }
  // Stands in for a message when the brief was read, so that a comparison with an expected refusal
  // fails with a readable reason.
  return "(read without a refusal)";
}

// The same for read_brief, which takes a path instead of a text, so that failures to open the file
// can be compared as well.
std::string refusal_of_file(const std::string& path) {
  try {
    brief::read_brief(path);
  } catch (const BriefError& error) {
    return error.what();
  }
  return "(read without a refusal)";
}

TEST(BandCoefficient, IsTheTableWithItsTwoDecimalSlipsMended) {
  EXPECT_EQ(hallfiles::band_coefficient(3, 6), 0.44);
  EXPECT_EQ(hallfiles::band_coefficient(5, 5), 0.73);
  EXPECT_EQ(hallfiles::material_coefficients[2][5], 44.0);  // the stored cells stay as treatsel has them
  EXPECT_EQ(hallfiles::material_coefficients[4][4], 73.0);
  for (int record = 1; record <= hallfiles::material_records; ++record)
    for (int position = 1; position <= hallfiles::material_positions; ++position) {
      const double a = hallfiles::band_coefficient(record, position);
      // Both stored slips would fail this range, as would another cell with its decimal point
      // lost. Written as two comparisons that must hold, it also refuses a NaN.
      EXPECT_TRUE(a >= 0.0 && a < 1.0) << record << ' ' << position;
      // Leaves out just the two mended cells; everywhere else the function must return the stored
      // number exactly, so a change to a third cell would show here.
      if (!(record == 3 && position == 6) && !(record == 5 && position == 5)) {
        EXPECT_EQ(a, hallfiles::material_coefficients[record - 1][position - 1]);
      }
    }
  // At search_position the two ways of reading the table must agree, here for record 4, so that a
  // coefficient read by band is the one search_coefficient gives.
  EXPECT_EQ(hallfiles::band_coefficient(4, hallfiles::search_position), hallfiles::search_coefficient(4));
}

TEST(TablePosition, NumbersTheOctaveBandsFromOne) {
  // The position is the index in octave_bands plus 1, which leaves 0 free to mean "not an octave
  // band".
  for (std::size_t i = 0; i < brief::octave_bands.size(); ++i)
    EXPECT_EQ(brief::table_position(brief::octave_bands[i]), static_cast<int>(i) + 1);
  // Near misses on purpose: 62 and 501 lie 1 Hz beside a band, -500 differs from one only in sign,
  // and 16000 is the octave above the highest band.
  for (const int other : {0, -500, 62, 300, 501, 16000}) EXPECT_EQ(brief::table_position(other), 0);
}

// Covers how a value spreads as well as how it is read: the single time and the single tolerance
// must come back as six equal entries, one for each of `bands`.
TEST(GoodBrief, ReadsEveryKey) {
  const Brief b = parse_brief(good_brief, file_name);
  EXPECT_EQ(b.bands, (std::vector<int>{125, 250, 500, 1000, 2000, 4000}));
  EXPECT_EQ(b.score_bands, (std::vector<int>{500, 1000}));
  EXPECT_EQ(b.time, std::vector<float>(6, 0.9f));
  EXPECT_EQ(b.tolerance, std::vector<float>(6, 0.1f));
  // ASSERT, not EXPECT: the checks below index materials[0] and materials[1], which would be out
  // of range if fewer had been read.
  ASSERT_EQ(b.materials.size(), 2u);
  EXPECT_TRUE(b.has_catalogue);
  EXPECT_EQ(b.materials[0].name, "wool50");
  EXPECT_EQ(b.materials[0].alpha, (std::vector<float>{0.15f, 0.45f, 0.8f, 0.9f, 0.9f, 0.85f}));
  EXPECT_EQ(b.materials[1].name, "panel");
  EXPECT_EQ(b.materials[1].alpha, (std::vector<float>{0.3f, 0.2f, 0.1f, 0.1f, 0.05f, 0.05f}));
  EXPECT_EQ(b.text, good_brief);
  // scored takes an index into `bands`, not a frequency. 500 and 1000 Hz stand at indices 2 and 3
  // of the six bands, so only those two are true.
  const std::vector<bool> scored = {false, false, true, true, false, false};
  for (std::size_t i = 0; i < scored.size(); ++i) EXPECT_EQ(b.scored(i), scored[i]) << i;
}

// Data sheets print 1.00: a coefficient of 1 (also as single precision rounds it) is taken.
TEST(GoodBrief, TakesACoefficientOfOneAsPublished) {
  // Near 1, floats are 2^-24 (about 6e-8) apart below it and 2^-23 (about 1.2e-7) above.
  // 0.99999998 and 1.00000001 are therefore both nearest to 1.0f and taken, while 1.0000001 rounds
  // to the next float up and is among the refusals below. The third value is a TOML integer.
  const Brief b = parse_brief(with_line(8, "alpha = [0.15, 1.00, 1, 0.99999998, 1.00000001, 0.85]"), file_name);
  EXPECT_EQ(b.materials[0].alpha, (std::vector<float>{0.15f, 1.0f, 1.0f, 1.0f, 1.0f, 0.85f}));
}

// A material may take a library entry's coefficients at the brief's bands,
// named as the library names it unless it has a name of its own.
TEST(GoodBrief, TakesLibraryEntries) {
  // Three ways to name an entry: the first material loses its name and its alpha and must take the
  // library's name, the second keeps "panel" over the library's, and the third is appended with a
  // name of its own. The inner replacement turns two lines into one, so everything after it moves
  // up a line.
  const std::string text = replaced(replaced(good_brief, "name = \"wool50\"\nalpha = [0.15, 0.45, 0.8, 0.9, 0.9, 0.85]",
                                             "use = \"rockwool_50mm_80kgm3\""),
                                    "alpha = [0.3, 0.2, 0.1, 0.1, 0.05, 0.05]", "use = 'wood_1.6cm'") +
                           "[[material]]\nname = \"fabric6\"\nuse = \"panel_fabric_covered_6pcf\"\n";
  const Brief b = parse_brief(text, file_name);
  ASSERT_EQ(b.materials.size(), 3u);
  EXPECT_EQ(b.materials[0].name, "rockwool_50mm_80kgm3");
  EXPECT_EQ(b.materials[0].alpha, (std::vector<float>{0.22f, 0.6f, 0.92f, 0.9f, 0.88f, 0.88f}));
  EXPECT_EQ(b.materials[1].name, "panel");
  EXPECT_EQ(b.materials[1].alpha, (std::vector<float>{0.18f, 0.12f, 0.1f, 0.09f, 0.08f, 0.07f}));
  EXPECT_EQ(b.materials[2].name, "fabric6");
  // Four bands at exactly 1, so the upper limit on a coefficient has to let library values of 1
  // through, as it does typed ones.
  EXPECT_EQ(b.materials[2].alpha, (std::vector<float>{0.46f, 0.93f, 1, 1, 1, 1}));
  // A name with a dot, its own or the library's; two entries alike need a name each.
  EXPECT_EQ(parse_brief(replaced(good_brief, "\"wool50\"", "\"wool_5.0cm\""), file_name).materials[0].name, "wool_5.0cm");
  EXPECT_EQ(refusal(replaced(text, "name = \"panel\"\nuse = 'wood_1.6cm'", "use = 'rockwool_50mm_80kgm3'")),
            std::string(file_name) + ":9: material[2].name: \"rockwool_50mm_80kgm3\" is the name of material[1] too");
}

TEST(GoodBrief, TakesItsFormsAlike) {
  // `what` only labels a failing case; the other members are the text and what must be read from
  // it. The materials are the same in every case and are checked in the loop instead.
  struct Case {
    const char* what;
    std::string text;
    std::vector<float> time, tolerance;
    std::vector<int> score_bands;
  };
  // The values of good_brief spread over its six bands, for the cases that change only the form
  // and not the numbers.
  const std::vector<float> nines(6, 0.9f), tenths(6, 0.1f);
  const std::vector<int> scored = {500, 1000};
  const std::vector<Case> cases = {
      {"a list per band", with_line(4, "time = [1.2, 1.0, 0.9, 0.9, 0.8, 0.8]"),
       {1.2f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f}, tenths, scored},
      {"an integer where a real is asked", with_line(4, "time = 2"), std::vector<float>(6, 2.0f), tenths, scored},
      {"integers and reals in one list", with_line(4, "time = [2, 1.5, 1, 1, 1e0, 1]"),
       {2.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f}, tenths, scored},
      {"score bands in the brief's order", with_line(2, "score_bands = [1000, 125, 500]"), nines, tenths,
       {1000, 125, 500}},
      {"comments, UTF-8 in them, CR LF", "# Hörsaal \xe2\x80\x94 brief\r\n" + with_line(4, "time = 0.9 # s, \xcf\x97\r"),
       nines, tenths, scored},
      {"inline tables and dotted keys",
       "bands = [125, 250, 500, 1000, 2000, 4000]\nscore_bands = [500, 1000]\ntarget = {time = 0.9, tolerance = 0.1}\n"
       "material = [{name = \"wool50\", alpha = [0.15, 0.45, 0.8, 0.9, 0.9, 0.85]},\n"
       "            {name = \"panel\", alpha = [0.3, 0.2, 0.1, 0.1, 0.05, 0.05]}]\n",
       nines, tenths, scored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Brief b;
    // `b` is declared outside because the assertion wraps the assignment in a block of its own.
    // The streamed refusal is worked out only on failure, and then shows why the brief was not
    // taken.
    ASSERT_NO_THROW(b = parse_brief(c.text, file_name)) << refusal(c.text);
    // The text must be kept byte for byte, with its comments and CR LF endings, not written anew
    // from the parsed values.
    EXPECT_EQ(b.text, c.text);
    EXPECT_EQ(b.time, c.time);
    EXPECT_EQ(b.tolerance, c.tolerance);
    EXPECT_EQ(b.score_bands, c.score_bands);
    ASSERT_EQ(b.materials.size(), 2u);
    // One value at the very end of the brief, which shows that each form was read through to the
    // last material, inline tables included.
    EXPECT_EQ(b.materials[1].alpha.back(), 0.05f);
  }
}

TEST(GoodBrief, WithoutACatalogueTakesRecordsFiveAndSixAtItsBands) {
  const std::string text = with_line(6, "").substr(0, with_line(6, "").find("name ="));
  const Brief b = parse_brief(text, file_name);
  EXPECT_FALSE(b.has_catalogue);
  ASSERT_EQ(b.materials.size(), 2u);
  // The default materials are named by their record numbers in the table, as strings.
  EXPECT_EQ(b.materials[0].name, "5");
  EXPECT_EQ(b.materials[1].name, "6");
  // 125 250 500 1000 2000 4000 Hz: positions 2 to 7, 1 kHz with its slip mended.
  EXPECT_EQ(b.materials[0].alpha, (std::vector<float>{0.14f, 0.6f, 0.7f, 0.73f, 0.75f, 0.85f}));
  EXPECT_EQ(b.materials[1].alpha, (std::vector<float>{0.4f, 0.3f, 0.2f, 0.17f, 0.15f, 0.1f}));
  // At 500 Hz alone, the coefficient must be the one search_coefficient gives, narrowed from
  // double to float. This ties the default catalogue to the search's own reading of record 5.
  EXPECT_EQ(brief::default_catalogue({500})[0].alpha, std::vector<float>{static_cast<float>(hallfiles::search_coefficient(5))});
}

// Each text must give its message exactly, wording and position included, so a changed message has
// to be changed here too. The last group tells comments from strings: a '#' inside quotes starts
// no comment, so a byte beyond ASCII after it is still refused. In the closing case four quotes
// end the string, the ö in the comment behind them passes, and the one on the next line is refused
// at 8:2.
TEST(BadBrief, IsRefusedWithFileLineKeyAndReason) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string f = std::string(file_name) + ':';
  // Value messages quote the number as typed and then as a float: 1e-50 "is 0 in single
  // precision". A tolerance from 1 up gets a hint as if per cent were meant, 12.5 becoming 0.125.
  // 100 gets none, since a hundredth of it is 1 and would be refused again, nor does 0.99999999,
  // which only reaches 1 by rounding.
  const std::vector<Case> cases = {
      // the TOML itself
      {with_line(1, "bands = [125, 250"), f + "2:1: Error while parsing array: expected comma or closing ']', saw 's'"},
      {with_line(5, "time = 1.0"), f + "5:8: Error while parsing key-value pair: cannot redefine existing floating-point 'time'"},
      // keys
      {with_line(1, ""), "hall/brief.toml: bands: missing"},
      {with_line(2, "score_band = [500]"), f + "2: score_band: unknown key; a brief holds bands, score_bands, [target] and [[material]]"},
      {with_line(3, "[goal]"), f + "3: goal: unknown key; a brief holds bands, score_bands, [target] and [[material]]"},
      {with_line(4, "times = 0.9"), f + "4: target.times: unknown key; [target] holds time and tolerance"},
      {with_line(5, ""), f + "3: target.tolerance: missing"},
      {with_line(7, "\"the name\" = \"wool50\""), f + "7: material[1].\"the name\": unknown key; a material holds name and alpha, or use and an optional name"},
      {with_line(10, ""), f + "9: material[2].name: missing"},
      {good_brief.substr(0, good_brief.find("[target]")) + "target = 1.5\n", f + "3: target: is a table ([target]) of time and tolerance"},
      {"material = [1, 2]\n" + with_line(6, "").substr(0, with_line(6, "").find("name =")),
       f + "1: material[1]: is a table ([[material]]) of name and alpha"},
      // kinds of values
      {with_line(1, "bands = 500"), f + "1: bands: 500 is not a list of numbers"},
      {with_line(4, "time = \"0.9\""), f + "4: target.time: \"0.9\" is not a number"},
      {with_line(5, "tolerance = [0.1, [0.1], 0.1, 0.1, 0.1, 0.1]"), f + "5: target.tolerance: [0.1] is not a number"},
      {with_line(7, "name = 50"), f + "7: material[1].name: 50 is not a string"},
      {with_line(8, "alpha = 0.5"), f + "8: material[1].alpha: 0.5 is not a list of numbers"},
      // bands
      {with_line(1, "bands = []"), f + "1: bands: no band; list octave bands from 63 125 250 500 1000 2000 4000 8000"},
      {with_line(1, "bands = [125, 300, 500]"), f + "1: bands: 300 is not an octave band (63 125 250 500 1000 2000 4000 8000)"},
      {with_line(1, "bands = [125, 250.0, 500]"), f + "1: bands: 250.0 is not an integer (bands are in Hz)"},
      {with_line(1, "bands = [125, 500, 250]"), f + "1: bands: 250 after 500: bands are strictly ascending"},
      {with_line(1, "bands = [125, 125, 250]"), f + "1: bands: 125 after 125: bands are strictly ascending"},
      {with_line(1, "bands = [\n  125,\n  99999999999,\n]"), f + "3: bands: 99999999999 is not an octave band (63 125 250 500 1000 2000 4000 8000)"},
      {with_line(2, "score_bands = []"), f + "2: score_bands: no band; list at least one band of bands"},
      {with_line(2, "score_bands = [500, 8000]"), f + "2: score_bands: 8000 is not one of bands (125 250 500 1000 2000 4000)"},
      {with_line(2, "score_bands = [500, 1000, 500]"), f + "2: score_bands: 500 is listed twice"},
      // the target
      {with_line(4, "time = [0.9, 0.9]"), f + "4: target.time: 2 times for 6 bands; give one number, or one per band"},
      {with_line(4, "time = 0"), f + "4: target.time: 0 is 0; a time is above zero"},
      {with_line(4, "time = -1.5"), f + "4: target.time: -1.5 is -1.5; a time is above zero"},
      {with_line(4, "time = 1e-50"), f + "4: target.time: 1e-50 is 0 in single precision; a time is above zero"},
      {with_line(4, "time = 1e39"), f + "4: target.time: 1e39 is beyond single precision"},
      {with_line(4, "time = 1e-40"),
       f + "4: target.time: 1e-40 is 1e-40, below the smallest normal number 1.1754944e-38; a time "
           "is a normal number"},
      {with_line(4, "time = inf"), f + "4: target.time: inf is beyond single precision"},
      {with_line(4, "time = nan"), f + "4: target.time: nan is not a number"},
      {with_line(5, "tolerance = [0.1, 0.1, 0.1]"), f + "5: target.tolerance: 3 tolerances for 6 bands; give one number, or one per band"},
      {with_line(5, "tolerance = 0.0"), f + "5: target.tolerance: 0.0 is 0; a tolerance is above zero"},
      {with_line(5, "tolerance = 1"), f + "5: target.tolerance: 1 is 1; a tolerance is below 1: for 1 per cent, write 0.01"},
      {with_line(5, "tolerance = 0.99999999"), f + "5: target.tolerance: 0.99999999 is 1 in single precision; a tolerance is below 1"},
      {with_line(5, "tolerance = 10"), f + "5: target.tolerance: 10 is 10; a tolerance is below 1: for 10 per cent, write 0.10"},
      {with_line(5, "tolerance = [0.1, 0.1, 12.5, 0.1, 0.1, 0.1]"), f + "5: target.tolerance: 12.5 is 12.5; a tolerance is below 1: for 12.5 per cent, write 0.125"},
      {with_line(5, "tolerance = 5.0"), f + "5: target.tolerance: 5.0 is 5; a tolerance is below 1: for 5 per cent, write 0.05"},
      {with_line(5, "tolerance = 100"), f + "5: target.tolerance: 100 is 100; a tolerance is below 1"},
      // the catalogue
      {good_brief.substr(0, good_brief.find("[[material]]\nname = \"panel\"")), f + "6: material: 1 material; a catalogue lists 2 to 8"},
      {[] {
         std::string text = good_brief;
         // Seven more materials, m3 to m9, after the two of good_brief make nine, one above the
         // limit of 8. Their names differ and their coefficients are valid, so the count is the
         // only thing to refuse.
         for (int i = 3; i <= 9; ++i)
           text += "[[material]]\nname = \"m" + std::to_string(i) + "\"\nalpha = [0.5, 0.5, 0.5, 0.5, 0.5, 0.5]\n";
         return text;
       }(),
       f + "6: material: 9 materials; a catalogue lists 2 to 8"},
      {with_line(8, "alpha = [0.15, 0.45, 0.8, 0.9, 0.9]"), f + "8: material[1].alpha: 5 coefficients for 6 bands; give one per band"},
      {with_line(11, "alpha = [0.3, 0.2, 0.1, 0.1, 0.05, 0]"), f + "11: material[2].alpha: 0 is 0; a coefficient is above zero"},
      {with_line(11, "alpha = [0.3, 0.2, 0.1, 0.1, 0.05, 1.1754942e-38]"),
       f + "11: material[2].alpha: 1.1754942e-38 is 1.1754942e-38, below the smallest normal number "
           "1.1754944e-38; a coefficient is a normal number"},
      {with_line(11, "alpha = [0.3, 0.2, 0.1, 1.07, 0.05, 0.05]"), f + "11: material[2].alpha: 1.07 is 1.07; a practical coefficient is at most 1 (a reverberation-room value above 1 is not one)"},
      {with_line(11, "alpha = [0.3, 0.2, 0.1, 1.0000001, 0.05, 0.05]"), f + "11: material[2].alpha: 1.0000001 is 1.0000001; a practical coefficient is at most 1 (a reverberation-room value above 1 is not one)"},
      // [material] for [[material]]
      {with_line(9, "[material]"), f + "9:1: Error while parsing table header: cannot redefine existing array 'material' as table; line 9 has [material]: write [[material]] before each material of the catalogue"},
      {with_line(6, "[ material ] # wool"), f + "9:1: Error while parsing table header: cannot redefine existing table 'material' as array-of-tables; line 6 has [material]: write [[material]] before each material of the catalogue"},
      {with_line(6, "[material]").substr(0, with_line(6, "[material]").find("[[material]]")) + "[material]\nname = \"panel\"\n", f + "9:1: Error while parsing table header: cannot redefine existing table 'material'; line 6 has [material]: write [[material]] before each material of the catalogue"},
      {good_brief.substr(0, good_brief.find("[[material]]\nname = \"panel\"")).replace(good_brief.find("[[material]]"), 12, "[material]"), f + "6: material: [material] is one table; write [[material]] before each material of the catalogue"},
      {with_line(7, "name = \"\""), f + "7: material[1].name: \"\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(7, "name = \"50wool\""), f + "7: material[1].name: \"50wool\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(7, "name = \"wool 50\""), f + "7: material[1].name: \"wool 50\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(7, "name = \"w\\u00f6ol\""), f + "7: material[1].name: \"w\\xc3\\xb6ol\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(7, "name = \"" + std::string(33, 'w') + "\""), f + "7: material[1].name: \"" + std::string(33, 'w') + "\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(10, "name = 'wool50'"), f + "10: material[2].name: \"wool50\" is the name of material[1] too"},
      {with_line(7, "name = \".wool\""), f + "7: material[1].name: \".wool\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      // entries of the library of materials
      {with_line(8, "use = \"rockwool_50mm\""), f + "8: material[1].use: \"rockwool_50mm\" is not in the library of materials; the nearest names: rockwool_50mm_80kgm3, rockwool_50mm_40kgm3, wood_16mm (treatplan --materials lists them all)"},
      {with_line(7, "use = \"rockwool_50mm_80kgm3\""), f + "8: material[1].alpha: a material takes its coefficients from use or from alpha, not both"},
      {replaced(with_line(8, "use = 'chairs_wooden'"), "4000]", "8000]"), f + "8: material[1].use: \"chairs_wooden\" has no coefficient at 8000 Hz (the library gives 125 to 4000 Hz)"},
      {replaced(with_line(8, "use = 'brickwork'"), "[125,", "[63, 125,"), f + "8: material[1].use: \"brickwork\" has no coefficient at 63 Hz (the library gives 125 to 8000 Hz)"},
      {with_line(11, "use = \"wool50\""), f + "11: material[2].use: \"wool50\" is not in the library of materials; the nearest names: wood_16mm, wood_1.6cm, felt_5mm (treatplan --materials lists them all)"},
      {with_line(8, "use = 5"), f + "8: material[1].use: 5 is not a string"},
      // the text
      {with_line(7, "name = \"w\xc3\xb6ol\""), f + "7:10: byte 0xc3 is beyond ASCII; a brief is ASCII outside its comments"},
      {"\xef\xbb\xbf" + good_brief, f + "1:1: byte 0xef is beyond ASCII; a brief is ASCII outside its comments"},
      {with_line(4, "time = 0.9\x0b"), f + "4:11: control character 0x0b (only tab, CR and LF are allowed)"},
      {with_line(4, "time = 0.9 # \x01"), f + "4:14: control character 0x01 (only tab, CR and LF are allowed)"},
      {with_line(4, std::string("time = 0.9 # ") + '\0'), f + "4:14: control character 0x00 (only tab, CR and LF are allowed)"},
      {with_line(4, "time = 0.9 # caf\xe9"), f + "4:17: byte 0xe9 in a comment is not UTF-8"},
      {with_line(4, "time = 0.9 # \xed\xa0\x80"), f + "4:14: byte 0xed in a comment is not UTF-8"},
      {with_line(10, "name = \"pan#el\" # \"#\" \xc3\xb6"), f + "10: material[2].name: \"pan#el\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(10, "name = '''pan#el''' # \xc3\xb6"), f + "10: material[2].name: \"pan#el\" is not a name: 1 to 32 ASCII letters, digits, '-', '_' and '.', a letter first"},
      {with_line(7, "name = \"#\xc3\xb6\""), f + "7:10: byte 0xc3 is beyond ASCII; a brief is ASCII outside its comments"},
      {with_line(7, "name = \"\"\"a\"\"\"\" # \xc3\xb6\nb\xc3\xb6"), f + "8:2: byte 0xc3 is beyond ASCII; a brief is ASCII outside its comments"},
  };
  for (const Case& c : cases) {
    // The whole brief is the label, since the cases carry no names; a failure then shows the text
    // that gave the wrong message.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(c.text), c.message);
  }
}

// Needs real files, unlike the tests above, so it works in a temporary folder of its own and
// removes it at the end.
TEST(ReadBrief, ReadsTheFileBehindATypedPath) {
  const std::filesystem::path folder = hall_test::make_temp_folder("brief");
  // The name holds a ü as its two UTF-8 bytes, to show that a path beyond ASCII is opened although
  // the text of a brief may not hold such a letter outside its comments.
  const std::string path = (folder / "Entw\xc3\xbcrfe.toml").generic_string();
  {
    // u8path reads the bytes as UTF-8 whatever the system's own encoding. Binary mode keeps the
    // newlines as they are, so the text can be compared byte for byte, and the end of the block
    // closes the file, which writes out its buffer before the brief is read.
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out << good_brief;
  }
  EXPECT_EQ(brief::read_brief(path).text, good_brief);
  const std::string missing = (folder / "none.toml").generic_string();
  // These refusals have no line number, only the path as it was given and the reason, because no
  // text was read.
  EXPECT_EQ(refusal_of_file(missing), missing + ": cannot read the brief: no such file or folder");
  const std::string the_folder = folder.generic_string();
  // A folder is refused with a reason of its own, so that it is not mistaken for a missing or an
  // empty brief.
  EXPECT_EQ(refusal_of_file(the_folder), the_folder + ": cannot read the brief: it is a folder, not a file");
  // The checks above are EXPECTs, so a failed comparison still goes on to this removal.
  std::filesystem::remove_all(folder);
}

}  // namespace
