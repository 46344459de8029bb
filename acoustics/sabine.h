// Sabine's formula in its mean-free-path form: a hall of surface S and mean
// free path l (volume V = l S / 4) with absorption A has the reverberation
// time
//   T = (l x sabine_factor x S) / (speed_of_sound x A),
// sabine_factor being 6 ln 10 as the hall's rules write it. These constants
// are the only ones of the formula; the single-precision rules below take
// them as single-precision reals, the tools that work in double as they are.
#pragma once

namespace acoustics {

inline constexpr double sabine_factor = 13.8;
inline constexpr double speed_of_sound = 340.0;  // m/s

// The reverberation time treatsel's search aims at, seconds.
inline constexpr double target_reverberation_time = 1.6;

// A_req = ((l x 13.8) / (T x 340)) x S, evaluated in double and stored: the
// formula solved for the absorption that gives the time T.
float required_absorption(float free_path, float target_time, float total_area);
// The same before it is stored, which overflows for a value beyond single
// precision.
double unrounded_required_absorption(float free_path, float target_time, float total_area);

// T = ((l x 13.8) x S) / (340 x A), four single-precision steps.
float reverberation_time(float free_path, float total_area, float absorption);

}  // namespace acoustics
