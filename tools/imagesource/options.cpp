#include "options.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <string_view>
#include <vector>

namespace imagesource {
namespace {

// Numbers separated by commas, each read whole by from_chars.
template <class T>
std::optional<std::vector<T>> numbers(std::string_view text, std::size_t count) {
  std::vector<T> values;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    T value{};
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc{} || end != part.data() + part.size() || part.empty()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(value)) return std::nullopt;
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  auto fail = [&](std::string message) {
    line.action = Action::usage;
    line.error = std::move(message);
    return line;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      line.action = arg == "--help" ? Action::help : Action::version;
      return line;
    }
    std::string_view value;
    const auto eq = arg.find('=');
    std::string_view name = arg.substr(0, eq);
    if (name != "--source" && name != "--receiver" && name != "--fixed" && name != "--absorption" &&
        name != "--split" && name != "--max-order")
      return fail("unknown option " + std::string(arg));
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return fail(std::string(arg) + " needs a value");
    }
    const std::string bad = std::string("bad value for ") + std::string(name) + ": " + std::string(value);
    if (name == "--source" || name == "--receiver") {
      const auto v = numbers<double>(value, 3);
      if (!v) return fail(bad + " (want X,Y,Z)");
      (name == "--source" ? line.options.source : line.options.receiver) = hall::Vec3{(*v)[0], (*v)[1], (*v)[2]};
    } else if (name == "--fixed") {
      const auto v = numbers<std::int32_t>(value, 4);
      if (!v) return fail(bad + " (want four element numbers E63,E62,E611,E612)");
      line.options.fixed_elements = std::array<std::int32_t, 4>{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
    } else if (name == "--absorption") {
      const auto v = numbers<double>(value, 1);
      if (!v || !((*v)[0] > 0.0 && (*v)[0] < 1.0)) return fail(bad + " (want 0 < A < 1)");
      line.options.absorption = (*v)[0];
    } else if (name == "--split") {
      const auto v = numbers<double>(value, 1);
      if (!v || !((*v)[0] >= 0.0)) return fail(bad + " (want an area >= 0)");
      line.options.split_area = (*v)[0];
    } else if (name == "--max-order") {
      const auto v = numbers<int>(value, 1);
      if (!v || (*v)[0] < 0 || (*v)[0] > 10) return fail(bad + " (want 0 to 10)");
      line.options.max_order = (*v)[0];
    }
  }
  return line;
}

}  // namespace imagesource
