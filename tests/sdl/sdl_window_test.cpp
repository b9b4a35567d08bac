// Window set-up, renderer choice, texture lifetime and events of the SDL backend.
#include <SDL.h>
#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SDLTEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SDLTEST_ASAN)
#include <sanitizer/allocator_interface.h>
#endif
#include <cstdlib>
#include <ctime>
#include <string>
#include "sdl_fixture.h"

namespace sdltest {
namespace {

// Counts newline characters, so a single notice ending in a newline counts as 1.
int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(SdlWindow, OpenGLRequestFallsBackToTheDefaultRendererWithOneNotice) {
    plat::UseSdlBackend();
    plat::ResetPlatformState();
    // Asks for OpenGL, which the dummy video driver cannot give, so Graphics has to fall back
    // instead of failing.
    plat::SetGraphicsDriver(plat::GraphicsDriver::OpenGL, plat::GRAPHICS_BACKBUFFER);
    testing::internal::CaptureStderr();
    const bool opened = plat::Graphics(40, 30);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    EXPECT_EQ(plat::sdl::RendererName(), "software");  // the dummy driver has no OpenGL
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("OpenGL"), std::string::npos) << err;

    plat::SetClsColor(1, 2, 3);
    plat::Cls();
    plat::TPixmap screen = plat::sdl::ReadBackBuffer();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 40);
    // (39,29) is the bottom-right pixel of the 40 x 30 window, so the clear must reach the far
    // corner of the fallback renderer too.
    EXPECT_EQ(screen->ReadPixel(39, 29) & 0xFFFFFFu, 0x010203u);
    plat::ResetPlatformState();
}

TEST(SdlWindow, DefaultDriverOpensQuietly) {
    plat::UseSdlBackend();
    plat::ResetPlatformState();
    testing::internal::CaptureStderr();
    const bool opened = plat::Graphics(40, 30);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    EXPECT_EQ(err, "");
    EXPECT_EQ(plat::GraphicsWidth(), 40);
    EXPECT_EQ(plat::GraphicsHeight(), 30);
    plat::EndGraphics();
    // After EndGraphics there is no renderer, so the back buffer read returns empty and the
    // renderer name is "".
    EXPECT_FALSE(plat::sdl::ReadBackBuffer());
    EXPECT_EQ(plat::sdl::RendererName(), "");
}

TEST(SdlWindow, ImageDrawnInOneWindowDrawsAgainInTheNext) {
    plat::UseSdlBackend();
    plat::ResetPlatformState();
    plat::TImage img = MakeImage(1, 1, {kRed});
    // The same image is drawn under three renderers in turn, each made by a new Graphics call, so
    // its texture must be made again for each renderer.
    for (int window = 0; window < 3; ++window) {
        ASSERT_TRUE(plat::Graphics(16, 16));
        plat::Cls();
        plat::DrawImage(img, 4, 4);
        // Read before Flip, because the check is on the back buffer just drawn to.
        plat::TPixmap screen = plat::sdl::ReadBackBuffer();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->ReadPixel(4, 4) & 0xFFFFFFu, kRed) << "window " << window;
        plat::Flip(0);
        plat::EndGraphics();
    }
    // The image outlives every renderer, and even the backend.
    plat::UseSdlBackend();
    img.reset();
}

TEST(SdlWindow, ImagesDyingWhileTheWindowIsOpenAreHarmless) {
    plat::UseSdlBackend();
    plat::ResetPlatformState();
    ASSERT_TRUE(plat::Graphics(16, 16));
    // Fifty images are created, drawn and destroyed while one renderer stays open. The green draw
    // afterwards shows the renderer still works.
    for (int level = 0; level < 50; ++level) {
        plat::TImage img = MakeImage(2, 2, {kRed, kGreen, kBlue, kYellow});
        plat::DrawImage(img, 0, 0);
        plat::Flip(0);
    }
    plat::Cls();
    plat::TImage last = MakeImage(1, 1, {kGreen});
    plat::DrawImage(last, 1, 1);
    plat::TPixmap screen = plat::sdl::ReadBackBuffer();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->ReadPixel(1, 1) & 0xFFFFFFu, kGreen);
    plat::ResetPlatformState();
}

// Bytes the program holds on the heap (the sanitizer's allocator keeps its own count).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(SDLTEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc's mallinfo2: uordblks is the bytes in use in allocated chunks, and hblkhd is the bytes
    // in mmapped blocks. Their sum is the live heap.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

TEST_F(SdlTest, DrawsWithoutAPresentDoNotPileUp) {
    // A menu that fires in its first frame never presents, round after round,
    // yet keeps drawing: what is queued must stay within a frame's worth.
    plat::SetRotation(30);  // turned: triangles, not SDL's fill fast path
    const auto frames = [](int n) {
        for (int f = 0; f < n; ++f) {
            for (int i = 0; i < 200; ++i) plat::DrawRect(10, 10, 8, 8);
            plat::DrawText("Gewonnen! Sie haben alle Level geschafft.", 2, 2);
        }
    };
    // A warm-up, so buffers that grow once to a frame's size are already counted in settled.
    frames(200);
    const std::size_t settled = HeapInUse();
    frames(2000);  // about 2.5 million vertices
    // Clamped to 0 when the heap shrank, so the unsigned subtraction cannot wrap to a huge value.
    const std::size_t grown = HeapInUse() > settled ? HeapInUse() - settled : 0;
    // A 4 MiB limit (4 << 20 bytes): well below what the vertices of 2000 frames would take if
    // they were kept.
    EXPECT_LT(grown, std::size_t{4} << 20) << grown << " bytes more after 2000 frames without a present";
    plat::SetRotation(0);
}

