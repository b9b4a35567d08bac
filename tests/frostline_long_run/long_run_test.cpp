#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "fixture.h"

namespace {

using namespace frost;

// Three short levels (static, circling, swaying) with obstacles and falling
// objects, driven with Right held and Escape tapped now and then, so the run
// passes level changes, the won menu, game overs, in-game menus and restarts.
TEST(LongRun, EndedLevelsAndGamesLeaveNothingAlive) {
    spine::TempFolder tmp;
    tmp.WriteImages();
    tmp.WriteLevel(1, "3\n2\n0\n", 300);
    tmp.WriteLevel(2, "3\n2\n1\n", 300);
    tmp.WriteLevel(3, "3\n2\n2\n", 300);
    plat::headless::Recorder& rec = spine::FreshGame();

    std::vector<std::weak_ptr<TWire>> chains;
    std::vector<std::weak_ptr<TCar>> cars;
    std::vector<std::weak_ptr<TSweet>> sweets;
    std::set<TWire*> seenChains;
    std::set<TCar*> seenCars;
    int levelChanges = 0, lastLevel = 0, maxTimers = 0;
    std::size_t maxSweets = 0, maxParticles = 0, maxClouds = 0;

    rec.At(2, [&] { rec.Tap(plat::KEY_ESCAPE); });  // start menu: play
    rec.At(3, [&] { rec.Press(plat::KEY_RIGHT); });
    for (int f = 60; f < 6000; f += 60) rec.At(f, [&] { rec.Tap(plat::KEY_ESCAPE); });
    rec.on_present = [&](int) {
        if (TGameMap::FirstWire && seenChains.insert(TGameMap::FirstWire.get()).second)
            chains.push_back(TGameMap::FirstWire);
        if (auto car = TCar::List.First(); car && seenCars.insert(car.get()).second) cars.push_back(car);
        for (auto s : TSweet::List) sweets.push_back(s);
        if (TGameMap::Level != lastLevel) {
            levelChanges += TGameMap::Level > lastLevel;
            lastLevel = TGameMap::Level;
        }
        maxTimers = std::max(maxTimers, plat::LiveTimerCount());
        maxSweets = std::max(maxSweets, TSweet::List.Count());
        maxParticles = std::max(maxParticles, TParticle::List.Count());
        maxClouds = std::max(maxClouds, TCloud::List.Count());
        if (sweets.size() > 100000) sweets.erase(sweets.begin(), sweets.begin() + 50000);
    };
    rec.stop_after = 6000;
    EXPECT_THROW(FrostlineMain(), plat::headless::Stopped);
    // The unwind from the middle of a game stopped every timer it made.
    EXPECT_EQ(plat::LiveTimerCount(), 0);
    Reset();

    EXPECT_GE(levelChanges, 6) << "the run should pass several level loads";
    EXPECT_GE(cars.size(), 3u) << "the run should pass several games";
    EXPECT_LE(maxTimers, 3);
    EXPECT_GT(maxSweets, 0u);
    EXPECT_GT(maxParticles, 0u);
    for (std::size_t i = 0; i < chains.size(); ++i) EXPECT_TRUE(chains[i].expired()) << "chain " << i;
    for (std::size_t i = 0; i < cars.size(); ++i) EXPECT_TRUE(cars[i].expired()) << "car " << i;
    std::size_t alive = 0;
    for (auto& s : sweets) alive += !s.expired();
    EXPECT_EQ(alive, 0u);
    EXPECT_EQ(TCloud::List.Count(), 0u);
    EXPECT_EQ(TParticle::List.Count(), 0u);
}

}  // namespace
