#include "options.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <string_view>
#include <vector>

#include "seats.h"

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

std::optional<hall::Vec3> point(std::string_view text) {
  const auto v = numbers<double>(text, 3);
  if (!v) return std::nullopt;
  return hall::Vec3{(*v)[0], (*v)[1], (*v)[2]};
}

// Points separated by semicolons, 1 to `most` of them.
std::optional<std::vector<hall::Vec3>> points(std::string_view text, std::size_t most) {
  std::vector<hall::Vec3> list;
  while (true) {
    const auto semicolon = text.find(';');
    const auto p = point(text.substr(0, semicolon));
    if (!p || list.size() == most) return std::nullopt;
    list.push_back(*p);
    if (semicolon == std::string_view::npos) return list;
    text.remove_prefix(semicolon + 1);
  }
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  auto fail = [&](std::string message) {
    line.action = Action::usage;
    line.error = std::move(message);
    return line;
  };
  bool given_seats = false, given_receivers = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      line.action = arg == "--help" ? Action::help : Action::version;
      return line;
    }
    std::string_view value;
    const auto eq = arg.find('=');
    std::string_view name = arg.substr(0, eq);
    if (name != "--source" && name != "--receiver" && name != "--receivers" && name != "--seats" &&
        name != "--fixed" && name != "--absorption" && name != "--split" && name != "--max-order")
      return fail("unknown option " + std::string(arg));
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return fail(std::string(arg) + " needs a value");
    }
    const std::string bad = std::string("bad value for ") + std::string(name) + ": " + std::string(value);
    if (name == "--source") {
      const auto v = point(value);
      if (!v) return fail(bad + " (want X,Y,Z)");
      line.options.source = *v;
    } else if (name == "--receiver" || name == "--receivers") {
      const auto v = name == "--receiver" ? points(value, 1) : points(value, max_seats);
      if (!v) return fail(bad + (name == "--receiver" ? " (want X,Y,Z)" : " (want X,Y,Z;X,Y,Z;... , 1 to " + std::to_string(max_seats) + " points)"));
      line.options.receivers = *v;
      given_receivers = true;
    } else if (name == "--seats") {
      const auto v = numbers<int>(value, 1);
      if (!v || (*v)[0] < 1 || (*v)[0] > max_seats) return fail(bad + " (want 1 to " + std::to_string(max_seats) + ")");
      line.options.seats = (*v)[0];
      given_seats = true;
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
  if (given_seats && given_receivers) return fail("give --seats or --receiver(s), not both");
  return line;
}

}  // namespace imagesource
