// "report.html": the plan of a study as one page to hand over, self-contained
// (the pictures inlined as SVG, no other file, no script) and laid out for
// A4 in print: the study and its brief, the schedule of surfaces with the
// material each winner gives them, the seats with their D and C, the
// reverberation time per band against its window, and the pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan_picture.h"
#include "study.h"

namespace hall {

struct ReportPicture {
  std::string heading;  // "The hall", ...
  std::string svg;      // the picture as written beside the report
};

struct Report {
  Study study;
  const PlanScene* scene = nullptr;  // the plan with its hall, seats and brief
  std::vector<ReportPicture> pictures;        // in the pictures' section
  std::optional<ReportPicture> bands_picture;  // with the times per band
};

std::string report_html(const Report& report);

}  // namespace hall
