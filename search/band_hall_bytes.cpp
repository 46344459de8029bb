/*
 * Flattens a hall into a run of 32-bit words and rebuilds one from them. Writer and reader go
 * through the fields in the same fixed sequence with no tags between, so a field added, dropped or
 * moved on one side has to change identically on the other. A failed read is not reported where it
 * happens: it lowers a flag that nothing raises again, and the hall is handed out only if the flag
 * held to the end.
 */
#include "search/band_hall_bytes.h"

#include <bit>
#include <cstdint>

namespace search {
namespace {

class Out {
 public:
  void put(std::uint32_t v) {
    // Shifting the value, not copying its memory, gives the same bytes whatever the host's byte
    // order: 258 goes as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) bytes_ += char((v >> (8 * i)) & 0xffu);
  }
  void put(std::int32_t v) { put(std::uint32_t(v)); }
  void put(float v) { put(std::bit_cast<std::uint32_t>(v)); }
  void put(bool v) { put(std::uint32_t(v)); }
  template <class T, std::size_t N>
  void put(const T (&values)[N]) {
    for (const T& v : values) put(v);
  }
  void put(const hallfiles::SurfaceRecord& r) {
    put(r.seq), put(r.label), put(r.corners), put(r.treatment);
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class In {
 public:
  explicit In(std::string_view bytes) : rest_(bytes) {}
  void get(std::uint32_t& v) {
    v = 0;
    if (rest_.size() < 4) {
      ok_ = false;
      return;
    }
    // Without the step through uint8_t, a byte of 0x80 or more would fill the higher bits with
    // ones where char is signed.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(rest_[std::size_t(i)])) << (8 * i);
    rest_.remove_prefix(4);
  }
  void get(std::int32_t& v) {
    std::uint32_t u;
    get(u);
    v = std::int32_t(u);
  }
  void get(float& v) {
    std::uint32_t u;
    get(u);
    v = std::bit_cast<float>(u);
  }
  void get(bool& v) {
    std::uint32_t u;
    get(u);
    if (u > 1) ok_ = false;
    v = u == 1;
  }
  template <class T, std::size_t N>
  void get(T (&values)[N]) {
    for (T& v : values) get(v);
  }
  void get(hallfiles::SurfaceRecord& r) { get(r.seq), get(r.label), get(r.corners), get(r.treatment); }
  // A count within [0, most].
  int count(int most) {
    std::int32_t n = 0;
    get(n);
    if (n < 0 || n > most) ok_ = false;
    // Zero after an earlier failure too, so a loop over the count does not run.
    return ok_ ? n : 0;
  }
  bool whole() const { return ok_ && rest_.empty(); }
  bool ok() const { return ok_; }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace

std::string seat_bytes(const BandHall& hall) {
  Out out;
  out.put(hall.surface_count);
  out.put(hall.areas.slot);
  out.put(hall.codes.slot);
  out.put(hall.free_path);
  out.put(hall.total_area);
  out.put(std::int32_t(hall.seats.size()));
  for (const SeatArrivals& seat : hall.seats) {
    out.put(seat.arrival_count), out.put(seat.index50), out.put(seat.index80);
    // A seat lacking one of the three tables is written as having none; the flag tells the reader
    // whether table words follow.
    const bool tables = seat.energy && seat.reflection_count && seat.reflection_surface;
    out.put(tables);
    if (!tables) continue;
    out.put(seat.energy->slot);
    out.put(seat.reflection_count->slot);
    for (const auto& row : seat.reflection_surface->slot) out.put(row);
  }
  return out.take();
}

std::string catalogue_bytes(const BandHall& hall) {
  Out out;
  out.put(hall.band_count);
  // Arrays go whole, whatever the counts say, so halls that differ only in entries past band_count
  // still give different bytes.
  out.put(hall.band_hz);
  out.put(hall.scored);
  out.put(hall.required);
  for (const auto& row : hall.fixed_coeff) out.put(row);
  out.put(hall.fixed_absorption);
  out.put(hall.kept_out_coeff);
  out.put(hall.tolerance);
  out.put(hall.material_count);
  for (const auto& row : hall.alpha) out.put(row);
  return out.take();
}

std::string band_hall_bytes(const BandHall& hall) { return seat_bytes(hall) + catalogue_bytes(hall); }

std::unique_ptr<OwnedBandHall> read_band_hall_bytes(std::string_view bytes) {
  auto owned = std::make_unique<OwnedBandHall>();
  BandHall& hall = owned->hall;
  In in(bytes);
  in.get(hall.surface_count);
  in.get(hall.areas.slot);
  in.get(hall.codes.slot);
  in.get(hall.free_path);
  in.get(hall.total_area);
  const int seats = in.count(1 << 16);
  // Checking ok() here stops a large count over short input from adding seat after seat.
  for (int s = 0; s < seats && in.ok(); ++s) {
    SeatArrivals seat;
    in.get(seat.arrival_count), in.get(seat.index50), in.get(seat.index80);
    bool tables = false;
    in.get(tables);
    if (tables) {
      // Each set of tables has its own allocation, so the seats' pointers stay valid when the
      // vector grows, for as long as `owned` lives.
      auto& t = *owned->tables.emplace_back(std::make_unique<OwnedBandHall::SeatTables>());
      in.get(t.energy.slot);
      in.get(t.reflection_count.slot);
      for (auto& row : t.reflection_surface.slot) in.get(row);
      seat.energy = &t.energy;
      seat.reflection_count = &t.reflection_count;
      seat.reflection_surface = &t.reflection_surface;
    }
    hall.seats.push_back(seat);
  }
  hall.band_count = in.count(max_bands);
  in.get(hall.band_hz);
  in.get(hall.scored);
  in.get(hall.required);
  for (auto& row : hall.fixed_coeff) in.get(row);
  in.get(hall.fixed_absorption);
  in.get(hall.kept_out_coeff);
  in.get(hall.tolerance);
  hall.material_count = in.count(max_materials);
  for (auto& row : hall.alpha) in.get(row);
  // Bytes left over are refused just as missing ones are.
  if (!in.whole() || hall.surface_count < 0 || hall.surface_count > max_surfaces) return nullptr;
  return owned;
}

}  // namespace search
