// "plan.svg": the plan's definition winner drawn on the hall. The surfaces
// of the result file in the colour of the treatment code the winner gives
// them, the legend saying what each code is and its absorption coefficient,
// the source and the seats marked, each seat's D and C beside it. A plan
// with bands colours a free surface by its material, and its legend names
// the brief's materials and gives every coefficient per band.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "brief/brief.h"
#include "hallfiles/plan_file.h"
#include "hallfiles/result_file.h"

namespace hall {

struct PlanScene {
  const hallfiles::Plan* plan = nullptr;
  const hallfiles::TraceResult* surfaces = nullptr;  // seat 1's file: the hall's surfaces
  std::optional<Vec3> source;
  std::vector<std::optional<Vec3>> seats;  // per seat of the plan; nullopt where its file does not tell
  std::string plan_path, result_path;      // as the captions name them
  std::string study;                       // the study's name, for the title
  const brief::Brief* brief = nullptr;     // with bands: the brief of the plan, of its bands and materials
};

// The plan's winners as every picture of it marks them.
struct WinnerMark {
  const hallfiles::PlanRow* row;
  const char* name;
  const char* colour;
};
std::vector<WinnerMark> winner_marks(const hallfiles::Plan& plan);

std::string plan_svg(const PlanScene& scene);

// "(5.0, -4.0, 2.7)": a point of the hall as the pictures give it.
std::string point_text(Vec3 p);

// "D 52.1 %, C -0.4 dB"
std::string score_text(float definition, float clarity);

// The same for a seat of a plan row, or that the seat had no arrivals.
std::string seat_score_text(const hallfiles::SeatScore& score);

}  // namespace hall
