// What a run left in a folder, checked by the treatplan tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs/process.h"
#include "record_io/whole_file.h"

namespace treatplan_test {

// The folder's lock, which a run that wrote a plan leaves there.
inline const std::string lock_file(rio::folder_lock_name);

// The folder holds exactly `names`, nothing written besides.
inline void expect_only(const std::filesystem::path& folder, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  EXPECT_EQ(hall_test::names_in(folder), names);
}

}  // namespace treatplan_test
