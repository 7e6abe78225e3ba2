#pragma once
// How far out a place may lie. No screen comes near it, and every sum or
// product of such places with sizes, scales and zooms stays finite, so a place
// computed from extreme input can never turn into infinity, which no backup
// can hold.

#include <cmath>

namespace quova {

inline constexpr double kFarthestPlace = 1e9;

// The nearest value within ±kFarthestPlace; infinity gives the bound on its
// side, and a value that is not a number gives the negative bound.
inline double within_reach(double value) { return std::fmin(std::fmax(value, -kFarthestPlace), kFarthestPlace); }

}  // namespace quova
