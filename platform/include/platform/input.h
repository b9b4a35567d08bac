#pragma once
// Polled keyboard and mouse state. Every query first takes in pending events.
namespace plat {

constexpr int KEY_SPACE = 32;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_ENTER = 13;

int KeyHit(int key);      // presses since the last query for that key (auto-repeat not counted); clears
bool KeyDown(int key);
int MouseX();
int MouseY();
bool MouseDown(int button);  // 1 left, 2 right, 3 middle
int MouseHit(int button);
void FlushKeys();
void FlushMouse();
bool AppTerminate();      // true once per close request

// Takes in pending window events now.
void PollSystem();

}  // namespace plat
