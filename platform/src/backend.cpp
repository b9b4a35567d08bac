// Backend holder and the reset to a fresh program's state.
#include "platform/backend.h"
#include "platform/headless.h"
#include "internal.h"

namespace plat {
namespace {
std::unique_ptr<Backend> g_backend;
}

void SetBackend(std::unique_ptr<Backend> backend) {
    // The old backend goes first so that at most one window exists at a time.
    g_backend.reset();
    g_backend = std::move(backend);
    detail::ResetGraphicsState();
}

Backend& CurrentBackend() {
    // Library code must never find no backend: default to a recorder.
    if (!g_backend) g_backend = std::make_unique<headless::Recorder>();
    return *g_backend;
}

void ResetPlatformState() {
    if (g_backend) g_backend->CloseWindow();
    detail::ResetGraphicsState();
    detail::ResetInputState();
    detail::ResetTimers();
    detail::ResetImageState();
}

}  // namespace plat
