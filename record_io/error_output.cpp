// Standard error as the place of a progress line: the host's own calls,
// never a test's, and no report when the line cannot be shown.
#include "record_io/platform.h"
#include "record_io/record_io.h"

namespace rio {

namespace {
constexpr platform::Handle standard_error = 2;
}

bool error_output_is_terminal() { return platform::is_terminal(standard_error); }

void show_on_error_output(std::string_view text) {
  const platform::Calls& sys = platform::native_calls();
  while (!text.empty()) {
    const platform::Transferred t = sys.write_some(standard_error, text.data(), std::int64_t(text.size()));
    if (t.error != 0 || t.bytes <= 0) return;
    text.remove_prefix(std::size_t(t.bytes));
  }
}

}  // namespace rio
