/*
 * Runs the treatment selection from the ray-trace result file to the two reported assignments, all
 * of it on one set of tables that the stages fill in turn. A full run reads the hall, writes the
 * arrival list, hands the tables to the search and prints what the search left in them. Preparing
 * a seat takes the same reading path, but stops at the start of the search and prints and writes
 * nothing of its own.
 */
#include "treatsel/driver.h"

#include "hallfiles/criteria_range.h"
#include "hallfiles/paths.h"
#include "record_io/record_io.h"
#include "treatsel/console.h"
#include "treatsel/materials.h"
#include "treatsel/raydata.h"
#include "treatsel/reflectogram.h"
#include "treatsel/reorder.h"
#include "treatsel/revenqu.h"
#include "treatsel/revtime.h"
#include "treatsel/search_steps.h"
#include "treatsel/totarea.h"

namespace treatsel {

using hallfiles::arrival_list_unit;
using hallfiles::arrival_list_path;

namespace {

// One record per arrival: its time relative to the first arrival and its
// energy. An existing file is cut at the first record; with no arrivals it is
// connected and left as it was.
void write_arrival_list(const Tables& t) {
  rio::open_unit(arrival_list_unit, arrival_list_path);
  for (int i = 1; i <= t.arrival_count; ++i) {
    rio::begin_write(arrival_list_unit);
    rio::put_real(t.arrival_time(i));
    rio::put_real(t.arrival_energy(i));
    rio::end_write();
  }
}

// Lines come out in slot order, so after reorder the four fixed elements come first.
void report_assignment(const SurfaceTable& assignment, std::int32_t surface_count) {
  for (int p = 1; p <= surface_count; ++p) {
    console::line(assignment(p).label, assignment(p).treatment);
  }
}

// The stages up to the search, on the result file at `path`.
void read_hall(Tables& t, std::string_view path, rio::PathKind kind) {
  materials(t.material_table);
  t.target_time = target_reverberation_time;
  // The search replaces a best value only by a strictly better one, so both starting values must
  // be in place before it begins.
  t.best_definition = hallfiles::starting_definition;
  t.best_clarity = hallfiles::starting_clarity;

  // raydata, revenqu and reflectogram read consecutive sections of one open file, so their order
  // is the file's order.
  raydata_from(path, kind, t.surface_count, t.file_seq, t.file_label, t.surfaces, t.node_count, t.corner_labels,
               t.node_seq_in, t.node_label_in, t.node_x_in, t.node_y_in, t.node_z_in, t.nodes);
  revenqu(t.room_param1, t.free_path, t.arrival_count);
  console::line(" So far ");

  // Must come before reflectogram, which turns reflected labels into the slot numbers given here;
  // surfaces moved afterwards would leave those numbers pointing at the wrong records.
  reorder(t.surfaces, t.surface_count, t.node_count, t.nodes);
  totarea(t.nodes, t.surfaces, t.surface_count, t.total_area, t.areas);
  console::line(t.total_area, t.free_path, t.room_param1);
  console::line("THIS FAR A");
  console::line(t.arrival_count);

  reflectogram(t.arrival_count, t.arrival_time, t.arrival_level, t.reflection_count,
               t.reflection_surface, t.arrival_energy, t.index20, t.index50, t.index80,
               t.surface_count, t.surfaces);
}

}  // namespace

SearchStart prepare_seat(std::string_view path, rio::PathKind kind, Tables& t) {
  const console::Quiet quiet;
  read_hall(t, path, kind);
  return begin_search(search_items_of(t));
}

void run_treatsel(Tables& t, SearchStage search) {
  read_hall(t, hallfiles::result_path, rio::PathKind::system);
  write_arrival_list(t);
  console::line(t.index20, t.index50, t.index80);

  // The items refer to the tables themselves, so the winners are read back from `t` below.
  search(search_items_of(t));

  console::line("definmax", t.best_definition);
  console::line(" Surface treatments for maximum definition");
  report_assignment(t.best_definition_surfaces, t.surface_count);
  console::line("clarity", t.best_clarity);
  console::line(" Surface treatments for optimum clarity");
  report_assignment(t.best_clarity_surfaces, t.surface_count);

  rio::close_unit(arrival_list_unit);
}

}  // namespace treatsel
