// The shoebox hall of the plan tests: its mesh traced by imagesource for two
// seats, and the plans written for it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "digest/sha256.h"
#include "hallfiles/paths.h"
#include "hallfiles/result_file.h"
#include "hallmodel/geometry.h"
#include "record_io/testing.h"
#include "support/command.h"

namespace companions_test {

inline const std::string shoebox_mesh = slurp(fs::path(SHOEBOX_DIR) / "model.fre");
inline const std::string shoebox_plan = slurp(fs::path(FIXTURE_DIR) / "shoebox_plan.csv");
// A plan with six bands, two of them scored, and the brief it was made from.
inline const std::string shoebox_band_plan = slurp(fs::path(FIXTURE_DIR) / "shoebox_band_plan.csv");
inline const std::string shoebox_brief = slurp(fs::path(FIXTURE_DIR) / "shoebox_brief.toml");

// A plan with bands made for `brief`: every row's last column, its
// brief_sha256, the digest of the brief's bytes.
inline std::string for_brief(const std::string& plan, const std::string& brief) {
  const std::string digest = digest::sha256_hex(brief);
  std::string out;
  for (std::size_t at = 0, end; at < plan.size(); at = end + 1) {
    end = plan.find('\n', at);
    std::string line = plan.substr(at, end - at);
    if (at > 0) line = line.substr(0, line.rfind(',') + 1) + digest;
    out += line + '\n';
  }
  return out;
}

// The shoebox with two seats, as imagesource traces them.
inline const hall::Vec3 shoebox_source{2, 2, 2};
inline const hall::Vec3 shoebox_seats[] = {{7, 3, 1}, {5.5, 4.25, 1.5}};

inline void trace_shoebox(const ScratchFolder& folder) {
  spit(folder / "model.fre", shoebox_mesh);
  const Outcome o = run_in(folder.path(), IMAGESOURCE_PROGRAM,
                           "--fixed 1,2,3,4 --split 0 --source 2,2,2 --receivers 7,3,1;5.5,4.25,1.5");
  ASSERT_EQ(o.status, 0) << o.err;
}

// A reader of the companions run in `folder` on its file at `path`.
template <class T>
T read_in(const fs::path& folder, T (*reader)(std::int32_t, std::string_view), std::string_view path) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  T value = reader(20, path);
  rio::reset_for_testing();
  fs::current_path(here);
  return value;
}

// The arrival list for the result file in `folder`, one record per arrival
// as treatsel writes it: its time after the first arrival and an energy
// from its level.
inline std::string arrival_list_for(const fs::path& folder) {
  using Reader = hallfiles::TraceResult (*)(std::int32_t, std::string_view);
  const hallfiles::TraceResult result =
      read_in(folder, static_cast<Reader>(hallfiles::read_trace_result), hallfiles::result_path);
  std::string list;
  for (const hallfiles::TraceArrival& a : result.arrivals) {
    char record[64];
    std::snprintf(record, sizeof record, " %15.6f %15.6g\r\n", double(a.time_ms) - result.arrivals[0].time_ms,
                  std::pow(10.0, a.level_db / 10.0));
    list += record;
  }
  return list;
}

}  // namespace companions_test
