// A program that keeps its timer in a global, made before the platform's own
// state and so destroyed after it, must still end cleanly (the sanitizer build
// turns a stale registry into a failure).
#include "platform/app.h"
#include "platform/timer.h"

namespace {
plat::TTimer g_timer;
}

int main(int argc, char** argv) {
    return plat::RunApp(argc, argv, [] {
        g_timer = plat::CreateTimer(40.0f);
        return g_timer ? 0 : 1;
    });
}
