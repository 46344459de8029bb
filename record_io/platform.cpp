// Which system calls the library makes: the host's, unless a test replaced them.
#include "record_io/platform.h"

namespace rio::platform {
namespace {

const Calls* replaced = nullptr;

}  // namespace

const Calls& calls() { return replaced != nullptr ? *replaced : native_calls(); }

void replace_calls(const Calls* replacement) { replaced = replacement; }

std::string host_name() {
  constexpr std::size_t longest = 63;
  std::string name;
  for (char c : detail::raw_host_name().substr(0, longest)) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    name += kept ? c : '-';
  }
  return name.empty() ? "host" : name;
}

}  // namespace rio::platform
