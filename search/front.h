// The front of accepted assignments by worst definition (higher is better)
// and worst clarity (lower is better), in fixed storage, for any kind of
// assignment: treatplan's visits and the band search's digits alike.
//
// Entries run in descending definition and so, none beating another, in
// descending clarity. An assignment joins unless an entry beats it (at
// least as high a definition and at least as low a clarity, one of them
// strictly); it then pushes out the entries it beats. Of two with the same
// pair of values the one the search meets first stays, so the result does
// not depend on the order of insertion.
//
// An entry has `worst_definition` and `worst_clarity`, and
// `met_first(a, b)` (found by argument-dependent lookup) says whether the
// search meets a before b.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace search {

// The front holds at most this many entries.
inline constexpr int front_capacity = 4096;
// While the search runs, the fronts of the assignments met so far can hold
// more entries than the final front (a later one beats earlier ones): the
// workers' and the shared working fronts hold this many times the capacity.
inline constexpr int working_front_factor = 16;

template <class Entry>
class Front {
 public:
  // The storage is taken whole here, but its pages are touched only as
  // entries arrive: a search makes a working front per worker, each sized
  // for the largest front, and most stay nearly empty.
  explicit Front(int capacity) : capacity_(std::size_t(capacity)) { entries_.reserve(capacity_); }

  // False when the entry would have to be added to a full front; the front
  // is then as it was.
  bool insert(const Entry& c) {
    Entry* const begin = entries_.data();
    Entry* const end = begin + entries_.size();
    // The entries with at least c's definition come first; the last of them
    // has the lowest clarity among them.
    Entry* at = std::partition_point(begin, end, [&](const Entry& e) { return e.worst_definition >= c.worst_definition; });
    if (at != begin) {
      Entry& above = at[-1];
      if (above.worst_clarity < c.worst_clarity) return true;
      if (above.worst_clarity == c.worst_clarity) {
        if (above.worst_definition > c.worst_definition) return true;
        // The same pair: the one met first stays.
        if (met_first(c, above)) above = c;
        return true;
      }
      // An entry with the same definition and a higher clarity gives way.
      if (above.worst_definition == c.worst_definition) --at;
    }
    // c beats the entries from `at` on whose clarity is not below its own.
    Entry* beaten_end = std::partition_point(at, end, [&](const Entry& e) { return e.worst_clarity >= c.worst_clarity; });
    const std::ptrdiff_t beaten = beaten_end - at;
    if (beaten == 0) {
      if (full()) return false;
      entries_.emplace_back();  // within the reserved storage: no entry moves
      std::move_backward(at, end, end + 1);
    } else {
      std::move(beaten_end, end, at + 1);
      entries_.resize(entries_.size() - std::size_t(beaten - 1));
    }
    *at = c;
    return true;
  }

  // Inserts every entry of `other`; false when one did not fit.
  bool merge(const Front& other) {
    for (const Entry& e : other.entries_)
      if (!insert(e)) return false;
    return true;
  }
  void clear() { entries_.clear(); }  // the storage stays

  int size() const { return int(entries_.size()); }
  bool full() const { return entries_.size() == capacity_; }
  const Entry& operator[](int i) const { return entries_[std::size_t(i)]; }
  std::vector<Entry> entries() const { return entries_; }

 private:
  std::size_t capacity_;
  std::vector<Entry> entries_;  // reserved once for capacity_ entries, never grown beyond
};

// Where a worker's front goes when it is full, and at the end.
template <class Entry>
class FrontSink {
 public:
  virtual ~FrontSink() = default;
  // Takes every entry of `front` (an overflow is noted, not returned).
  virtual void take(const Front<Entry>& front) = 0;
};

// The front every worker hands its own to, one at a time.
template <class Entry>
class SharedFront final : public FrontSink<Entry> {
 public:
  explicit SharedFront(int capacity) : front_(capacity) {}
  void take(const Front<Entry>& front) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!front_.merge(front)) overflow_ = true;
  }
  // The same for entries in a list (a shard's front, read back).
  void take(const std::vector<Entry>& entries) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries)
      if (!front_.insert(e)) {
        overflow_ = true;
        return;
      }
  }
  const Front<Entry>& front() const { return front_; }
  bool overflow() const { return overflow_; }

 private:
  std::mutex mutex_;
  Front<Entry> front_;
  bool overflow_ = false;
};

}  // namespace search
