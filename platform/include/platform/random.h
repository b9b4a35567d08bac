#pragma once
// The one random generator of a program.
#include <cstdint>

namespace plat {

void SeedRnd(std::int64_t seed);
// Whole number from min to max inclusive; bounds swapped when max < min.
int Rand(int min, int max);
// Real number from a (included) to b (excluded).
double Rnd(double a = 1.0, double b = 0.0);

}  // namespace plat
