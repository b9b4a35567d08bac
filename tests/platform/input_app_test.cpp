/*
 * Tests input, close requests and program start-up against the headless backend, whose Recorder
 * injects key, mouse and close events and counts presented frames. Each fixture test calls
 * headless::Install in SetUp. The last fixture test shows that Install resets held keys, drawing
 * state, live timers and the frame count, so every test starts from the same state. The script
 * test runs a real frame loop until the recorder throws headless::Stopped. The RunApp tests check
 * exit codes, the working folder and the program name.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include "platform/app.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/timer.h"

using namespace plat;

namespace {

struct InputTest : ::testing::Test {
    // Points at the recorder made by the latest Install; SetUp refreshes it for each test.
    headless::Recorder* rec = nullptr;
    void SetUp() override { rec = &headless::Install(); }
};

TEST_F(InputTest, KeyHitCountsFreshPressesAndClears) {
    rec->Press(KEY_SPACE);
    rec->Press(KEY_SPACE);  // still held: not a new press
    EXPECT_TRUE(KeyDown(KEY_SPACE));
    rec->Release(KEY_SPACE);
    // A tap after the release counts as a second fresh press, yet leaves the key up.
    rec->Tap(KEY_SPACE);
    EXPECT_FALSE(KeyDown(KEY_SPACE));
    EXPECT_EQ(KeyHit(KEY_SPACE), 2);
    // Reading KeyHit clears the count, so the second read gives 0.
    EXPECT_EQ(KeyHit(KEY_SPACE), 0);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
    // Key codes outside the table, whether negative or huge, read as never hit and never held.
    EXPECT_EQ(KeyHit(-1), 0);
    EXPECT_FALSE(KeyDown(100000));
}

TEST_F(InputTest, FlushForgetsHeldAndPending) {
    rec->Press(KEY_LEFT);
    rec->MouseButton(1, true);
    // Flushing drops both the held state and the pending hit counts.
    FlushKeys();
    FlushMouse();
    EXPECT_FALSE(KeyDown(KEY_LEFT));
    EXPECT_EQ(KeyHit(KEY_LEFT), 0);
    EXPECT_FALSE(MouseDown(1));
    EXPECT_EQ(MouseHit(1), 0);
    rec->Press(KEY_LEFT);  // a later press counts again
    EXPECT_EQ(KeyHit(KEY_LEFT), 1);
}

TEST_F(InputTest, MouseAndCloseRequest) {
    rec->MoveMouse(120, 45);
    rec->MouseButton(1, true);
    EXPECT_EQ(MouseX(), 120);
    EXPECT_EQ(MouseY(), 45);
    EXPECT_TRUE(MouseDown(1));
    EXPECT_FALSE(MouseDown(2));
    EXPECT_EQ(MouseHit(1), 1);
    EXPECT_FALSE(AppTerminate());
    rec->RequestClose();
    EXPECT_TRUE(AppTerminate());
    EXPECT_FALSE(AppTerminate());  // reading clears
}

TEST_F(InputTest, ScriptRunsByPresentCount) {
    // Hold Right for 5 frames from frame 2, close at frame 10.
    rec->Hold(KEY_RIGHT, 2, 5);
    // The script is keyed on rec->presents, the number of Flips so far. Right reads as held on
    // frames 2 to 6, Space is hit on frame 3, and the close request shows on frame 10.
    rec->CloseAt(10);
    rec->TapAt(3, KEY_SPACE);
    // After 12 presents the recorder throws headless::Stopped, which is the only way out of the
    // endless loop below.
    rec->stop_after = 12;
    ASSERT_TRUE(Graphics(320, 200));
    TTimer timer = CreateTimer(60);
    std::vector<int> held;
    int closed_at = -1, space_at = -1;
    try {
        for (;;) {
            WaitTimer(timer);
            // Input is sampled before this frame's Flip, so the recorded number is the frame the
            // script targets.
            if (KeyDown(KEY_RIGHT)) held.push_back(rec->presents);
            if (KeyHit(KEY_SPACE)) space_at = rec->presents;
            if (AppTerminate()) closed_at = rec->presents;
            Cls();
            Flip(0);
        }
    } catch (const headless::Stopped& s) {
        EXPECT_EQ(s.presents, 12);
    }
    EXPECT_EQ(held, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(space_at, 3);
    EXPECT_EQ(closed_at, 10);
    EXPECT_EQ(rec->presents, 12);
}

TEST_F(InputTest, InstallResetsState) {
    rec->Press(KEY_UP);
    AutoMidHandle(true);
    SetColor(1, 1, 1);
    // The timer is still live when Install runs, and the test expects Install to drop it from the
    // live count.
    TTimer t = CreateTimer(60);
    auto& fresh = headless::Install();
    EXPECT_FALSE(KeyDown(KEY_UP));
    EXPECT_FALSE(AutoMidHandleEnabled());
    EXPECT_EQ(LiveTimerCount(), 0);
    EXPECT_EQ(fresh.presents, 0);
    int r, g, b;
    GetColor(r, g, b);
    // Install puts the drawing colour back to its default, whose red part is 255.
    EXPECT_EQ(r, 255);
}

TEST(AppTest, RunAppReturnsCodesAndEntersTheProgramFolder) {
    // RunApp changes the working folder, so the test saves it here and restores it at the end.
    const auto before = std::filesystem::current_path();
    char arg0[] = "platform_tests";
    char* argv[] = {arg0, nullptr};
    std::filesystem::path seen;
    EXPECT_EQ(RunApp(1, argv, [&] {
                  seen = std::filesystem::current_path();
                  return 7;
              }),
              7);
    // RunApp enters the folder that holds the running executable, which the test reads from the
    // Linux /proc link.
    EXPECT_EQ(seen, std::filesystem::read_symlink("/proc/self/exe").parent_path());
    // ExitProgram leaves the body without returning, and RunApp turns its code into the return
    // value.
    EXPECT_EQ(RunApp(1, argv, [] () -> int { ExitProgram(0); }), 0);
    EXPECT_EQ(RunApp(1, argv, [] () -> int { ExitProgram(3); }), 3);
    testing::internal::CaptureStderr();
    // An uncaught exception gives code 1 and puts its message on stderr.
    EXPECT_EQ(RunApp(1, argv, [] () -> int { throw std::runtime_error("boom"); }), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
    std::filesystem::current_path(before);
}

TEST(AppTest, ProgramNameIsTheProgramFileWithoutItsFolder) {
    // The window's title: what the running file is called, whatever argv[0] says.
    EXPECT_EQ(ProgramName(), "platform_tests");
    char arg0[] = "/somewhere/else/renamed";
    char* argv[] = {arg0, nullptr};
    const auto before = std::filesystem::current_path();
    // Even with argv[0] pointing elsewhere, the name comes from the executable file itself.
    EXPECT_EQ(RunApp(1, argv, [] { return ProgramName() == "platform_tests" ? 0 : 1; }), 0);
    std::filesystem::current_path(before);
}

}  // namespace
