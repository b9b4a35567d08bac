// Start-up, the frame driver, score and clock.
#include <cmath>
#include <iostream>

#include "game.h"

namespace sleigh {

// Set by StartUp and cleared by SetupClasses; TPlayerState::update uses it to reach the running
// screen and end the game.
std::shared_ptr<TScreen> screen;
plat::TTimer frameTimer;

Int TPlayerState::score = 0;
// Counts down by 0.025 per frame, so the starting 80 lasts 3200 frames and is drawn as 1:20.
Float TPlayerState::time = 80.0f;

// Exits with code 1 when a load fails, so a caller never has to check the returned image.
TImage LoadGameImage(const std::string& path) {
    TImage img = plat::LoadImage(path, -1);
    if (!img) {
        std::cerr << "Sleighdrop: cannot load the picture \"" << path
                  << "\" (missing or not a readable PNG)" << std::endl;
        plat::ExitProgram(1);
    }
    return img;
}

// Empties every object list and picture table and restores score, clock, screen and timer, so
// StartUp begins from the same state each time.
void SetupClasses() {
    THouse::list.Clear();
    THouse::images.fill(nullptr);
    TPresent::list.Clear();
    TPresent::images.fill(nullptr);
    TMessage::list.Clear();
    TArgue::list.Clear();
    TArgue::images.fill(nullptr);
    TSnowflake::list.Clear();
    TPlayerState::score = 0;
    TPlayerState::time = 80.0f;
    screen.reset();
    frameTimer.reset();
}

// ---- TScreen ---------------------------------------------------------------

std::shared_ptr<TScreen> TScreen::New() {
    auto s = std::make_shared<TScreen>();
    // Both pictures come before the window: a missing file stops us before it opens.
    s->background = LoadGameImage("media/background.png");
    s->sleigh = TSleigh::New();
    if (!plat::Graphics(1000, 650, 0, 60, 0)) {
        std::cerr << "Sleighdrop: cannot open the 1000 x 650 window" << std::endl;
        plat::ExitProgram(1);
    }
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetColor(255, 255, 255);
    TMessage::Create("Geschenke abwerfen mit Space!", 255, 255, 0, 500, 325);
    TMessage::Create("Viel Spass!", 255, 255, 0, 550, 345);
    return s;
}

// With stopped nonzero, the sleigh, presents, clock and scrolling pause, but houses, messages,
// TArgue and snowflakes keep updating and the frame is still drawn.
void TScreen::update(Int stopped) {
    if (!stopped) sleigh->update();
    // Presents meet the houses where the previous frame's scroll left them.
    if (!stopped) TPresent::updateAll();
    THouse::updateAll();
    TMessage::updateAll();
    TArgue::updateAll();
    TSnowflake::updateAll();
    // Can call stopGame, which runs its own loop of update(1) frames from inside this call.
    if (!stopped) TPlayerState::update();
    if (!stopped) scroll();
    draw();
}

// The sleigh and the snowflakes are not scrolled, so they stay where they are while the world
// moves past them.
void TScreen::scroll() {
    TPresent::scrollAll();
    THouse::scrollAll();
    TMessage::scrollAll();
    TArgue::scrollAll();
}

void TScreen::draw() {
    plat::Cls();
    plat::DrawImageRect(background, 0, 0, 1000.0f, 650.0f, 0);
    TPlayerState::draw();
    TPresent::drawAll();  // under the houses: a present in a chimney vanishes
    THouse::drawAll();
    sleigh->draw();
    TMessage::drawAll();
    TArgue::drawAll();
    TSnowflake::drawAll();
    plat::Flip(-1);
}

void TScreen::stopGame() {
    TMessage::Create("Game over", 255, 255, 0, 400, 400);
    TMessage::Create("Deine Punkte: " + std::to_string(TPlayerState::score), 255, 255, 0, 400, 420);
    // Neither Escape nor a close request is read here: the last messages fade out.
    do {
        frameTimer->Wait();
        // Each message starts at alpha 2.0 and loses 0.01 per frame, so these two last about 200
        // frames before the list empties.
        update(1);
    } while (TMessage::list.Count() != 0);
    plat::ExitProgram(0);
}

// ---- TPlayerState ----------------------------------------------------------

void TPlayerState::present_hit() {
    score = score + SCOREFORHIT;
    time = time + static_cast<Float>(TIMEFORHIT);
}

void TPlayerState::present_fail() {
    time = time - static_cast<Float>(TIMEFORFAIL);
    // The negated test also clamps NaN to zero, and the next update then ends the game, because a
    // clock of exactly zero counts as run out.
    if (!(time >= 0.0f)) time = 0.0f;
}

void TPlayerState::present_badhit() {
    time = time - static_cast<Float>(TIMEFORBADHIT);
    if (!(time >= 0.0f)) time = 0.0f;
}

void TPlayerState::update() {
    time = time - 0.025f;
    if (!(time > 0.0f)) screen->stopGame();
}

void TPlayerState::draw() {
    plat::DrawText("Punkte: " + std::to_string(score), 10.0f, 10.0f);
    // Rounding up shows 0.3 seconds as 0:01. For 65.5, seconds is 66, minutes 1 and rest 6, so the
    // clock is drawn padded as 1:06.
    const Int seconds = static_cast<Int>(std::ceil(static_cast<double>(time)));
    const Int minutes = static_cast<Int>(std::floor(seconds / 60.0));
    const Int rest = seconds % 60;
    const std::string field = (rest < 10 ? "0" : "") + std::to_string(rest);
    plat::DrawText("Zeit: " + std::to_string(minutes) + ":" + field, 10.0f, 30.0f);
}

// ---- Main body -------------------------------------------------------------

void StartUp() {
    SetupClasses();
    // Seeded from the clock, so house heights, bad kids and snowflakes differ from run to run.
    plat::SeedRnd(plat::MilliSecs());
    screen = TScreen::New();
    TPresent::init();
    THouse::init();
    TArgue::init();
    TSnowflake::init();
    // The clock loses 0.025 per frame, so at this rate of 40 it loses one unit every 40 frames.
    frameTimer = plat::CreateTimer(40.0f);
    if (!frameTimer) {
        std::cerr << "Sleighdrop: cannot create the frame timer" << std::endl;
        plat::ExitProgram(1);
    }
}

int SleighdropMain() {
    StartUp();
    do {
        frameTimer->Wait();
        // Escape held at a tick ends the program before that tick's frame.
        if (plat::KeyDown(plat::KEY_ESCAPE)) plat::ExitProgram(0);
        screen->update(0);
    } while (!plat::AppTerminate());
    return 0;
}

}  // namespace sleigh
