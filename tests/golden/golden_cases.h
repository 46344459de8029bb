// The golden cases of treatplan --brief: seats and a brief each, whose
// plan.csv is kept in cases/<name>/ as the band search wrote it when the
// case was made.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace golden {

struct GoldenCase {
  std::string name;
  // Writes the case's inputs, all but the brief, into an empty run folder.
  std::function<void(const std::filesystem::path& folder)> write_inputs;
  // The brief's text for the inputs in `folder`: taken when the golden
  // files are made; a run reads the case's brief.toml.
  std::function<std::string(const std::filesystem::path& folder)> brief;
  // treatplan's arguments after "--brief brief.toml -o out".
  std::vector<std::string> arguments = {};
  // Run only when HALL_GOLDEN_LARGE is set: the build of the golden files
  // takes minutes on a few cores for these.
  bool large = false;
};
void PrintTo(const GoldenCase& c, std::ostream* os);

const std::vector<GoldenCase>& golden_cases();

}  // namespace golden
