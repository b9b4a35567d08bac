// The program's one random generator: xoshiro256** seeded through splitmix64.
#include "platform/random.h"
#include <cmath>
#include <cstdint>
#include <utility>

namespace plat {
namespace {

std::uint64_t g_state[4];

// Each call advances x by the constant before mixing, so SeedRnd's four calls give four different
// words.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t Next() {
    // The output is taken from g_state[1] before the state is updated.
    const std::uint64_t result = Rotl(g_state[1] * 5, 7) * 9;
    const std::uint64_t t = g_state[1] << 17;
    g_state[2] ^= g_state[0];
    g_state[3] ^= g_state[1];
    g_state[1] ^= g_state[2];
    g_state[0] ^= g_state[3];
    g_state[2] ^= t;
    g_state[3] = Rotl(g_state[3], 45);
    return result;
}

// Runs at static initialisation, so Rand and Rnd work even if SeedRnd is never called.
struct Seeder {
    Seeder() { SeedRnd(0x1234567); }
} g_seeder;

}  // namespace

void SeedRnd(std::int64_t seed) {
    std::uint64_t x = static_cast<std::uint64_t>(seed);
    for (auto& s : g_state) s = SplitMix(x);
}

int Rand(int min, int max) {
    // Reversed bounds are accepted: Rand(5, 1) draws from 1 to 5.
    if (max < min) std::swap(min, max);
    // The range is computed in 64 bits, so Rand(INT_MIN, INT_MAX) gives 2^32 without overflow.
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t r;
    // Draws at or above limit are drawn again, so the accepted draws cover a whole multiple of
    // range.
    do r = Next(); while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % range));
}

double Rnd(double a, double b) {
    double lo = a, hi = b;
    if (hi < lo) std::swap(lo, hi);
    // The top 53 bits are scaled by 2^-53.
    const double u = static_cast<double>(Next() >> 11) * 0x1.0p-53;  // [0, 1)
    const double r = lo + u * (hi - lo);
    // Rounding can make r equal hi; lo is returned then, so the result stays in [lo, hi), and
    // equal bounds return lo.
    return r < hi ? r : lo;
}

}  // namespace plat
