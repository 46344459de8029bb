/*
 * Writes the panels as a mesh file in which the sections follow a set order: heading lines,
 * counts, nodes, elements. outfree opens the unit and hands the same panel count to each section,
 * so the totals announced near the top agree with the records below them. Elements find their
 * nodes through the corner labels, not through the running number of the node records.
 */
#include "hallmesh/outfree.h"

#include <string_view>

#include "hallfiles/mesh_format.h"
#include "hallfiles/paths.h"
#include "record_io/record_io.h"

namespace hallmesh {

using hallfiles::mesh_unit;
using hallfiles::mesh_path;

namespace {

constexpr std::int32_t nodes_per_element = hallfiles::mesh_corners_per_element;
constexpr std::int32_t element_type = 24;  // a four-node surface element

void write_free_text(std::string_view text) {
  rio::begin_write(mesh_unit);
  rio::put_text(text);
  rio::end_write();
}

void write_laid_out_text(std::string_view layout, std::string_view text) {
  rio::begin_write(mesh_unit, layout);
  rio::put_text(text);
  rio::end_write();
}

// The node total holds only while nodes_per_element equals the four records that write_nodes puts
// out for a panel: 13 panels announce 52 nodes.
void write_counts(std::int32_t panel_count) {
  rio::begin_write(mesh_unit, "(3I10)");
  rio::put_integer(nodes_per_element * panel_count);
  rio::put_integer(panel_count);
  rio::put_integer(nodes_per_element);
  rio::end_write();
}

void write_nodes(std::int32_t panel_count, const PanelCorners& panel_corners) {
  // Runs on across panels without a gap, unlike the labels: the first corner of panel 2 has seq 5
  // and label 211.
  std::int32_t seq = 0;
  for (std::int32_t k = 1; k <= panel_count; ++k) {
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        const PanelCorner& corner = panel_corners(k, i, j);
        seq = seq + 1;
        rio::begin_write(mesh_unit, "(2I10,3E20.8)");
        rio::put_integer(seq);
        rio::put_integer(corner.label);
        rio::put_real(corner.x);
        rio::put_real(corner.y);
        rio::put_real(corner.z);
        rio::end_write();
      }
    }
  }
}

// An element refers to its nodes by label, once around the panel's edge:
// (1,1), (1,2), (2,2), (2,1).
void write_elements(std::int32_t panel_count, const PanelCorners& panel_corners) {
  for (std::int32_t k = 1; k <= panel_count; ++k) {
    rio::begin_write(mesh_unit, "(8I10)");
    // The panel number fills both leading fields, where a node record carries two different
    // numbers.
    rio::put_integer(k);
    rio::put_integer(k);
    rio::put_integer(element_type);
    rio::put_integer(nodes_per_element);
    rio::put_integer(panel_corners(k, 1, 1).label);
    rio::put_integer(panel_corners(k, 1, 2).label);
    rio::put_integer(panel_corners(k, 2, 2).label);
    rio::put_integer(panel_corners(k, 2, 1).label);
    rio::end_write();
  }
}

}  // namespace

void outfree(const std::int32_t& panel_count, const PanelCorners& panel_corners) {
  rio::open_unit(mesh_unit, mesh_path);
  for (std::string_view line : hallfiles::mesh_heading_lines) write_free_text(line);
  write_counts(panel_count);
  write_laid_out_text("(A5)", hallfiles::mesh_nodes_heading);
  write_nodes(panel_count, panel_corners);
  write_laid_out_text("(A8)", hallfiles::mesh_elements_heading);
  write_elements(panel_count, panel_corners);
}

}  // namespace hallmesh
