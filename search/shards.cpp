// The shards of the band search: their depth, their results as text, their
// merge, and the queue of one process.
#include "search/shards.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <limits>

#include "digest/sha256.h"
#include "search/result.h"

namespace search {

// Adds one level at a time until there are enough shards, the free digits run out, or one more
// level would leave each shard fewer than shard_least_assignments. The count is tested before it
// is multiplied, so it can end above the number wanted: with 3 materials it runs 1, 3, 9, 27, and
// a wish for 20 would give 27.
int shard_levels(int materials, int free_count) {
  int levels = 0;
  std::uint64_t count = 1;
  // Where assignments_of gives no value, the fallback equals the threshold, so that test passes
  // and the other two conditions decide.
  while (levels < free_count && count < shards_wanted &&
         assignments_of(materials, free_count - levels - 1).value_or(shard_least_assignments) >= shard_least_assignments) {
    ++levels;
    count *= std::uint64_t(materials);
  }
  return levels;
}

int shard_levels(const BandHall& hall) {
  int positions[max_free];
  return shard_levels(hall.material_count, free_positions(hall, positions));
}

ShardLayout shard_layout(const BandHall& hall) {
  ShardLayout layout;
  layout.levels = shard_levels(hall);
  for (int t = 0; t < layout.levels; ++t) layout.count *= std::uint32_t(hall.material_count);
  return layout;
}

ChunkShape shape_shards(const BandHall& hall, const ShardLayout& layout, int threads) {
  int positions[max_free];
  const int free_count = free_positions(hall, positions);
  std::uint64_t arrivals = 0;
  for (const SeatArrivals& seat : hall.seats) arrivals += std::uint64_t(std::max(seat.arrival_count, 0));
  // The largest 64-bit number stands in for a count of assignments that has no value, and for a
  // product that would not fit.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t assignments = assignments_of(hall.material_count, free_count).value_or(most);
  // Work is estimated as assignments times arrivals plus one, so a hall without arrivals still
  // counts its assignments: 1000 assignments and 4 arrivals make 5000. Dividing first tells
  // whether the product would overflow without computing it.
  const std::uint64_t work = assignments > most / (arrivals + 1) ? most : assignments * (arrivals + 1);
  ChunkShape shape;
  shape.levels = layout.levels;
  shape.count = layout.count;
  shape.visits = assignments;
  shape.visits_per_chunk = assignments / layout.count;
  shape.threads = threads > 0 ? threads : threads_worth(work);
  // A shard is the unit handed out, so threads beyond the number of shards would have nothing to
  // take.
  shape.threads = int(std::min<std::uint64_t>(std::uint64_t(shape.threads), layout.count));
  return shape;
}

// The value and entry of a best count only where both sides found one. Fronts compare entry by
// entry, so the same entries in another order are unequal.
bool operator==(const BandShard& a, const BandShard& b) {
  const auto same_best = [](const Best<BandChoice>& x, const Best<BandChoice>& y) {
    return x.found == y.found && (!x.found || (x.value == y.value && x.entry == y.entry));
  };
  const BandCounts &ca = a.found.counts, &cb = b.found.counts;
  return a.index == b.index && same_best(a.found.definition, b.found.definition) &&
         same_best(a.found.clarity, b.found.clarity) && a.found.fault == b.found.fault && ca.nodes == cb.nodes &&
         ca.outside == cb.outside && ca.beaten == cb.beaten && ca.scored == cb.scored && a.front == b.front &&
         a.front_overflow == b.front_overflow;
}

// ---- A shard as text: one fact a line, reals as the hexadecimal digits of
// their bits, assignments as one character per digit, and last the digest of
// all before it, so that a file cut short or changed is not taken.
namespace {

constexpr std::string_view shard_heading = "band shard";

// Bits rather than decimals, so that a real reads back exactly. The zero padding gives the eight
// characters that Words::real insists on: 1.0 becomes 3f800000.
std::string bits_of(float value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", unsigned(std::bit_cast<std::uint32_t>(value)));
  return text;
}

// No free digit at all is "-".
std::string digits_text(const Digits& digits, int count) {
  // An empty word would be refused by Words::next, so no digits need a mark of their own.
  if (count == 0) return "-";
  std::string text;
  for (int j = 0; j < count; ++j) text += char('0' + digits[std::size_t(j)]);
  return text;
}

std::string choice_text(const BandChoice& c, int digits) {
  return digits_text(c.digits, digits) + " " + bits_of(c.worst_definition) + " " + bits_of(c.worst_clarity);
}

std::string best_text(const char* name, const Best<BandChoice>& best, int digits) {
  if (!best.found) return std::string(name) + " -\n";
  return std::string(name) + " " + bits_of(best.value) + " " + choice_text(best.entry, digits) + "\n";
}

// Reads the words of one line in turn.
class Words {
 public:
  // Errors are gathered rather than reported at once: a failed read clears ok_ and still returns
  // some value. Callers may read a whole line first, but must ask whole() before they use what
  // they got. The words are views into the text, which must outlive them.
  explicit Words(std::string_view line) : rest_(line) {}
  std::string_view next() {
    const std::size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(std::min(end + 1, rest_.size()));
    // Two spaces in a row, or a line that ends too early, show up here as an empty word.
    if (word.empty()) ok_ = false;
    return word;
  }
  bool is(std::string_view word) { return next() == word; }
  template <class T>
  T number(int base = 10) {
    const std::string_view word = next();
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The number must fill its word: "12x" parses as 12 but leaves end before the x, and is
    // refused.
    if (error != std::errc() || end != word.data() + word.size()) ok_ = false;
    return value;
  }
  float real() {
    const std::string_view word = next();
    if (word.size() != 8) ok_ = false;
    std::uint32_t bits = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), bits, 16);
    if (error != std::errc() || end != word.data() + word.size()) ok_ = false;
    return std::bit_cast<float>(bits);
  }
  Digits digits(int count) {
    const std::string_view word = next();
    Digits d{};
    if (count == 0) {
      if (word != "-") ok_ = false;
      return d;
    }
    if (int(word.size()) != count) ok_ = false;
    // Both limits are needed: a word of the wrong length has already cleared ok_, but the loop
    // still runs and must not write past the array.
    for (std::size_t j = 0; j < word.size() && j < d.size(); ++j) {
      if (word[j] < '0' || word[j] >= '0' + max_materials) ok_ = false;
      d[j] = std::uint8_t(word[j] - '0');
    }
    return d;
  }
  BandChoice choice(int digits) {
    BandChoice c;
    c.digits = this->digits(digits);
    c.worst_definition = real();
    c.worst_clarity = real();
    return c;
  }
  // Whether every word read was one and nothing is left.
  bool whole() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// Returns true for a well-formed line, whether or not it holds a best; "name -" leaves best
// untouched. On false, best may be half filled and is to be dropped.
bool read_best(std::string_view line, const char* name, Best<BandChoice>& best, int digits) {
  if (line == std::string(name) + " -") return true;
  Words words(line);
  if (!words.is(name)) return false;
  best.found = true;
  best.value = words.real();
  best.entry = words.choice(digits);
  return words.whole();
}

}  // namespace

