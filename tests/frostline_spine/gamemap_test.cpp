// Level loading: folders, settings, tracing, the cache, sizing, the won menu and the backdrop.
#include <sys/stat.h>

#include <algorithm>

#include "fixture.h"

using namespace frost;
namespace fs = spine::fs;
using spine::Chain;

namespace {

// Lines of the game's own messages (the platform may add its own).
long GameMessages(const std::string& err) {
    long n = 0;
    // Each match of the prefix counts once, and the search resumes one character past it, so a
    // platform line without the prefix adds nothing.
    for (std::size_t p = err.find("Frostline:"); p != std::string::npos; p = err.find("Frostline:", p + 1)) ++n;
    return n;
}

std::vector<CacheRecord> StraightChain(int segments) {
    std::vector<CacheRecord> out;
    // Segment i runs from x = 2i to 2i + 2 on row 300. For example, 200 segments cover x 0..400,
    // the same chain that TempFolder::WriteLevel's default 201 dots give.
    for (int i = 0; i < segments; ++i) out.push_back({Float(2 * i), 300, Float(2 * i + 2), 300});
    return out;
}

// Ends the test program instead of letting a load that blocks hang the suite.
struct AlarmGuard {
    // SIGALRM's default action ends the whole test program, so a load stuck opening a pipe fails
    // loudly instead of hanging.
    explicit AlarmGuard(unsigned seconds) { alarm(seconds); }
    // Cancels the pending alarm so a later test is not killed by it.
    ~AlarmGuard() { alarm(0); }
};

// Temporary files of the cache left in a level folder.
std::vector<std::string> CacheTempFiles(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("data.txt.tmp", 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

// The TempFolder member is built before SetUp runs, so the headless window starts with the
// temporary folder already current, and each test begins with an empty gfx tree.
struct LevelTest : ::testing::Test {
    spine::TempFolder tmp;
    plat::headless::Recorder* rec = nullptr;
    void SetUp() override { rec = &spine::FreshWindow(); }
    fs::path Folder(int n) { return tmp.path() / "gfx" / ("track" + std::to_string(n)); }
};

TEST_F(LevelTest, LevelCounterNamesTheFolder) {
    // Length 10 gives dots at x 0..10, so 5 segments; level 10 gets 20, so 10 segments.
    tmp.WriteLevel(1, "1000\n1000\n0\n", 10);
    tmp.WriteLevel(10, "1000\n1000\n0\n", 20);
    TGameMap::Load();
    EXPECT_EQ(TGameMap::Level, 1);
    EXPECT_EQ(Chain().size(), 5u);
    // Load advances Level before choosing the folder, so 9 leads to "track10" rather than to a
    // second read of track1.
    TGameMap::Level = 9;
    TGameMap::Load();
    EXPECT_EQ(TGameMap::Level, 10);
    EXPECT_EQ(Chain().size(), 10u);
    EXPECT_TRUE(fs::exists(Folder(10) / "data.txt"));
}

struct SettingsCase {
    const char* text;
    Int zapfen;
    Byte circle, sway;
};

TEST_F(LevelTest, SettingsLines) {
    const SettingsCase cases[] = {
        {"5\n120\n2\n", 120, 0, 1},   {"5\r\n120\r\n2\r\n", 120, 0, 1}, {"5\n120\n2", 120, 0, 1},
        {"5\n120\n", 120, 0, 0},      {"5\n120", 120, 0, 0},            {"", 0, 0, 0},
        {"5\n120\n01\n", 120, 1, 0},  {"5\n120\n3\n", 120, 0, 0},       {"5\n120\n0\n", 120, 0, 0},
        {"5\n-2\n1\n4\n", -2, 1, 0},  {"5\n$1F\n%10\n", 31, 0, 1},      {"x\n3 obstacles\n 2 sway\n", 3, 0, 1},
    };
    for (const auto& c : cases) {
        // Each case rewrites both the settings and the 5-segment track before loading.
        tmp.WriteLevel(1, c.text, 10);
        // Modes left over from the previous load must be cleared.
        TWire::CircleMode = 1;
        TWire::SwayMode = 1;
        // Level 0 makes every Load read track1 again.
        TGameMap::Level = 0;
        TGameMap::Load();
        EXPECT_EQ(TGameMap::ZapfenChance, c.zapfen) << c.text;
        EXPECT_EQ(TWire::CircleMode, c.circle) << c.text;
        EXPECT_EQ(TWire::SwayMode, c.sway) << c.text;
    }
}

TEST_F(LevelTest, ObstacleChanceOfOneGivesEverySegmentAnObstacle) {
    // A track of length 100 has 50 segments, and chance 1 puts an obstacle on each of them.
    tmp.WriteLevel(1, "1\n1000\n0\n", 100);
    TGameMap::Load();
    EXPECT_EQ(TSweet::List.Count(), 50u);
    // A load empties the obstacles of the previous level first.
    TGameMap::Level = 0;
    TGameMap::Load();
    // The second load gives 50 again, not 100.
    EXPECT_EQ(TSweet::List.Count(), 50u);
}

TEST_F(LevelTest, TracedOnceThenReadFromTheCache) {
    tmp.WriteLevel(1, "1000000000\n1000\n0\n");
    TGameMap::Load();
    const auto traced = Chain();
    ASSERT_EQ(traced, StraightChain(200));  // the closing segment is not part of it
    // 200 records of 16 bytes each (four 4-byte floats, as the test at 837 packs them).
    EXPECT_EQ(fs::file_size(Folder(1) / "data.txt"), 3200u);
    // Nothing named data.txt.tmp* is left after the cache is written.
    EXPECT_EQ(CacheTempFiles(Folder(1)), std::vector<std::string>{});
    EXPECT_TRUE(TGameMap::TrackImage);

    fs::remove(Folder(1) / "track.png");  // never opened again
    TGameMap::Level = 0;
    TGameMap::Load();
    EXPECT_EQ(Chain(), traced);
    // A load from the cache leaves TrackImage empty.
    EXPECT_FALSE(TGameMap::TrackImage);
    // The chain's links run both ways.
    for (TWire* w = TGameMap::FirstWire.get(); w && w->Child; w = w->Child.get())
        EXPECT_EQ(w->Child->GetParent().get(), w);
    // The first segment has no parent.
    EXPECT_FALSE(TGameMap::FirstWire->GetParent());
}

TEST_F(LevelTest, RandomDrawsAndPhasesCountTheClosingSegmentOfATrace) {
    // One draw per segment made (the closing one of a trace too), then one
    // obstacle draw per segment; no obstacle at this chance.
    tmp.WriteLevel(1, "2000000000\n1000\n1\n");
    // Seeding makes the draws countable: the test replays the same number of draws on the same
    // seed and compares the next value.
    plat::SeedRnd(7);
    TGameMap::Load();
    // NextGlibAngle grows by 2 per segment made: 200 traced segments plus the closing one make
    // 201, and 2 × 201 = 402.
    EXPECT_EQ(TWire::NextGlibAngle, 2.0f * 201);
    const int afterTrace = plat::Rand(0, 1 << 30);
    plat::SeedRnd(7);
    // 201 segment draws and 200 obstacle draws, 401 in all.
    for (int i = 0; i < 201 + 200; ++i) plat::Rand(1, 20);
    EXPECT_EQ(plat::Rand(0, 1 << 30), afterTrace);

    // From the cache: 200 segments made.
    TGameMap::Level = 0;
    plat::SeedRnd(7);
    TGameMap::Load();
    // Load does not reset NextGlibAngle: 402 from the first load plus 2 × 200 gives 802 = 2 × 401.
    EXPECT_EQ(TWire::NextGlibAngle, 2.0f * 401);
    const int afterCache = plat::Rand(0, 1 << 30);
    plat::SeedRnd(7);
    // From the cache there is no closing segment, so 200 segment draws and 200 obstacle draws, 400
    // in all.
    for (int i = 0; i < 200 + 200; ++i) plat::Rand(1, 20);
    EXPECT_EQ(plat::Rand(0, 1 << 30), afterCache);
}

TEST_F(LevelTest, MissingSettingsArePlayedAsAllZeroWithAMessage) {
    // The settings are written only to be removed, so the folder keeps its track but has no
    // setting.txt.
    tmp.WriteLevel(1, "7\n7\n2\n");
    fs::remove(Folder(1) / "setting.txt");
    // A nonzero start value shows that the load sets the chance back to 0.
    TGameMap::ZapfenChance = 55;
    testing::internal::CaptureStderr();
    TGameMap::Load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gfx/track1/setting.txt"), std::string::npos) << err;
    EXPECT_EQ(GameMessages(err), 1) << err;
    EXPECT_EQ(TGameMap::ZapfenChance, 0);
    EXPECT_EQ(TWire::CircleMode, 0);
    EXPECT_EQ(TWire::SwayMode, 0);
    // The length-400 track is still traced, giving 200 segments.
    EXPECT_EQ(Chain().size(), 200u);

    // A folder in place of the settings file: the same.
    fs::create_directory(Folder(1) / "setting.txt");
    TGameMap::Level = 0;
    TGameMap::ZapfenChance = 55;
    testing::internal::CaptureStderr();
    TGameMap::Load();
    EXPECT_EQ(GameMessages(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(TGameMap::ZapfenChance, 0);
}

TEST_F(LevelTest, MissingTrackPictureEndsTheProgramNamingTheFolder) {
    tmp.WriteLevel(1, "1\n1\n0\n");
    fs::remove(Folder(1) / "track.png");
    spine::WriteText(Folder(2) / "track.png", "not a png");
    spine::WriteText(Folder(2) / "setting.txt", "1\n1\n0\n");
    for (int level : {1, 2}) {
        // Load adds one, so this opens folder `level`.
        TGameMap::Level = level - 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(spine::ExitCodeOf([] { TGameMap::Load(); }), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("gfx/track" + std::to_string(level)), std::string::npos) << err;
    }
}

TEST_F(LevelTest, NamedPipeInPlaceOfALevelFileIsAFileThatCannotBeRead) {
    struct Case {
        const char* file;
        const char* message;
        int exit_code;  // -1: the level is played
    };
    // The expected messages are substrings of stderr; an exit code of -1 means the level is still
    // played.
    const Case cases[] = {
        {"setting.txt", "Frostline: \"gfx/track1/setting.txt\" cannot be read", -1},
        {"data.txt", "Frostline: track cache \"gfx/track1/data.txt\" cannot be opened", -1},
        {"bg1.png", "LoadImage: cannot open \"gfx/track1/bg1.png\"", -1},
        {"track.png", "the track picture \"gfx/track1/track.png\" cannot be loaded", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts from a fresh folder, because the previous case left a pipe behind.
        fs::remove_all(Folder(1));
        tmp.WriteLevel(1, "1000\n1000\n0\n");
        fs::remove(Folder(1) / c.file);
        // A named pipe with owner read and write. Opening it for reading blocks until a writer
        // appears, hence the alarm guard.
        ASSERT_EQ(mkfifo((Folder(1) / c.file).c_str(), 0600), 0);
        TGameMap::Level = 0;
        AlarmGuard guard(20);
        testing::internal::CaptureStderr();
        if (c.exit_code < 0) {
            TGameMap::Load();
            EXPECT_EQ(Chain().size(), 200u);
        } else {
            EXPECT_EQ(spine::ExitCodeOf([] { TGameMap::Load(); }), c.exit_code);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.file == std::string("data.txt")) {  // the trace's cache took the pipe's place
            EXPECT_TRUE(fs::is_regular_file(Folder(1) / "data.txt"));
            // 3200 bytes, the full 200-record cache.
            EXPECT_EQ(fs::file_size(Folder(1) / "data.txt"), 3200u);
        }
    }
}

TEST_F(LevelTest, ChainsShorterThanThreeSegmentsEndTheProgram) {
    // Dots at x 0..2n give n segments; 3 is the shortest playable chain.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 1}, {4, 1}, {6, 0}};
    // Dots at x 0..length give length / 2 segments: 0, 1, 2 and 3 segments. Only the last case,
    // with 3, expects a playable chain.
    for (auto [length, code] : cases) {
        fs::remove_all(Folder(1));
        tmp.WriteLevel(1, "1\n1\n0\n", length);
        TGameMap::Level = 0;
        testing::internal::CaptureStderr();
        if (code == 0) {
            TGameMap::Load();
            EXPECT_EQ(Chain().size(), 3u);
        } else {
            EXPECT_EQ(spine::ExitCodeOf([] { TGameMap::Load(); }), 1) << length;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        if (code) {
            EXPECT_NE(err.find("gfx/track1"), std::string::npos) << err;
            // No cache is written for a chain that is too short.
            EXPECT_FALSE(fs::exists(Folder(1) / "data.txt"));
        }
    }
}

TEST_F(LevelTest, UnusableCacheIsTracedAgainAndRewritten) {
    tmp.WriteLevel(1, "1000000000\n1000\n0\n");
    auto rec = [](float a, float b, float c, float d) {
        // Packs four floats into 16 bytes in host byte order, the record layout that file_size
        // 3200 = 200 × 16 implies.
        std::string s(16, '\0');
        float v[4] = {a, b, c, d};
        std::memcpy(s.data(), v, 16);
        return s;
    };
    const std::string one = rec(0, 300, 2, 300);
    // Each case is expected to be rejected: empty, 17 bytes (not a multiple of 16), one or two
    // records (under three segments), a NaN coordinate, 51 bytes with a 3-byte tail, and
    // coordinates of ±1e30.
    const std::string cases[] = {
        "", std::string(17, 'x'), one, one + one, one + rec(2, 300, std::numeric_limits<float>::quiet_NaN(), 0) + one,
        one + one + one + "abc", one + rec(2, 300, 1e30f, -1e30f) + one,
    };
    for (const auto& bytes : cases) {
        spine::WriteText(Folder(1) / "data.txt", bytes);
        TGameMap::Level = 0;
        testing::internal::CaptureStderr();
        TGameMap::Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("gfx/track1/data.txt"), std::string::npos) << err;
        EXPECT_EQ(Chain(), StraightChain(200)) << bytes.size();
        // Every case leaves a freshly traced 200-record cache in place of the rejected bytes.
        EXPECT_EQ(fs::file_size(Folder(1) / "data.txt"), 3200u);
    }
}

TEST_F(LevelTest, CacheThatCannotBeWrittenIsSkippedWithAMessage) {
    tmp.WriteLevel(1, "1000000000\n1000\n0\n");
    // Nothing can be renamed onto a folder, so the cache cannot replace it.
    fs::create_directory(Folder(1) / "data.txt");  // a folder in place of the cache
    for (int round = 0; round < 2; ++round) {
        TGameMap::Level = 0;
        testing::internal::CaptureStderr();
        TGameMap::Load();
        const std::string err = testing::internal::GetCapturedStderr();
        // Both rounds, the second also finding the folder where the cache would be read, expect
        // exactly one game message.
        EXPECT_EQ(GameMessages(err), 1) << err;
        EXPECT_NE(err.find("gfx/track1"), std::string::npos) << err;
        EXPECT_EQ(Chain(), StraightChain(200));
        EXPECT_TRUE(fs::is_directory(Folder(1) / "data.txt"));
        EXPECT_EQ(CacheTempFiles(Folder(1)), std::vector<std::string>{});
    }
}

// A link planted at the old fixed temporary name is never written through:
// the file it leads to, outside the level, keeps its bytes (or is never made).
TEST_F(LevelTest, TheTraceWritesNoCacheThroughALinkPlantedBesideIt) {
    const fs::path outside = tmp.path() / "outside.txt";
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "link to a file" : "link to nothing yet");
        fs::remove_all(Folder(1));
        fs::remove(outside);
        tmp.WriteLevel(1, "1000000000\n1000\n0\n");
        if (targetExists) spine::WriteText(outside, "precious");
        // A symbolic link at data.txt.tmp that points out of the level folder.
        fs::create_symlink(outside, Folder(1) / "data.txt.tmp");
        TGameMap::Level = 0;
        TGameMap::Load();
        // The file outside is neither created nor overwritten.
        EXPECT_EQ(fs::exists(outside), targetExists);
        if (targetExists) {
            EXPECT_EQ(spine::ReadBytes(outside), "precious");
        }
        // data.txt is a regular file, not the planted link renamed into place.
        EXPECT_FALSE(fs::is_symlink(Folder(1) / "data.txt"));
        std::vector<CacheRecord> cached;
        std::string why;
        // ReadTrackCache parses the bytes into records and reports its reason in `why` when it
        // fails.
        EXPECT_TRUE(ReadTrackCache(plat::ReadFile((Folder(1) / "data.txt").string()), cached, why)) << why;
        EXPECT_EQ(cached, StraightChain(200));
        // No temporary file left: only the level's files and the planted link.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder(1))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // The planted link stays where it was.
        EXPECT_EQ(names, (std::vector<std::string>{"data.txt", "data.txt.tmp", "setting.txt", "track.png"}));
    }
}

TEST_F(LevelTest, MaxXAndMaxYAreNeverLowered) {
    std::string why;
    fs::create_directories(Folder(1));
    fs::create_directories(Folder(2));
    spine::WriteText(Folder(1) / "setting.txt", "1000000000\n");
    spine::WriteText(Folder(2) / "setting.txt", "1000000000\n");
    ASSERT_TRUE(WriteTrackCache((Folder(1) / "data.txt").string(),
                                {{0, 10, 1000, 20}, {1000, 20, 2999.75f, 700.5f}, {2999.75f, 700.5f, 10, 5}}, why));
    ASSERT_TRUE(WriteTrackCache((Folder(2) / "data.txt").string(),
                                {{0, 0, 1500, 900}, {1500, 900, 1400, 800}, {1400, 800, -5000, -5000}}, why));
    TGameMap::Load();
    EXPECT_EQ(TGameMap::MaxX, 2999);  // truncated
    EXPECT_EQ(TGameMap::MaxY, 700);
    // Level 2's largest x is 1500, below 2999, so MaxX stays; its y of 900 raises MaxY. The -5000
    // end point lowers neither.
    TGameMap::Load();
    EXPECT_EQ(TGameMap::MaxX, 2999);
    EXPECT_EQ(TGameMap::MaxY, 900);
    // Reset sets Level to 0 but keeps MaxX and MaxY, so reloading level 1 leaves 2999 and 900.
    Reset();
    TGameMap::Load();
    EXPECT_EQ(TGameMap::MaxX, 2999);
    EXPECT_EQ(TGameMap::MaxY, 900);
}

// Titles and labels drawn in the presented frames.
std::vector<std::string> TextsOf(const std::vector<plat::DrawCall>& draws) {
    std::vector<std::string> out;
    for (const auto& d : draws)
        if (d.kind == plat::DrawKind::Text) out.push_back(d.text);
    return out;
}

TEST_F(LevelTest, BrokenLinkAsALevelFolderEndsTheProgramNamingIt) {
    // Folder 2 is valid, but the broken folder 1 ends the program first.
    tmp.WriteLevel(2, "1\n1000\n0\n");  // never reached
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"dangling link", [&] { fs::create_directory_symlink(tmp.path() / "gone", Folder(1)); }},
        {"link to itself", [&] { fs::create_directory_symlink("track1", Folder(1)); }},
        {"loop of two links", [&] {
             fs::create_directory_symlink("loop", Folder(1));
             fs::create_directory_symlink("track1", tmp.path() / "gfx" / "loop");
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        fs::remove(Folder(1));
        fs::remove(tmp.path() / "gfx" / "loop");
        make();
        TGameMap::Level = 0;
        // If a won menu were shown, this Escape would pick "Neustart" and throw RestartGame, which
        // the catch below turns into a failure.
        rec->At(rec->presents + 2, [this] { rec->Tap(plat::KEY_ESCAPE); });  // leaves a won menu
        testing::internal::CaptureStderr();
        EXPECT_EQ(spine::ExitCodeOf([] {
                      try {
                          TGameMap::Load();
                      } catch (const RestartGame&) {
                          ADD_FAILURE() << "shown as won";
                      }
                  }),
                  1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("level folder \"gfx/track1\""), std::string::npos) << err;
        // No menu text was presented at all.
        EXPECT_EQ(TextsOf(rec->presented), std::vector<std::string>{});
    }
    // A folder that is truly absent is still the end of the game.
    fs::remove(Folder(1));
    TGameMap::Level = 0;
    rec->At(rec->presents + 2, [this] { rec->Tap(plat::KEY_ESCAPE); });
    // Escape in the won menu picks "Neustart", which throws RestartGame out of Load.
    EXPECT_THROW(TGameMap::Load(), RestartGame);
    EXPECT_EQ(TextsOf(rec->presented),
              (std::vector<std::string>{"Gewonnen! Sie haben alle Level geschafft.", "Neustart", "Beenden"}));
}

TEST_F(LevelTest, WonMenuWithoutAnyFolderRestarts) {
    rec->At(3, [this] { rec->Tap(plat::KEY_ESCAPE); });
    // With no folder, Level goes from 0 to 1 and the won menu opens at once; the Escape at frame 3
    // restarts.
    EXPECT_THROW(TGameMap::Load(), RestartGame);
    EXPECT_EQ(TGameMap::Level, 1);
    EXPECT_EQ(TextsOf(rec->presented),
              (std::vector<std::string>{"Gewonnen! Sie haben alle Level geschafft.", "Neustart", "Beenden"}));
}

TEST_F(LevelTest, WonMenuAfterTheLastFolderAndItsButtons) {
    for (int folders : {1, 2}) {
        // SetUp is called again each round, giving a fresh game and window; the temporary folder
        // stays the same one.
        SetUp();
        for (int n = 1; n <= folders; ++n) tmp.WriteLevel(n, "1\n1000\n0\n");
        if (folders == 1) fs::remove_all(Folder(2));
        // One Load per folder reaches the last level, so the next Load finds no folder.
        for (int n = 1; n <= folders; ++n) TGameMap::Load();
        ASSERT_TRUE(TGameMap::FirstWire);
        spine::WritePng(tmp.path() / "bg.png", 8, 8, 0xFF102030u);
        // Beenden, on row 400, ends the program with code 0.
        rec->At(rec->presents + 2, [this] {
            rec->MoveMouse(400, 400);
            rec->MouseButton(1, true);
        });
        // Level is now one past the last folder.
        EXPECT_EQ(spine::ExitCodeOf([] { TGameMap::Load(); }), 0);
        EXPECT_EQ(TGameMap::Level, folders + 1);
        // Behind the menu: no background, band, chain or obstacles.
        EXPECT_FALSE(TGameMap::FirstWire);
        EXPECT_FALSE(TGameMap::Background);
        EXPECT_EQ(TSweet::List.Count(), 0u);
        for (const auto& d : rec->presented) EXPECT_NE(d.kind, plat::DrawKind::Image);
        EXPECT_EQ(TextsOf(rec->presented),
                  (std::vector<std::string>{"Gewonnen! Sie haben alle Level geschafft.", "Neustart", "Beenden"}));
        // Releases the button, because a button still held when the next round's menu opens would
        // fire in its first frame.
        rec->MouseButton(1, false);
    }
}

TEST_F(LevelTest, ABackgroundIsLoadedWithItsHandleAtTheCorner) {
    tmp.WriteLevel(1, "1000\n1000\n0\n");
    spine::WritePng(Folder(1) / "bg1.png", 30, 20, 0xFF336699u);
    // Auto mid-handles are switched on, yet the background is still expected to get handle (0, 0).
    plat::AutoMidHandle(true);
    TGameMap::Load();
    ASSERT_TRUE(TGameMap::Background);
    EXPECT_EQ(TGameMap::Background->handle_x, 0.0f);
    EXPECT_EQ(TGameMap::Background->handle_y, 0.0f);
    // A broken background leaves none and the level goes on.
    spine::WriteText(Folder(1) / "bg1.png", "broken");
    TGameMap::Level = 0;
    TGameMap::Load();
    EXPECT_FALSE(TGameMap::Background);
    EXPECT_EQ(Chain().size(), 200u);
}

TEST_F(LevelTest, RenderPlacesBackgroundAndBandWithParallax) {
    // A 1600 × 700 picture with its handle at the corner.
    TGameMap::Background = plat::CreateImage(1600, 700);
    plat::SetImageHandle(TGameMap::Background, 0, 0);
    ScrollX = 400;
    ScrollY = 100;
    plat::SetColor(10, 20, 30);
    plat::SetRotation(33);
    plat::SetScale(2, 3);
    plat::Cls();
    // With scroll (400, 100) the expected numbers fit these rules: the picture at -0.75 × scroll
    // gives (-300, -75); the band sits at the picture's x - 800 and its bottom edge, 625 = -75 +
    // 700; and it is the picture's width + 1600 wide, 3200, and 600 high.
    TGameMap::Render();
    ASSERT_EQ(rec->frame.size(), 2u);
    const plat::DrawCall& band = rec->frame[0];
    EXPECT_EQ(band.kind, plat::DrawKind::Rect);
    EXPECT_EQ(band.x, -1100.0f);
    EXPECT_EQ(band.y, 625.0f);
    EXPECT_EQ(band.w, 3200.0f);
    EXPECT_EQ(band.h, 600.0f);
    EXPECT_EQ(band.state.r, 255);
    EXPECT_EQ(band.state.b, 255);
    const plat::DrawCall& pic = rec->frame[1];
    EXPECT_EQ(pic.kind, plat::DrawKind::Image);
    EXPECT_EQ(pic.image, TGameMap::Background);
    EXPECT_EQ(pic.x, -300.0f);
    EXPECT_EQ(pic.y, -75.0f);
    // Rotation and scale are left at 0 and (1, 1) after rendering, whatever they were before.
    EXPECT_EQ(plat::GetRotation(), 0.0f);
    float sx, sy;
    plat::GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
}

TEST_F(LevelTest, RenderWithoutBackgroundDrawsNothingAndKeepsTheColour) {
    plat::SetColor(10, 20, 30);
    plat::SetRotation(33);
    plat::Cls();
    // With no background nothing is drawn and the colour stays, but the rotation is still reset to
    // 0.
    TGameMap::Render();
    EXPECT_TRUE(rec->frame.empty());
    int r, g, b;
    plat::GetColor(r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(plat::GetRotation(), 0.0f);
}

}  // namespace
