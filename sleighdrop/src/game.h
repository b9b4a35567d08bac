#pragma once
// Sleighdrop's classes, globals and frame driver.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace sleigh {

using Float = float;
using Int = std::int32_t;
using plat::TImage;
using plat::TList;

class TSleigh;
class THouse;

// Every object of a kind lives in its kind's `list`; these walk it in list
// order. A kind that does more per frame declares its own walk instead.
template <class T>
struct ListWalks {
    static void updateAll() {
        for (auto o : T::list) o->update();
    }
    static void scrollAll() {
        for (auto o : T::list) o->scroll();
    }
    static void drawAll() {
        for (auto o : T::list) o->draw();
    }
};

// ---- Screen: window, background, sleigh and the frame ----------------------
class TScreen {
public:
    TImage background;
    std::shared_ptr<TSleigh> sleigh;

    // Loads background and sleigh, opens the window, makes the welcome messages.
    static std::shared_ptr<TScreen> New();

    void update(Int stopped);  // one frame; any non-zero `stopped` freezes play
    void scroll();
    void draw();
    [[noreturn]] void stopGame();  // game-over sequence, ends the program
};

extern std::shared_ptr<TScreen> screen;
extern plat::TTimer frameTimer;

// ---- Score and countdown clock ---------------------------------------------
class TPlayerState {
public:
    static Int score;
    static Float time;

    static constexpr Int SCOREFORHIT = 100;
    static constexpr Int TIMEFORHIT = 20;
    static constexpr Int TIMEFORFAIL = 10;
    static constexpr Int TIMEFORBADHIT = 30;

    static void present_hit();
    static void present_fail();
    static void present_badhit();
    static void update();  // one clock tick; may enter the game-over sequence
    static void draw();    // heads-up text
};

// ---- Floating messages -----------------------------------------------------
class TMessage : public ListWalks<TMessage> {
public:
    std::string text;
    Int red = 0, green = 0, blue = 0;
    Float alpha = 0.0f;
    Int x = 0, y = 0;

    static TList<TMessage> list;

    static void Create(const std::string& text, Int red, Int green, Int blue, Int x, Int y);

    void update();
    void scroll();
    void draw();
};

// ---- Houses ----------------------------------------------------------------
class THouse : public ListWalks<THouse> {
public:
    Int imagenr = 0;
    Int x = 0;
    Int y = 0;
    Int chimneyX = 0;
    Int chimneyY = 0;
    Int chimneywidth = 0;
    Int badkids = 0;

    static constexpr Int IMAGECOUNT = 4;
    static TList<THouse> list;
    static std::array<TImage, IMAGECOUNT> images;

    // Constructor: draws its values, makes its bubbles, joins `list`.
    static std::shared_ptr<THouse> New();

    static void init();
    static void updateAll();

    void update();
    void scroll();
    void draw();
};

// ---- Sleigh and presents ---------------------------------------------------
class TSleigh {
public:
    TImage image;
    Int x = 0;
    Int y = 0;
    Int throw_x = 0;
    Int throw_y = 0;

    static std::shared_ptr<TSleigh> New();  // loads the picture; no window needed

    void update();
    void draw();
};

class TPresent : public ListWalks<TPresent> {
public:
    Int imagenr = 0;
    Int x = 0;
    Int y = 0;
    Float xspeed = 0.0f;
    Float yspeed = 0.0f;

    static constexpr Int IMAGECOUNT = 3;
    static TList<TPresent> list;
    static std::array<TImage, IMAGECOUNT> images;

    static void init();
    static Int Create(Int x, Int y);

    void update();
    void scroll();
    void draw();
    void remove(Int kind);  // 0 fell out, 1 hit, 2 bad-kids hit
};

// ---- Quarrel bubbles -------------------------------------------------------
class TArgue : public ListWalks<TArgue> {
public:
    Int imagenr = 0;
    std::shared_ptr<THouse> house;
    Int x = 0;
    Int y = 0;
    Int rotation = 0;
    Float alpha = 0.0f;

    static constexpr Int IMAGECOUNT = 3;
    static TList<TArgue> list;
    static std::array<TImage, IMAGECOUNT> images;

    static void init();
    static void Create(const std::shared_ptr<THouse>& h);

    void update();
    void scroll();
    void draw();

    // True when the bubble may be dropped for good (see the definition).
    bool outOfPlay() const;
};

// ---- Snowflakes ------------------------------------------------------------
class TSnowflake : public ListWalks<TSnowflake> {
public:
    TImage image;
    Float x = 0.0f;
    Float y = 0.0f;
    Int siny = 0;
    Int rotation = 0;

    static TList<TSnowflake> list;

    static void init();
    static Int Create(Int x, Int y);  // x 0: a random x from 0 to 1000
    static void updateAll();

    void makeflake(Int size);
    void update();
    void draw();
    void remove();
};

// ---- Start-up --------------------------------------------------------------
// Every class-level list, image array and the player state back to the
// program's start: lists empty, images null, score 0, time 80, no screen.
// The main body runs it first; tests call it too.
void SetupClasses();

// Start-up up to the main loop: SetupClasses, seed, the screen (window and
// welcome messages), the class pictures, the first snowflakes and the timer.
void StartUp();

// Loads a picture; when it cannot be read, names the file on stderr and ends
// the program with exit code 1.
TImage LoadGameImage(const std::string& path);

// Degree sine and cosine in double precision.
using plat::CosD;
using plat::SinD;

// The main body; returns the exit code (or leaves through plat::ExitProgram).
int SleighdropMain();

}  // namespace sleigh
