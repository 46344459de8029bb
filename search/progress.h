// The progress line of a long search: one line on standard error, rewritten
// in place, shown only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace search {

inline std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

struct ProgressSettings {
  std::uint64_t shown_above = std::uint64_t(1) << 24;  // visits
  // The clock the line reads; the tests step one of their own.
  std::chrono::steady_clock::time_point (*now)() = steady_now;
};

class ProgressLine {
 public:
  // Shown only when `wanted`, standard error is a terminal and the search
  // visits more than `settings.shown_above` assignments.
  ProgressLine(bool wanted, std::uint64_t total_visits, const ProgressSettings& settings = {});
  bool shown() const { return enabled_; }
  // Rewrites the line, at most a few times a second.
  void update(std::uint64_t visits_done);
  void clear();  // leaves the terminal line empty

 private:
  bool enabled_ = false;
  bool written_ = false;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point (*now_)() = steady_now;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace search
