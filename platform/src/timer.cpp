// Periodic timers on the backend's millisecond clock.
#include "platform/timer.h"
#include <algorithm>
#include <set>
#include "platform/backend.h"
#include "internal.h"

namespace plat {
namespace {

// Live timers; a timer leaves this set when stopped or destroyed. Never freed:
// a game may keep a timer in a static that is destroyed after this set would be.
std::set<Timer*>& Live() {
    static auto* live = new std::set<Timer*>;
    return *live;
}

// Sleeping in small steps keeps window events flowing during a wait.
constexpr int kSleepStepMs = 4;

}  // namespace

namespace detail {
void ResetTimers() {
    for (Timer* t : Live()) t->live = false;
    Live().clear();
}
}  // namespace detail

TTimer CreateTimer(float hz) {
    if (!(hz > 0.0f) || Live().size() >= static_cast<std::size_t>(kMaxTimers)) return nullptr;
    const float period = 1000.0f / hz;
    TTimer t(new Timer(), [](Timer* p) {
        Live().erase(p);
        delete p;
    });
    t->period_ms = std::max(1, period >= 2147483647.0f ? 2147483647 : static_cast<int>(period));
    t->start_ms = CurrentBackend().Millis();
    t->seen_ticks = 0;
    t->live = true;
    Live().insert(t.get());
    return t;
}

int Timer::Wait() {
    Backend& b = CurrentBackend();
    b.PumpEvents();
    if (!live || period_ms <= 0) return 0;
    for (;;) {
        const std::int64_t now = b.Millis();
        const std::int64_t ticks = (now - start_ms) / period_ms;
        if (ticks > seen_ticks) {
            const std::int64_t n = ticks - seen_ticks;
            seen_ticks = ticks;
            return static_cast<int>(std::min<std::int64_t>(n, 2147483647));
        }
        const std::int64_t next = start_ms + (seen_ticks + 1) * period_ms;
        b.Sleep(static_cast<int>(std::min<std::int64_t>(next - now, kSleepStepMs)));
        b.PumpEvents();
        if (!live) return 0;
    }
}

void Timer::Stop() {
    if (!live) return;
    live = false;
    Live().erase(this);
}

int WaitTimer(const TTimer& t) { return t ? t->Wait() : 0; }
void StopTimer(const TTimer& t) {
    if (t) t->Stop();
}
int LiveTimerCount() { return static_cast<int>(Live().size()); }

std::int32_t MilliSecs() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(CurrentBackend().Millis()));
}
void Delay(int ms) {
    if (ms > 0) CurrentBackend().Sleep(ms);
}

}  // namespace plat