// Events pushed into SDL's queue arrive in the platform's input state.
class SdlEvents : public SdlTest {
protected:
    // Builds one key event and pushes it onto SDL's queue. The tests read KeyDown right after,
    // with no pump call of their own. An ASSERT failure here leaves only this helper, not the
    // calling test.
    static void Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
};

TEST_F(SdlEvents, KeysArriveAsWindowsKeyCodes) {
    const struct {
        SDL_Keycode sdl;
        int code;
    } keys[] = {
        {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},   {SDLK_RETURN, 13}, {SDLK_a, 65},   {SDLK_z, 90},  {SDLK_0, 48},
        {SDLK_9, 57},
    };
    for (const auto& k : keys) {
        Key(k.sdl, true);
        EXPECT_TRUE(plat::KeyDown(k.code)) << k.code;
        // A single press gives exactly one hit.
        EXPECT_EQ(plat::KeyHit(k.code), 1) << k.code;
        Key(k.sdl, false);
        EXPECT_FALSE(plat::KeyDown(k.code)) << k.code;
    }
}

TEST_F(SdlEvents, AutoRepeatIsNoNewPress) {
    Key(SDLK_SPACE, true);
    // Events with the repeat flag set still count as held down but add no hit, so the count stays
    // at 1.
    Key(SDLK_SPACE, true, true);
    Key(SDLK_SPACE, true, true);
    EXPECT_EQ(plat::KeyHit(plat::KEY_SPACE), 1);
    EXPECT_TRUE(plat::KeyDown(plat::KEY_SPACE));
}

TEST_F(SdlEvents, UnknownKeysAreIgnored) {
    Key(SDLK_F5, true);
    Key(SDLK_LSHIFT, true);
    // Neither F5 nor left shift may produce a hit under any code 0..255.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(plat::KeyHit(code), 0) << code;
}

TEST_F(SdlEvents, MouseMovesAndButtons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 17;
    e.motion.y = 23;
    Push(e);
    EXPECT_EQ(plat::MouseX(), 17);
    EXPECT_EQ(plat::MouseY(), 23);

    const struct {
        Uint8 sdl;
        int button;
    } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}};
    for (const auto& b : buttons) {
        SDL_Event d{};
        d.type = SDL_MOUSEBUTTONDOWN;
        d.button.button = b.sdl;
        d.button.state = SDL_PRESSED;
        Push(d);
        EXPECT_TRUE(plat::MouseDown(b.button)) << b.button;
        for (int other = 1; other <= 3; ++other) {
            if (other == b.button) continue;
            // Only the pressed button may read as down.
            EXPECT_FALSE(plat::MouseDown(other)) << b.button << " " << other;
        }
        d.type = SDL_MOUSEBUTTONUP;
        d.button.state = SDL_RELEASED;
        Push(d);
        EXPECT_FALSE(plat::MouseDown(b.button)) << b.button;
    }
}

TEST_F(SdlEvents, CloseButtonAndQuitRequestClosingOnce) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (const SDL_Event& e : {close, quit}) {
        Push(e);
        EXPECT_TRUE(plat::AppTerminate());
        // The request reads true once and then is cleared, so a second query gives false.
        EXPECT_FALSE(plat::AppTerminate());
        // The window is still there.
        plat::Cls();
        EXPECT_TRUE(plat::sdl::ReadBackBuffer());
    }
}

TEST_F(SdlEvents, APressWithoutAMotionCarriesThePointersPlace) {
    // The pointer may rest on a button from before the window opened.
    const struct {
        Uint32 type;
        int x, y;
        bool down;
    } steps[] = {
        {SDL_MOUSEBUTTONDOWN, 123, 45, true},
        {SDL_MOUSEBUTTONUP, 30, 31, false},
        {SDL_MOUSEBUTTONDOWN, 5, 6, true},
    };
    for (const auto& st : steps) {
        SDL_Event e{};
        e.type = st.type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = st.down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = st.x;
        e.button.y = st.y;
        Push(e);
        // Each button event updates the pointer position from its own coordinates, including the
        // release, which moves it to (30,31).
        EXPECT_EQ(plat::MouseDown(1) != 0, st.down) << st.x;
        EXPECT_EQ(plat::MouseX(), st.x);
        EXPECT_EQ(plat::MouseY(), st.y);
    }
}

// Milliseconds from the first to the second 32-bit reading, across a wrap too.
std::int32_t Since(std::int32_t from, std::int32_t to) {
    // The subtraction is done unsigned, so it stays right across a wrap. For example, from
    // 0x7FFFFFFF to 0x80000004 gives 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

TEST_F(SdlEvents, ClockAdvancesAcrossASleep) {
    const std::int32_t before = plat::MilliSecs();
    plat::Delay(5);
    EXPECT_GE(Since(before, plat::MilliSecs()), 5);
}

TEST_F(SdlEvents, TheClockIsTheSystemsAndDoesNotStartWithTheProgram) {
    // A clock counting from SDL's start would give every run the same seed.
    timespec ts{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &ts), 0);
    // CLOCK_MONOTONIC in milliseconds. Its low 32 bits are compared with MilliSecs, and the two
    // must agree within one second.
    const std::int64_t system_ms = std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
    const std::int32_t ours = plat::MilliSecs();
    EXPECT_LE(std::abs(Since(static_cast<std::int32_t>(static_cast<std::uint32_t>(system_ms)), ours)), 1000)
        << "system " << system_ms << " ms, MilliSecs " << ours;
}

}  // namespace
}  // namespace sdltest
