// The command line of imagesource.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hallmodel/geometry.h"

namespace imagesource {

struct Options {
  std::optional<hall::Vec3> source, receiver;
  std::optional<std::array<std::int32_t, 4>> fixed_elements;  // for 63, 62, 611, 612
  double absorption = 0.1;     // of every surface, for the levels
  double split_area = 100.0;   // cut panels larger than this; 0 keeps them whole
  int max_order = 10;
};

enum class Action { run, help, version, usage };

struct CommandLine {
  Action action = Action::run;
  Options options;
  std::string error;  // what was wrong, for Action::usage
};

CommandLine parse_command_line(int argc, char** argv);

}  // namespace imagesource
