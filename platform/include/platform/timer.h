#pragma once
// Periodic timers and the millisecond clock.
#include <cstdint>
#include <memory>

namespace plat {

constexpr int kMaxTimers = 16;

class Timer;
using TTimer = std::shared_ptr<Timer>;

// Period 1000 / hz truncated to whole ms. Returns null when 16 timers are live.
TTimer CreateTimer(float hz);
// Returns as soon as the timer has ticked since the previous wait (at once when a
// tick passed meanwhile); missed ticks are not made up. Window events are
// processed meanwhile. Returns the ticks since the previous wait.
int WaitTimer(const TTimer& t);
void StopTimer(const TTimer& t);
int LiveTimerCount();

class Timer {
public:
    int Wait() ;
    void Stop();
    int period_ms = 0;
    std::int64_t start_ms = 0;
    std::int64_t seen_ticks = 0;
    bool live = true;
};

// Milliseconds of the backend's clock, which runs independently of the
// program (with the SDL backend: since the machine started), as a 32-bit
// counter that wraps. Timers and Flip keep their own 64-bit time.
std::int32_t MilliSecs();
void Delay(int ms);

}  // namespace plat
