// The progress line of a long search: one line on standard error, rewritten
// in place, shown only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace treatsel::search {

class ProgressLine {
 public:
  // Shown only when `wanted`, standard error is a terminal and the search
  // visits more than about 2^24 assignments.
  ProgressLine(bool wanted, std::uint64_t total_visits);
  bool shown() const { return enabled_; }
  // Rewrites the line, at most a few times a second.
  void update(std::uint64_t visits_done);
  void clear();  // leaves the terminal line empty

 private:
  bool enabled_ = false;
  bool written_ = false;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace treatsel::search
