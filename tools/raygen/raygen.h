// raygen: deterministic synthetic ray-trace result files.
//
// Writes a complete result file as the ray tracer exports it for one receiver
// (surfaces with their corner nodes, nodes, the five room parameters, the
// reflectogram), sized by the caller: F free surfaces, E surfaces that an
// early arrival reflects from, M arrivals of up to R reflections each. The
// mean free path is chosen so that about the wanted share of the treatment
// assignments lies within the tolerance of the required absorption.
//
// The same seed and parameters give the same file on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace raygen {

struct Params {
  std::uint64_t seed = 1;
  int free_surfaces = 20;      // F: surfaces the search treats (0..30)
  int early_surfaces = 0;      // E: reflected within 20 ms, kept out of the search
  int arrivals = 1000;         // M (0..1000)
  int max_reflections = 10;    // R: reflections of one arrival after the early ones (0..10)
  double share = 0.5;          // wanted share of assignments within the tolerance
  int unreflected = 0;         // free surfaces that no arrival reflects from
  bool equal_areas = false;    // all surfaces the same rectangle (gives ties)
  double level_offset_db = 0;  // added to every level: energies near overflow or underflow
  double duration_ms = 160;    // time of the last arrival after the direct sound
  double free_path = -1;       // used as given when not negative
  bool crlf = true;            // record ends: CR LF as the ray tracer writes them, else LF
  // Seats of one hall: seat 1 is the file above; every other seat has the
  // same surfaces, nodes and room parameters and a reflectogram of its own.
  int seat = 1;
  // Free surfaces that the early arrivals of every seat after the first
  // reflect from besides the fixed and early ones, a choice of each seat's
  // own (so that the hall keeps more surfaces out than seat 1 alone would).
  int seat_early = 0;
};

struct Summary {
  int surface_count = 0;
  int node_count = 0;
  double total_area = 0;  // square metres
  double free_path = 0;   // metres, as written
  double share = 0;       // estimated share of assignments within the tolerance
};

// A hall's parameters by its size: the seed, F free and E early surfaces,
// M arrivals of up to R reflections each and the wanted share; the others
// as above.
Params sized(std::uint64_t seed, int free, int early, int arrivals, int reflections, double share);

// Checks the parameters against the program's limits; empty when they fit,
// else a message saying which one does not.
std::string check(const Params& params);

// The file's text. The parameters must pass check().
std::string generate(const Params& params, Summary* summary = nullptr);

}  // namespace raygen
