// Backend holder and the reset to a fresh program's state.
#include "platform/backend.h"
#include <chrono>
#include <cstdio>
#include <thread>
#include "internal.h"

namespace plat {
namespace {

// Stands in while no backend is installed: nothing is drawn, and opening a
// window fails with a message naming the missing call, so a program that
// forgot it ends with an error instead of running without a window. Time and
// sleep are the real ones of Backend.
class NoBackend : public Backend {
public:
    bool OpenWindow(int, int, int, GraphicsDriver) override {
        std::fprintf(stderr,
                     "platform: no backend installed: call plat::UseSdlBackend() before Graphics "
                     "(tests install their own backend)\n");
        return false;
    }
    void CloseWindow() override {}
    void Submit(const DrawCall&) override {}
    void Clear(int, int, int) override {}
    void Present() override {}
    void PumpEvents() override {}
};

std::unique_ptr<Backend> g_backend;

}  // namespace

std::int64_t Backend::Millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Backend::Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetBackend(std::unique_ptr<Backend> backend) {
    // The old backend goes first so that at most one window exists at a time.
    g_backend.reset();
    g_backend = std::move(backend);
    detail::ResetGraphicsState();
}

Backend& CurrentBackend() {
    if (g_backend) return *g_backend;
    static auto* none = new NoBackend;  // never freed: usable during static destruction
    return *none;
}

void ResetPlatformState() {
    if (g_backend) g_backend->CloseWindow();
    detail::ResetGraphicsState();
    detail::ResetInputState();
    detail::ResetTimers();
    detail::ResetImageState();
}

}  // namespace plat
