// The imagesource run: the mesh file read, the surfaces and the seats, the
// traces, the seats' result files written, the console report.
#include "driver.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "acoustics/sabine.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/input_files.h"
#include "hallfiles/mesh_file.h"
#include "hallfiles/paths.h"
#include "hallmodel/text.h"
#include "options.h"
#include "record_io/platform.h"
#include "record_io/record_io.h"
#include "record_io/whole_file.h"
#include "reflections.h"
#include "result_file.h"
#include "room.h"
#include "seat_traces.h"
#include "seats.h"
#include "surfaces.h"

namespace imagesource {
namespace {

using hall::cat;

constexpr std::int32_t mesh_unit = 9;
constexpr std::int32_t result_unit = 10;
// It reads what hallmesh writes and writes what treatsel reads.
constexpr std::string_view mesh_path = hallfiles::mesh_path;
constexpr std::string_view result_folder = hallfiles::seat_folder_path;

using hallfiles::seat_result_path;

Options options;

void say(const std::string& line) {
  rio::begin_write(rio::console_unit);
  rio::put_text(line);
  rio::end_write();
}

std::string point_text(hall::Vec3 p) { return cat("(", p.x, ", ", p.y, ", ", p.z, ")"); }

[[noreturn]] void refuse(const std::string& why) {
  rio::fatal(rio::Statement::read, mesh_unit, rio::err::input_limit, why);
}

hall::Vec3 above_middle_of(const SurfaceModel& model, std::int32_t label, double height) {
  for (const Surface& s : model.surfaces)
    if (s.label == label) {
      const auto corners = corners_of(model, s);
      return hall::centroid(corners) + hall::Vec3{0.0, 0.0, height};
    }
  refuse(cat("no surface carries the label ", label));
}

// The seats by the seat rule; the main tier is taken as the result file
// holds it, so that one seat stands where the single receiver always stood.
std::vector<hall::Vec3> tier_seats(const hallfiles::MeshModel& mesh, const SurfaceModel& model) {
  const Surface* main_tier = nullptr;
  for (const Surface& s : model.surfaces)
    if (s.label == hallfiles::main_tier_label) main_tier = &s;
  if (main_tier == nullptr) refuse(cat("no surface carries the label ", hallfiles::main_tier_label));
  std::vector<hallfiles::Panel> tiers = seating_tiers(mesh.panels, main_tier->element);
  tiers.front().corners = corners_of(model, *main_tier);
  return spread_seats(tiers, options.seats);
}

// Whether there is a file or folder at the host path: a removal that fails
// says nothing of that on a file system that is read-only.
bool is_there(const std::string& host) {
  const rio::platform::Calls& sys = rio::platform::calls();
  const rio::platform::Opened opened = sys.open_file(host.c_str(), rio::platform::OpenMode::read_only);
  if (opened.error == 0) sys.close_file(opened.handle);
  return opened.error != ENOENT;
}

// The files of seats past the last one, left by an earlier run with more
// seats: treatplan would take them for seats of this hall.
std::vector<std::string> remove_seats_after(std::size_t last) {
  std::vector<std::string> removed;
  for (std::size_t s = last + 1; s <= static_cast<std::size_t>(max_seats); ++s) {
    const std::string path = seat_result_path(s);
    const std::string host = hallfiles::host_path_of(path);
    const int error = rio::platform::calls().remove_file(host.c_str());
    if (error == 0) removed.push_back(path);
    // Left in place, the file would be taken for a seat of this hall.
    if (error != 0 && error != ENOENT && is_there(host))
      rio::fatal_for_file(rio::Statement::close, path, rio::err::cannot_write,
                          cat("cannot remove the seat of an earlier run: ", rio::error_reason(error)));
  }
  return removed;
}

}  // namespace

void run_imagesource(const Options& given) {
  options = given;
  const hallfiles::MeshModel mesh = hallfiles::read_mesh_file(mesh_unit, mesh_path);

  SurfaceModel model;
  try {
    const auto fixed = options.fixed_elements ? *options.fixed_elements : default_fixed_elements(mesh.panels);
    model = build_surfaces(mesh.panels, fixed, options.split_area);
  } catch (const InputError& e) {
    refuse(e.what());
  }

  std::vector<Outline> outlines;
  for (const Surface& s : model.surfaces) outlines.push_back({s.nodes.begin(), s.nodes.end()});
  const RoomShape room = analyse_room(model.nodes, outlines);
  if (!(room.volume > 0.0)) refuse("the panels enclose no room: no edge of one panel meets another's");

  std::vector<SurfaceShape> shapes;
  std::vector<double> areas;
  for (std::size_t s = 0; s < model.surfaces.size(); ++s) {
    const auto corners = corners_of(model, model.surfaces[s]);
    shapes.push_back({{corners.begin(), corners.end()}, room.facing[s]});
    areas.push_back(hall::outline_area(corners));
  }

  const hall::Vec3 source = options.source ? *options.source : above_middle_of(model, hallfiles::stage_floor_label, 1.5);
  const std::vector<hall::Vec3> seats = options.receivers.empty() ? tier_seats(mesh, model) : options.receivers;
  if (!inside_room(shapes, source)) refuse(cat("the source at ", point_text(source), " lies outside the hall"));
  for (std::size_t s = 0; s < seats.size(); ++s)
    if (!inside_room(shapes, seats[s]))
      refuse(cat(seats.size() == 1 ? std::string("the receiver") : cat("seat ", s + 1), " at ", point_text(seats[s]),
                 " lies outside the hall"));

  const std::vector<Reflectogram> traces = trace_seats(shapes, source, seats, {options.max_order, hallfiles::max_arrivals});

  RoomParameters parameters;
  parameters.volume = room.volume;
  parameters.total_area = room.total_area;
  parameters.mean_free_path = 4.0 * room.volume / room.total_area;
  parameters.reverberation_time =
      acoustics::sabine_factor * parameters.mean_free_path / (acoustics::speed_of_sound * options.absorption);
  const LevelRule rule{100.0, options.absorption};

  std::error_code ec;
  std::filesystem::create_directories(hallfiles::host_path_of(result_folder), ec);
  // A seat's file that could not take its place (a FIFO of its name) stops
  // the run before any seat's file is written or removed.
  for (std::size_t s = 0; s < seats.size(); ++s) rio::check_replaceable(result_unit, seat_result_path(s + 1));
  // The seats' files of one run are one hall: another run in the folder
  // waits until they are all in place.
  rio::FolderLock lock;
  lock.take_for(seat_result_path(1));
  const std::vector<std::string> removed = remove_seats_after(seats.size());
  for (std::size_t s = 0; s < seats.size(); ++s)
    write_result_file(result_unit, seat_result_path(s + 1), model, areas, parameters, traces[s], rule);
  lock.release();

  say(cat("imagesource: stand-in for the ray tracer (specular image sources only)"));
  say(cat("surfaces ", model.surfaces.size(), " from ", mesh.panels.size(), " panels, nodes ", model.nodes.size()));
  for (std::size_t s = 0; s < model.surfaces.size(); ++s) {
    const Surface& surface = model.surfaces[s];
    say(cat("  surface ", surface.label, " = panel ", surface.element,
            surface.pieces > 1 ? cat(" piece ", surface.piece, "/", surface.pieces) : std::string(), ", area ",
            static_cast<float>(areas[s])));
  }
  say(cat("source ", point_text(source)));
  say(cat("volume ", static_cast<float>(parameters.volume), ", surface ", static_cast<float>(parameters.total_area),
          ", mean free path ", static_cast<float>(parameters.mean_free_path)));
  say(cat("reverberation time ", static_cast<float>(parameters.reverberation_time), " s at absorption ",
          options.absorption));
  for (std::size_t s = 0; s < seats.size(); ++s) {
    say(cat("seat ", s + 1, " at ", point_text(seats[s]), ": ", seat_result_path(s + 1)));
    say(cat("  arrivals ", traces[s].arrivals.size(), " up to order ", traces[s].order));
  }
  for (const std::string& path : removed) say(cat("removed ", path, ", a seat of an earlier run"));
  say(cat("wrote ", seat_result_path(1), seats.size() > 1 ? cat(" to ", seat_result_path(seats.size())) : std::string()));
}

}  // namespace imagesource
