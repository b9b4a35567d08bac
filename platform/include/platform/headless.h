#pragma once
// Backend without a display, for tests: records every draw, takes input from a
// script, runs on a virtual clock (sleeping advances it; nothing really waits).
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "platform/backend.h"

namespace plat::headless {

class Recorder : public Backend {
public:
    // Draws since the last Cls or Flip (the frame being built).
    std::vector<DrawCall> frame;
    // Draws of the last presented frame.
    std::vector<DrawCall> presented;
    int presents = 0;          // Flips so far
    int clears = 0;
    std::int64_t now = 1000;   // virtual milliseconds
    bool window_open = false;
    int width = 0, height = 0, hertz = 0;
    GraphicsDriver driver = GraphicsDriver::Default;

    // Input, applied at once (the next query sees it).
    void Press(int key);
    void Release(int key);
    void Tap(int key);                 // press and release
    void MoveMouse(int x, int y);
    void MouseButton(int button, bool down);
    void RequestClose();

    // Script: run action at the first event pump once `presents` >= frame.
    void At(int frame, std::function<void()> action);
    // Called after every present with the number of presents so far.
    std::function<void(int)> on_present;

    // Script helpers. Hold: key down from frame `from` for `frames` frames.
    void Hold(int key, int from, int frames);
    void TapAt(int frame, int key);
    void CloseAt(int frame);

    // Ends a game loop under test: once `presents` reaches stop_after (> 0),
    // Present throws Stopped (after on_present).
    int stop_after = 0;

    // Queries on the last presented frame.
    std::vector<const DrawCall*> DrawsOf(const TImage& img) const;
    const DrawCall* FindImage(const TImage& img) const;        // first draw of img, or null
    const DrawCall* FindText(const std::string& part) const;   // first text containing part, or null

    // Backend
    bool OpenWindow(int width, int height, int hertz, GraphicsDriver driver) override;
    void CloseWindow() override;
    void Submit(const DrawCall& call) override;
    void Clear(int r, int g, int b) override;
    void Present() override;
    void PumpEvents() override;
    std::int64_t Millis() override { return now; }
    void Sleep(int ms) override { if (ms > 0) now += ms; }

private:
    std::multimap<int, std::function<void()>> script_;
    bool pumping_ = false;
};

// Thrown by Recorder::Present when stop_after is reached.
struct Stopped {
    int presents;
};

// Installs a fresh recorder as the backend and resets the platform state
// (also seeds the random generator with 0). The reference stays valid until
// the next Install or SetBackend.
Recorder& Install();

}  // namespace plat::headless
