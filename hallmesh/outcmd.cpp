/*
 * Writes the panels as a macro of text commands, one layout for each kind of record. outcmd opens
 * the unit first, because the helpers write to it without opening it themselves. Each panel's
 * nodes go out before the element that joins them, and the corner labels are the link between the
 * two.
 */
#include "hallmesh/outcmd.h"

#include <string_view>

#include "hallfiles/paths.h"
#include "record_io/record_io.h"

namespace hallmesh {

using hallfiles::macro_unit;
using hallfiles::macro_path;

namespace {

// Inside a quoted layout text a doubled quote stands for one quote, so ''law'' reaches the file as
// 'law'.
constexpr std::string_view header_layout = "('New Name ''law'' Model 1 File law.rdb  Return ')";
// Each slash ends a record, so one node spreads over several lines of the macro.
constexpr std::string_view node_layout =
    "('Mesh Node ',I5,/,'Position',3E10.3,' Return',/,' Return',/)";
constexpr std::string_view element_layout =
    "('Mesh Element ',I3,'  Connectivity  ',I4,',',I4,',',I4,',',I4,'  Return  Return',/)";
constexpr std::string_view save_layout = "('Save  Return ')";

void write_command(std::string_view layout) {
  rio::begin_write(macro_unit, layout);
  rio::end_write();
}

void write_node(const PanelCorner& corner) {
  rio::begin_write(macro_unit, node_layout);
  rio::put_integer(corner.label);
  rio::put_real(corner.x);
  rio::put_real(corner.y);
  rio::put_real(corner.z);
  rio::end_write();
}

// The element's nodes run once around the panel's edge: (1,1), (1,2), (2,2),
// (2,1).
void write_element(std::int32_t panel, const PanelCorners& panel_corners) {
  rio::begin_write(macro_unit, element_layout);
  rio::put_integer(panel);
  rio::put_integer(panel_corners(panel, 1, 1).label);
  rio::put_integer(panel_corners(panel, 1, 2).label);
  rio::put_integer(panel_corners(panel, 2, 2).label);
  rio::put_integer(panel_corners(panel, 2, 1).label);
  rio::end_write();
}

}  // namespace

void outcmd(const std::int32_t& panel_count, const PanelCorners& panel_corners) {
  rio::open_unit(macro_unit, macro_path);
  write_command(header_layout);
  for (std::int32_t k = 1; k <= panel_count; ++k) {
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) write_node(panel_corners(k, i, j));
    }
    write_element(k, panel_corners);
  }
  write_command(save_layout);
}

}  // namespace hallmesh
