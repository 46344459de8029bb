// A band hall as bytes and back, exactly, for another process of the same
// search (the ranks of a cluster run), and for the fingerprint of what a
// search was run on. Every number goes as its bits, least significant byte
// first.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/bands.h"

namespace search {

// What the seats give the search: the surfaces, their areas and codes, the
// mean free path and total area, every seat's arrivals.
std::string seat_bytes(const BandHall& hall);
// What the brief gives it: the bands, their targets, the catalogue.
std::string catalogue_bytes(const BandHall& hall);
// Both, one after the other.
std::string band_hall_bytes(const BandHall& hall);

// A band hall read back, with the seats' tables it points into.
struct OwnedBandHall {
  struct SeatTables {
    ArrivalReals energy;
    ArrivalInts reflection_count;
    ReflectionSurfaces reflection_surface;
  };
  BandHall hall;
  std::vector<std::unique_ptr<SeatTables>> tables;
};

// The hall of band_hall_bytes, or nullptr where `bytes` is not one.
std::unique_ptr<OwnedBandHall> read_band_hall_bytes(std::string_view bytes);

}  // namespace search
