#pragma once
// Degree trigonometry, as the games' angles are degrees.
#include <cmath>
#include <numbers>

namespace plat {

inline double SinD(double deg) { return std::sin(deg * (std::numbers::pi / 180.0)); }
inline double CosD(double deg) { return std::cos(deg * (std::numbers::pi / 180.0)); }

}  // namespace plat