// The order of the lines is the format: read_shard_text finds them by position, seven lines before
// the front's entries. It must be given the same number of digits.
std::string shard_text(const BandShard& shard, int digits) {
  const BandFound& f = shard.found;
  std::string text = std::string(shard_heading) + "\n";
  text += "index " + std::to_string(shard.index) + "\n";
  text += "counts " + std::to_string(f.counts.nodes) + " " + std::to_string(f.counts.outside) + " " +
          std::to_string(f.counts.beaten) + " " + std::to_string(f.counts.scored) + "\n";
  if (f.fault.found)
    text += "fault " + digits_text(f.fault.digits, digits) + " " + std::to_string(f.fault.seat) + " " +
            std::to_string(f.fault.band) + "\n";
  else
    text += "fault -\n";
  text += best_text("definition", f.definition, digits);
  text += best_text("clarity", f.clarity, digits);
  text += "front " + std::to_string(shard.front.size()) + (shard.front_overflow ? " overflow" : "") + "\n";
  for (const BandChoice& c : shard.front) text += choice_text(c, digits) + "\n";
  // The right side is complete before anything is appended, so the digest covers the text up to,
  // but not including, its own line.
  text += "sha256 " + digest::sha256_hex(text) + "\n";
  return text;
}

std::optional<BandShard> read_shard_text(std::string_view text, int digits) {
  // The digest line last, over everything before it.
  constexpr std::string_view digest_word = "sha256 ";
  // Starting at size - 2 steps over the final newline and finds the one that ends the line before
  // the digest. Shorter texts are caught first, since the subtraction would wrap.
  const std::size_t last = text.size() < 2 ? std::string_view::npos : text.rfind('\n', text.size() - 2);
  if (last == std::string_view::npos || !text.ends_with('\n')) return std::nullopt;
  const std::string_view body = text.substr(0, last + 1), tail = text.substr(last + 1);
  if (tail != std::string(digest_word) + digest::sha256_hex(body) + "\n") return std::nullopt;

  std::vector<std::string_view> lines;
  for (std::string_view rest = body; !rest.empty();) {
    // The body ends with a newline, so one is found on every round.
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (lines.size() < 7 || lines[0] != shard_heading) return std::nullopt;
  BandShard shard;
  BandFound& f = shard.found;
  Words index(lines[1]);
  if (!index.is("index")) return std::nullopt;
  shard.index = index.number<std::uint32_t>();
  Words counts(lines[2]);
  if (!counts.is("counts")) return std::nullopt;
  f.counts.nodes = counts.number<std::uint64_t>();
  f.counts.outside = counts.number<std::uint64_t>();
  f.counts.beaten = counts.number<std::uint64_t>();
  f.counts.scored = counts.number<std::uint64_t>();
  if (!index.whole() || !counts.whole()) return std::nullopt;
  Words fault(lines[3]);
  if (!fault.is("fault")) return std::nullopt;
  if (lines[3] != "fault -") {
    f.fault.found = true;
    f.fault.digits = fault.digits(digits);
    f.fault.seat = fault.number<int>();
    f.fault.band = fault.number<int>();
    if (!fault.whole() || f.fault.seat < -1 || f.fault.band < 0 || f.fault.band >= max_bands) return std::nullopt;
  }
  if (!read_best(lines[4], "definition", f.definition, digits) || !read_best(lines[5], "clarity", f.clarity, digits))
    return std::nullopt;
  Words front(lines[6]);
  if (!front.is("front")) return std::nullopt;
  const auto entries = front.number<std::size_t>();
  shard.front_overflow = lines[6].ends_with(" overflow");
  if (shard.front_overflow) front.next();
  // The number of lines must match exactly, which also keeps lines[7 + e] below within range.
  if (!front.whole() || lines.size() != 7 + entries) return std::nullopt;
  for (std::size_t e = 0; e < entries; ++e) {
    Words entry(lines[7 + e]);
    shard.front.push_back(entry.choice(digits));
    if (!entry.whole()) return std::nullopt;
  }
  return shard;
}

// ---- The merge.

void ShardTotal::add(const BandShard& shard) {
  {
    // The lock covers found_ and overflow_, and is released before the front is taken. A result
    // asked for in between could have a shard's bests without its front, so ask once every add has
    // returned.
    const std::lock_guard<std::mutex> hold(lock_);
    merge(found_, shard.found);
    overflow_ |= shard.front_overflow;
  }
  front_.take(shard.front);
}

BandFault ShardTotal::first_fault() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return found_.fault;
}

