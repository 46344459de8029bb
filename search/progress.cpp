// Progress line on standard error.
#include "search/progress.h"

#include <cstdio>
#include <string_view>

#include "record_io/record_io.h"

namespace search {
namespace {

// Counts the leading carriage return, so 71 columns show; padding to it covers the tail of a
// longer earlier text.
constexpr int line_width = 72;

void put(const char* text, int length) { rio::show_on_error_output(std::string_view(text, std::size_t(length))); }

}  // namespace

// start_ calls now_, so now_ must be declared before it. A search done within 250 ms draws
// nothing.
ProgressLine::ProgressLine(bool wanted, std::uint64_t total_visits, const ProgressSettings& settings)
    : enabled_(wanted && total_visits > settings.shown_above && rio::error_output_is_terminal()),
      total_(total_visits),
      now_(settings.now),
      start_(now_()),
      next_(start_ + std::chrono::milliseconds(250)) {}

void ProgressLine::update(std::uint64_t done) {
  if (!enabled_) return;
  const auto now = now_();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // 50 million visits in 2 s give 25.0 M/s; with 100 million still to go, 4 s left. `done` must
  // not exceed total_, or the unsigned difference wraps.
  const double rate = seconds > 0 ? double(done) / seconds : 0;
  const double left = rate > 0 ? double(total_ - done) / rate : 0;
  char line[128];
  int n = std::snprintf(line, sizeof line, "\rsearch: %llu of %llu visits, %.1f M/s, %.0f s left",
                        static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                        rate / 1e6, left);
  if (n < 0) return;
  // snprintf returns the untruncated length, which may exceed the buffer.
  if (n > line_width) n = line_width;
  while (n < line_width && n < int(sizeof line) - 1) line[n++] = ' ';
  put(line, n);
  written_ = true;
}

void ProgressLine::clear() {
  if (!written_) return;
  char line[line_width + 2];
  line[0] = '\r';
  for (int i = 1; i <= line_width - 1; ++i) line[i] = ' ';
  // Returns the cursor to column 0 for whatever prints next.
  line[line_width] = '\r';
  put(line, line_width + 1);
  written_ = false;
}

}  // namespace search
