// "echogram.svg": every arrival as a vertical line at its time, as high as
// its energy in dB relative to the first arrival, with the 20, 50 and 80 ms
// marks that definition and clarity rest on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hallfiles/arrival_list.h"

namespace hall {

// The arrival's level relative to the first one, dB; nullopt for no energy.
std::optional<double> relative_level_db(const hallfiles::ListedArrival& arrival,
                                        const hallfiles::ListedArrival& first);

// `orders`, when given (one per arrival), colours each line by the number of
// reflections of its path.
std::string echogram_svg(const std::string& title, const std::vector<hallfiles::ListedArrival>& arrivals,
                         const std::vector<int>* orders);

}  // namespace hall