BandResult ShardTotal::result(int front_capacity, BandCounts* counts) const {
  const std::lock_guard<std::mutex> hold(lock_);
  if (counts) *counts = found_.counts;
  // Each best already carries its whole choice, so nothing is scored again here, unlike in
  // search_seats.
  const auto entry = [](const Best<BandChoice>& best) { return best.entry; };
  BandResult result = assemble_result(found_.fault.found, found_.fault, front_, front_capacity, found_.definition,
                                      found_.clarity, entry, entry);
  // A front that overflowed in any one shard voids the whole result, but a fault takes precedence
  // and is kept. The counts have been handed out by then in either case.
  if (overflow_ && !found_.fault.found) {
    result = {};
    result.front_overflow = true;
  }
  return result;
}

// ---- One process's queue.

void LocalShards::begin(const ShardLayout& layout, ShardTotal& total) {
  layout_ = layout;
  total_ = &total;
  // Sized before the keeper gets it, with one flag per shard; take() passes over those that are
  // set. total is kept by pointer and must outlive the queue's use.
  done_.assign(layout.count, false);
  next_ = 0;
  if (keeper_) keeper_->load(layout, total, done_);
}

// The atomic counter gives each place in the queue to one caller. n is that place, while done_ is
// indexed by the shard that shard_in_visit_order puts there. With places 0 to 3 and the shard at
// place 1 done, the calls give 0, 2, 3 and then false. known is set even when false is returned.
bool LocalShards::take(std::uint32_t& n, BandFault& known) {
  known = total_->first_fault();
  while (!failed_.load()) {
    const std::uint32_t m = next_.fetch_add(1);
    if (m >= layout_.count) return false;
    if (done_[shard_in_visit_order(layout_, m)]) continue;
    n = m;
    return true;
  }
  return false;
}

void LocalShards::finished(const BandShard& shard) {
  // A shard that could not be kept stops further takes, but its results still join the total, as
  // do those of shards already under way.
  if (keeper_ && !keeper_->keep(shard)) failed_ = true;
  total_->add(shard);
}

}  // namespace search
