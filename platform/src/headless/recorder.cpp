// Backend without a display: records draws, runs scripted input on a virtual clock.
#include "platform/headless.h"
#include "platform/random.h"

namespace plat::headless {

// Input goes straight to the input feed when called; scripted use goes through At.
void Recorder::Press(int key) { input_feed::KeyDown(key); }
void Recorder::Release(int key) { input_feed::KeyUp(key); }
// Down and up in the same moment, so both happen within one event pump.
void Recorder::Tap(int key) {
    input_feed::KeyDown(key);
    input_feed::KeyUp(key);
}
void Recorder::MoveMouse(int x, int y) { input_feed::MouseMove(x, y); }
void Recorder::MouseButton(int button, bool down) { input_feed::MouseButton(button, down); }
void Recorder::RequestClose() { input_feed::CloseRequest(); }

// Actions are keyed by present count and run by PumpEvents once that many presents have happened.
void Recorder::At(int frame, std::function<void()> action) { script_.emplace(frame, std::move(action)); }

// The key is down from present `from` until present `from + frames`.
void Recorder::Hold(int key, int from, int frames) {
    At(from, [this, key] { Press(key); });
    At(from + frames, [this, key] { Release(key); });
}
void Recorder::TapAt(int frame, int key) {
    At(frame, [this, key] { Tap(key); });
}
void Recorder::CloseAt(int frame) {
    At(frame, [this] { RequestClose(); });
}

// Always succeeds, so tests run without a display; the arguments are kept for inspection.
bool Recorder::OpenWindow(int w, int h, int hz, GraphicsDriver d) {
    window_open = true;
    width = w;
    height = h;
    hertz = hz;
    driver = d;
    return true;
}

void Recorder::CloseWindow() { window_open = false; }

void Recorder::Submit(const DrawCall& call) { frame.push_back(call); }

// Draws submitted before a clear are dropped from the frame being built.
void Recorder::Clear(int, int, int) {
    ++clears;
    frame.clear();
}

// on_present sees the count after this present. Stopped is thrown after the swap, so `presented`
// holds the last frame.
void Recorder::Present() {
    ++presents;
    // The presented frame replaces the previous one; nothing accumulates.
    presented.swap(frame);
    frame.clear();
    if (on_present) on_present(presents);
    if (stop_after > 0 && presents >= stop_after) throw Stopped{presents};
}

// Runs every action whose frame is at most the present count, earliest first; an action added for
// a frame already due runs in the same pump.
void Recorder::PumpEvents() {
    // A scripted action may query input, which pumps again: run each once.
    if (pumping_) return;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{pumping_};
    pumping_ = true;
    // Each action is removed before it runs, so it cannot run twice even if it changes the script.
    while (!script_.empty() && script_.begin()->first <= presents) {
        auto action = std::move(script_.begin()->second);
        script_.erase(script_.begin());
        if (action) action();
    }
}

// Text draws are skipped even though they carry the font atlas; the pointers stay valid until the
// next Present replaces `presented`.
std::vector<const DrawCall*> Recorder::DrawsOf(const TImage& img) const {
    std::vector<const DrawCall*> out;
    for (const DrawCall& c : presented)
        if (img && c.image == img && c.kind != DrawKind::Text) out.push_back(&c);
    return out;
}

const DrawCall* Recorder::FindImage(const TImage& img) const {
    for (const DrawCall& c : presented)
        if (img && c.image == img && c.kind != DrawKind::Text) return &c;
    return nullptr;
}

const DrawCall* Recorder::FindText(const std::string& part) const {
    for (const DrawCall& c : presented)
        if (c.kind == DrawKind::Text && c.text.find(part) != std::string::npos) return &c;
    return nullptr;
}

// The recorder is owned by the backend holder; the returned reference stays valid until another
// backend is set. Seed 0 makes random numbers repeat from run to run.
Recorder& Install() {
    auto rec = std::make_unique<Recorder>();
    Recorder& ref = *rec;
    SetBackend(std::move(rec));
    ResetPlatformState();
    SeedRnd(0);
    return ref;
}

}  // namespace plat::headless
