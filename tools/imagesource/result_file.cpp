// Each record as the ray tracer writes it (the values that the treatment
// search passes over carry what this tool knows there):
//   surface count; per surface: sequence number, label, area, four node labels
//   node count; per node: sequence number, label, x, y, z, then a tail of
//     three zeros
//   volume; total area; mean free path; reverberation time; arrival count
//   per arrival: sequence number, time (ms), level (dB), path length,
//     reflection count; a tail: the image source's x, y, z and the
//     reflection loss (dB); per reflection: surface label and the
//     reflection point's x, y, z
#include "result_file.h"

#include <cmath>

#include "acoustics/sabine.h"
#include "record_io/record_io.h"
#include "record_io/whole_file.h"

namespace imagesource {

double arrival_time_ms(const Arrival& a) { return a.path_length / acoustics::speed_of_sound * 1000.0; }

double reflection_loss_db(const Arrival& a, const LevelRule& rule) {
  return static_cast<double>(a.reflections.size()) * 10.0 * std::log10(1.0 - rule.absorption);
}

// Spherical spreading from a source of the given power: Lp = Lw - 11 - 20 lg r.
double arrival_level_db(const Arrival& a, const LevelRule& rule) {
  return rule.power_level - 11.0 - 20.0 * std::log10(a.path_length) + reflection_loss_db(a, rule);
}

namespace {

void put_point(hall::Vec3 p) {
  rio::put_real(static_cast<float>(p.x));
  rio::put_real(static_cast<float>(p.y));
  rio::put_real(static_cast<float>(p.z));
}

void write_value(std::int32_t unit, double value) {
  rio::begin_write(unit);
  rio::put_real(static_cast<float>(value));
  rio::end_write();
}

}  // namespace

void write_result_file(std::int32_t unit, std::string_view path, const SurfaceModel& model,
                       const std::vector<double>& areas, const RoomParameters& room,
                       const Reflectogram& reflectogram, const LevelRule& rule) {
  rio::open_replacement(unit, path);

  rio::begin_write(unit);
  rio::put_integer(static_cast<std::int32_t>(model.surfaces.size()));
  rio::end_write();
  for (std::size_t s = 0; s < model.surfaces.size(); ++s) {
    const Surface& surface = model.surfaces[s];
    rio::begin_write(unit);
    rio::put_integer(static_cast<std::int32_t>(s + 1));
    rio::put_integer(surface.label);
    rio::put_real(static_cast<float>(areas[s]));
    for (int n : surface.nodes) rio::put_integer(model.node_labels[n]);
    rio::end_write();
  }

  rio::begin_write(unit);
  rio::put_integer(static_cast<std::int32_t>(model.nodes.size()));
  rio::end_write();
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    rio::begin_write(unit);
    rio::put_integer(static_cast<std::int32_t>(n + 1));
    rio::put_integer(model.node_labels[n]);
    put_point(model.nodes[n]);
    rio::end_write();
    rio::begin_write(unit);
    put_point({});
    rio::end_write();
  }

  write_value(unit, room.volume);
  write_value(unit, room.total_area);
  write_value(unit, room.mean_free_path);
  write_value(unit, room.reverberation_time);
  rio::begin_write(unit);
  rio::put_integer(static_cast<std::int32_t>(reflectogram.arrivals.size()));
  rio::end_write();

  for (std::size_t i = 0; i < reflectogram.arrivals.size(); ++i) {
    const Arrival& a = reflectogram.arrivals[i];
    rio::begin_write(unit);
    rio::put_integer(static_cast<std::int32_t>(i + 1));
    rio::put_real(static_cast<float>(arrival_time_ms(a)));
    rio::put_real(static_cast<float>(arrival_level_db(a, rule)));
    rio::put_real(static_cast<float>(a.path_length));
    rio::put_integer(static_cast<std::int32_t>(a.reflections.size()));
    rio::end_write();
    rio::begin_write(unit);
    put_point(a.image);
    rio::put_real(static_cast<float>(reflection_loss_db(a, rule)));
    rio::end_write();
    for (const Reflection& r : a.reflections) {
      rio::begin_write(unit);
      rio::put_integer(model.surfaces[r.surface].label);
      put_point(r.point);
      rio::end_write();
    }
  }
  rio::commit_replacement(unit, path);
}

}  // namespace imagesource
