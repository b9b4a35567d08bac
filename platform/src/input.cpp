// Polled keyboard and mouse state, fed by the backend.
#include "platform/input.h"
#include "platform/backend.h"
#include "internal.h"

namespace plat {
namespace {

constexpr int kKeys = 256;
constexpr int kButtons = 4;
// Counts stop rising at this cap instead of wrapping past the largest int.
constexpr int kMaxHits = 1 << 20;  // a count, not a queue: nothing grows

// Held flags plus presses counted since each counter was last read; KeyHit and MouseHit zero their
// own counter.
struct InputState {
    bool key_down[kKeys] = {};
    int key_hits[kKeys] = {};
    bool mouse_down[kButtons] = {};
    int mouse_hits[kButtons] = {};
    int mouse_x = 0, mouse_y = 0;
    bool close_requested = false;
};
InputState in;

bool KeyValid(int key) { return key >= 0 && key < kKeys; }
// Index 0 is never a valid button, so codes run 1 to 3 in arrays of four.
bool ButtonValid(int b) { return b >= 1 && b < kButtons; }

}  // namespace

namespace detail {
void ResetInputState() { in = InputState{}; }
}  // namespace detail

namespace input_feed {
void KeyDown(int key) {
    if (!KeyValid(key)) return;
    // Only an up-to-down change counts: the events down, down, up, down give a count of 2.
    if (!in.key_down[key] && in.key_hits[key] < kMaxHits) ++in.key_hits[key];
    in.key_down[key] = true;
}
void KeyUp(int key) {
    if (KeyValid(key)) in.key_down[key] = false;
}
void MouseMove(int x, int y) {
    in.mouse_x = x;
    in.mouse_y = y;
}
void MouseButton(int button, bool down) {
    if (!ButtonValid(button)) return;
    // A release never counts, and a press while already held is not counted again.
    if (down && !in.mouse_down[button] && in.mouse_hits[button] < kMaxHits) ++in.mouse_hits[button];
    in.mouse_down[button] = down;
}
void CloseRequest() { in.close_requested = true; }
}  // namespace input_feed

void PollSystem() { CurrentBackend().PumpEvents(); }

// Pumps the backend first so presses up to this moment are included, then returns and zeroes the
// count; a second call with no new press returns 0.
int KeyHit(int key) {
    PollSystem();
    if (!KeyValid(key)) return 0;
    const int n = in.key_hits[key];
    in.key_hits[key] = 0;
    return n;
}

bool KeyDown(int key) {
    PollSystem();
    return KeyValid(key) && in.key_down[key];
}

int MouseX() {
    PollSystem();
    return in.mouse_x;
}

int MouseY() {
    PollSystem();
    return in.mouse_y;
}

bool MouseDown(int button) {
    PollSystem();
    return ButtonValid(button) && in.mouse_down[button];
}

int MouseHit(int button) {
    PollSystem();
    if (!ButtonValid(button)) return 0;
    const int n = in.mouse_hits[button];
    in.mouse_hits[button] = 0;
    return n;
}

// Events pending at the call are pumped in and then discarded, so a key still held reads as up
// until it is pressed again.
void FlushKeys() {
    PollSystem();
    for (int k = 0; k < kKeys; ++k) {
        in.key_down[k] = false;
        in.key_hits[k] = 0;
    }
}

void FlushMouse() {
    PollSystem();
    for (int b = 0; b < kButtons; ++b) {
        in.mouse_down[b] = false;
        in.mouse_hits[b] = 0;
    }
}

// True once for each close request; the flag is cleared as it is read.
bool AppTerminate() {
    PollSystem();
    const bool r = in.close_requested;
    in.close_requested = false;
    return r;
}

}  // namespace plat
