/*
 * Turns the texts of the command line into checked run options, in two stages. First each option
 * is bound to a plain text field, so that CLI11 only collects; after its parse, read_options
 * converts the texts, tests their ranges and words the complaint. Lists are read in layers:
 * semicolons part the points, commas part the numbers within one. An option that was not given
 * leaves its default untouched.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <string>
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
    // from_chars stops at the first character that does not fit, so the end test refuses "1.5x",
    // and "2.5" where an integer is wanted. An empty part, as in "1,,2" or after a trailing comma,
    // fails too.
    if (ec != std::errc{} || end != part.data() + part.size() || part.empty()) return std::nullopt;
    // from_chars also reads "inf" and "nan" as floating values; infinity would pass a test such as
    // >= 0 further on.
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(value)) return std::nullopt;
    values.push_back(value);
    // Leaving before remove_prefix matters: npos + 1 wraps to 0, nothing would be cut off and the
    // loop would never end.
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
    // The count is tested before the point is added, so one point too many refuses the whole list
    // instead of being dropped: with `most` 1, "1,2,3;4,5,6" fails. A trailing semicolon leaves an
    // empty text, which is no point.
    if (!p || list.size() == most) return std::nullopt;
    list.push_back(*p);
    if (semicolon == std::string_view::npos) return list;
    text.remove_prefix(semicolon + 1);
  }
}

}  // namespace

void add_options(CLI::App& app, OptionTexts& texts) {
  const std::string most = std::to_string(max_seats);
  app.add_option("--source", texts.source, "Source position (default 1.5 above the middle of surface 62)")
      ->type_name("X,Y,Z");
  app.add_option("--seats", texts.seats, "N receivers (1 to " + most + ") spread over the tiers (default 1)")
      ->type_name("N");
  app.add_option("--receiver", texts.receiver, "One receiver of one's own instead")->type_name("X,Y,Z");
  app.add_option("--receivers", texts.receivers, "Receivers of one's own, seats 1, 2, ... in that order")
      ->type_name("X,Y,Z;X,Y,Z;...");
  app.add_option("--fixed", texts.fixed, "Mesh elements that take the labels 63, 62, 611 and 612")
      ->type_name("A,B,C,D");
  app.add_option("--absorption", texts.absorption, "Absorption coefficient of every panel, 0 < A < 1 (default 0.1)")
      ->type_name("A");
  app.add_option("--split", texts.split,
                 "Cut panels but the fixed ones larger than AREA into equal parts (default 100; 0: none)")
      ->type_name("AREA");
  // Limit and default come from the constants and from a fresh Options, so this help follows them;
  // the defaults named in the other help texts are typed by hand.
  app.add_option("--max-order", texts.max_order,
                 "Highest reflection order, 0 to " + std::to_string(hallfiles::max_reflections) + " (default " +
                     std::to_string(Options{}.max_order) + ")")
      ->type_name("N");
}

// Returns an empty text on success, otherwise the first fault found. Fields set before that fault
// stay set.
std::string read_options(const OptionTexts& texts, Options& options) {
  const auto bad = [](std::string_view name, const std::string& value, std::string_view want) {
    return "bad value for " + std::string(name) + ": " + value + " (" + std::string(want) + ")";
  };
  const std::string most = std::to_string(max_seats);
  // Conflicts are reported ahead of bad values. They also keep the two receiver options, which
  // fill the same list, from overwriting each other.
  if (texts.seats && (texts.receiver || texts.receivers)) return "give --seats or --receiver(s), not both";
  if (texts.receiver && texts.receivers) return "give --receiver or --receivers, not both";
  if (texts.source) {
    const auto v = point(*texts.source);
    if (!v) return bad("--source", *texts.source, "want X,Y,Z");
    options.source = *v;
  }
  if (texts.receiver) {
    const auto v = points(*texts.receiver, 1);
    if (!v) return bad("--receiver", *texts.receiver, "want X,Y,Z");
    options.receivers = *v;
  }
  if (texts.receivers) {
    const auto v = points(*texts.receivers, max_seats);
    if (!v) return bad("--receivers", *texts.receivers, "want X,Y,Z;X,Y,Z;... , 1 to " + most + " points");
    options.receivers = *v;
  }
  if (texts.seats) {
    const auto v = numbers<int>(*texts.seats, 1);
    if (!v || (*v)[0] < 1 || (*v)[0] > max_seats) return bad("--seats", *texts.seats, "want 1 to " + most);
    options.seats = (*v)[0];
  }
  if (texts.fixed) {
    const auto v = numbers<std::int32_t>(*texts.fixed, 4);
    if (!v) return bad("--fixed", *texts.fixed, "want four element numbers E63,E62,E611,E612");
    options.fixed_elements = std::array<std::int32_t, 4>{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
  }
  if (texts.absorption) {
    const auto v = numbers<double>(*texts.absorption, 1);
    // Zero is shut out because the run divides by the absorption to get the reverberation time.
    if (!v || !((*v)[0] > 0.0 && (*v)[0] < 1.0)) return bad("--absorption", *texts.absorption, "want 0 < A < 1");
    options.absorption = (*v)[0];
  }
  if (texts.split) {
    const auto v = numbers<double>(*texts.split, 1);
    // Zero is let through, being the way to ask for no cutting.
    if (!v || !((*v)[0] >= 0.0)) return bad("--split", *texts.split, "want an area >= 0");
    options.split_area = (*v)[0];
  }
  if (texts.max_order) {
    const auto v = numbers<int>(*texts.max_order, 1);
    if (!v || (*v)[0] < 0 || (*v)[0] > hallfiles::max_reflections)
      return bad("--max-order", *texts.max_order, "want 0 to " + std::to_string(hallfiles::max_reflections));
    options.max_order = (*v)[0];
  }
  return {};
}

}  // namespace imagesource
