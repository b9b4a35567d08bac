#pragma once
// Frostline's classes, globals and game flow.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace frost {

using Float = float;
using Int = std::int32_t;
using Byte = std::uint8_t;
using plat::TImage;
using plat::TList;

// ---- Program globals -------------------------------------------------------
extern Float ScrollX;
extern Float ScrollY;
extern Int ScreenWidth;   // 800, never changed
extern Int ScreenHeight;  // 600, never changed

// ---- Geometry helpers ------------------------------------------------------
// Direction in degrees [0, 360] of the vector from point 2 to point 1.
Float GetAngle(Float X1, Float Y1, Float X2, Float Y2);
Float getdistance(Float x1, Float y1, Float x2, Float y2);
// Degree sine and cosine.
using plat::CosD;
using plat::SinD;

// ---- Track segment ---------------------------------------------------------
class TWire;
using WirePtr = std::shared_ptr<TWire>;

class TWire : public std::enable_shared_from_this<TWire> {
public:
    Float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Float Angle = 0, Dist = 0;
    WirePtr Child;                // owns the rest of the chain
    std::weak_ptr<TWire> Parent;  // the way back; weak so a dropped chain is freed
    Byte hasZapfen = 0;
    Float GlibAngle = 0;
    Byte Dir = 0;

    static WirePtr New();  // constructor: draws hasZapfen
    ~TWire();              // frees the rest of the chain without recursion

    WirePtr Create(Float X1, Float Y1, Float X2, Float Y2);
    void SetChild(const WirePtr& C);
    WirePtr GetParent() const { return Parent.lock(); }

    // Both walk the whole chain from this segment, in loops.
    void Update();
    void Render();

    static Byte CircleMode;
    static Byte SwayMode;
    static TImage WireImage;
    static TImage ZapfenImage;
    static Float NextGlibAngle;

    TWire() = default;  // use New()
};

// ---- Level -----------------------------------------------------------------
class TGameMap {
public:
    static TImage TrackImage;
    static TImage Background;
    static WirePtr FirstWire;
    static Int ZapfenChance;
    static Int Level;
    static Int MaxX;
    static Int MaxY;

    static Int Update();
    static Int Render();
    static Int Load();
};

// ---- Car and player --------------------------------------------------------
class TCar {
public:
    Float X = 0, Y = 0;
    WirePtr CurrentWire;
    Float Speed = 0;

    virtual ~TCar() = default;
    virtual Int Update();  // keys and movement
    Int SetPosition(const WirePtr& W);
    virtual Int KeyL() = 0;
    virtual Int KeyR() = 0;
    virtual Int Render() = 0;

    static TList<TCar> List;
    static TImage CarImage;
};

class TPlayer : public TCar {
public:
    Int Dir = 0;
    Int Angle = 0;
    Int Live = 4;
    Int Time = 240000;

    // Constructor: makes the player and appends it to TCar::List.
    static std::shared_ptr<TPlayer> New();

    Int Update() override;
    Int KeyL() override;
    Int KeyR() override;
    Int Render() override;

    static TImage HeartImage;
};

// ---- Obstacles, particles, clouds -----------------------------------------
class TSweet {
public:
    Float X = 0, Y = 0, VX = 0, VY = 0;
    WirePtr W;
    Float MaxDist = 0;
    TImage Img;
    Int Rot = 0;

    // Constructor: draws MaxDist, appends to List.
    static std::shared_ptr<TSweet> New();
    Int Create(const WirePtr& W);  // null: a falling obstacle
    Int Update();
    Int Render();

    static TImage CookieImage;
    static TImage SugarImage;
    static TImage Zapfen2Image;
    static TList<TSweet> List;
};

class TParticle {
public:
    Float X = 0, Y = 0, VX = 0, VY = 0;
    Float S = 1;

    static std::shared_ptr<TParticle> New();
    Int Update();
    Int Render();

    static TList<TParticle> List;
    static TImage StarImage;
};

class TCloud {
public:
    Float X = 0, Y = 0;

    static std::shared_ptr<TCloud> New();
    Int Update();
    Int Render();

    static TList<TCloud> List;
    static TImage CloudImage;
};

// Whether a cloud or a falling obstacle can never be seen (nor hit) again on
// the levels loaded so far; such objects leave their lists.
bool CloudOutOfSight(const TCloud& c);
bool FallenOutOfPlay(const TSweet& s);

// ---- Game flow -------------------------------------------------------------
// Thrown by the first button of the game-over and won menus: unwinds the
// running game to the main body, which resets and starts a new one.
struct RestartGame {};

// Start-up step 2: every class-level global back to its program-start value,
// lists empty. Tests call it too.
void SetupClasses();
// The nine images of start-up; on failure a message naming the file and exit 1.
void LoadImages();
Int MainGame();
Int RenderGame();
Int Reset();
Int Menu(const std::string& Text, const std::string& Button1, const std::string& Button2);
Int Button(const std::string& Text, Int Y);
Int rectsoverlap(Int X1, Int Y1, Int Breite1, Int Hoehe1, Int X2, Int Y2, Int Breite2, Int Hoehe2);
// The main body; returns the exit code.
int FrostlineMain();

}  // namespace frost
