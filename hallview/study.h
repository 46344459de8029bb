// The study a run of hallview draws: the folder that stands for drive C:,
// named by its last name in every picture's title and in the report, the
// same bytes on every host, wherever the folder lies.
#pragma once

#include <string>

namespace hall {

struct Study {
  std::string name;  // "lecture-hall", or "drive C" where the study is the drive's root
};

Study this_study();

}  // namespace hall
