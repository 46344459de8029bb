#include "treatplan/seat.h"

#include "record_io/record_io.h"
#include "treatsel/console.h"
#include "treatsel/materials.h"
#include "treatsel/raydata.h"
#include "treatsel/reflectogram.h"
#include "treatsel/reorder.h"
#include "treatsel/revenqu.h"
#include "treatsel/totarea.h"

namespace treatplan {
namespace {

// The stages print their echo lines while this lives; treatplan's console
// holds its own report.
class QuietStages {
 public:
  QuietStages() : was_(treatsel::console::shown) { treatsel::console::shown = false; }
  ~QuietStages() { treatsel::console::shown = was_; }
  QuietStages(const QuietStages&) = delete;
  QuietStages& operator=(const QuietStages&) = delete;

 private:
  bool was_;
};

}  // namespace

std::string fault_note(const Seat& seat) { return "at the seat of " + seat.path; }

void read_seat(Seat& seat) {
  using namespace treatsel;
  Tables& t = seat.tables;
  const QuietStages quiet;
  rio::set_math_fault_note(fault_note(seat));
  materials(t.material_table);
  t.target_time = target_reverberation_time;
  t.best_definition = 0.0f;
  t.best_clarity = 50.0f;
  raydata_from(seat.path, seat.path_kind, t.surface_count, t.file_seq, t.file_label, t.surfaces, t.node_count,
               t.corner_labels, t.node_seq_in, t.node_label_in, t.node_x_in, t.node_y_in, t.node_z_in,
               t.nodes);
  revenqu(t.room_param1, t.free_path, t.arrival_count);
  reorder(t.surfaces, t.surface_count, t.node_count, t.nodes);
  totarea(t.nodes, t.surfaces, t.surface_count, t.total_area, t.areas);
  reflectogram(t.arrival_count, t.arrival_time, t.arrival_level, t.reflection_count, t.reflection_surface,
               t.arrival_energy, t.index20, t.index50, t.index80, t.surface_count, t.surfaces);
  seat.start = begin_search(search_items_of(t));
}

}  // namespace treatplan
