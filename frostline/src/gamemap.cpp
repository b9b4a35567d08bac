// Level folders: loading, tracing or reading the cache, and the backdrop.
#include <cmath>
#include <cstdio>

#include "game.h"
#include "tracing.h"

namespace frost {

TImage TGameMap::TrackImage;
TImage TGameMap::Background;
WirePtr TGameMap::FirstWire;
Int TGameMap::ZapfenChance = 0;
Int TGameMap::Level = 0;
Int TGameMap::MaxX = 0;
Int TGameMap::MaxY = 0;

namespace {

[[noreturn]] void LevelError(const std::string& folder, const std::string& what) {
    std::fprintf(stderr, "Frostline: level folder \"%s\": %s\n", folder.c_str(), what.c_str());
    plat::ExitProgram(1);
}

// Makes the segments in order and links them; the first becomes FirstWire.
// Returns the last one.
WirePtr BuildChain(const std::vector<CacheRecord>& records) {
    WirePtr last;
    for (const CacheRecord& r : records) {
        WirePtr w = TWire::New()->Create(r.X1, r.Y1, r.X2, r.Y2);
        if (last) last->SetChild(w);
        else TGameMap::FirstWire = w;
        last = w;
    }
    return last;
}

void Trace(const std::string& img) {
    const std::string trackPath = img + "/track.png";
    TGameMap::TrackImage = plat::LoadImage(trackPath, -1);
    if (!TGameMap::TrackImage || TGameMap::TrackImage->pixmaps.empty() || !TGameMap::TrackImage->pixmaps[0])
        LevelError(img, "the track picture \"" + trackPath + "\" cannot be loaded");
    const std::vector<CacheRecord> segments = TraceTrack(SampleTrack(*TGameMap::TrackImage->pixmaps[0]));
    // The walk's last segment is the closing one, which is dropped; a level
    // needs three segments to place the car.
    if (segments.size() < 4)
        LevelError(img, "the track picture \"" + trackPath + "\" gives " + std::to_string(segments.size() - 1) +
                            " segments; a track needs at least 3");
    // Every segment is made, the closing one too, as each draws its random
    // number and takes its motion phase.
    WirePtr last = BuildChain(segments);
    last->GetParent()->Child.reset();

    std::string why;
    // The chain as built: the traced segments without the closing one.
    const std::vector<CacheRecord> chain(segments.begin(), segments.end() - 1);
    if (!WriteTrackCache(img + "/data.txt", chain, why))
        std::fprintf(stderr, "Frostline: track cache of \"%s\" not saved (%s); the level is played without it\n",
                     img.c_str(), why.c_str());
}

}  // namespace

Int TGameMap::Update() { return 0; }

Int TGameMap::Load() {
    TWire::CircleMode = 0;
    TWire::SwayMode = 0;
    Level = Level + 1;
    FirstWire.reset();
    TrackImage.reset();
    TSweet::List.Clear();
    Background.reset();

    const std::string img = "gfx/track" + std::to_string(Level);
    if (plat::FileType(img) == plat::FILETYPE_NONE) {
        // Only a folder that is truly absent means every level was played.
        if (plat::EntryExists(img)) LevelError(img, "is a link that leads nowhere (or round in a loop)");
        if (Menu("Gewonnen! Sie haben alle Level geschafft.", "Neustart", "Beenden") == 1) throw RestartGame{};
        plat::ExitProgram(0);
    }

    Background = plat::LoadImage(img + "/bg1.png", -1);
    if (Background) plat::SetImageHandle(Background, 0, 0);

    Int createSweet = 0;
    ZapfenChance = 0;
    Int mode = 0;
    if (plat::TStream s = plat::ReadFile(img + "/setting.txt")) {
        createSweet = ParseSettingNumber(plat::ReadLine(s));
        ZapfenChance = ParseSettingNumber(plat::ReadLine(s));
        mode = ParseSettingNumber(plat::ReadLine(s));
        plat::CloseStream(s);
    } else {
        std::fprintf(stderr, "Frostline: \"%s/setting.txt\" cannot be read; the level is played with all settings 0\n",
                     img.c_str());
    }
    if (mode == 1) TWire::CircleMode = 1;
    if (mode == 2) TWire::SwayMode = 1;

    const std::string cachePath = img + "/data.txt";
    bool haveChain = false;
    if (plat::FileType(cachePath) == plat::FILETYPE_FILE) {
        std::vector<CacheRecord> records;
        std::string why;
        plat::TStream s = plat::ReadFile(cachePath);
        const bool ok = ReadTrackCache(s, records, why);
        if (s) plat::CloseStream(s);
        if (ok) {
            BuildChain(records);
            haveChain = true;
        } else {
            std::fprintf(stderr, "Frostline: track cache \"%s\" %s; the track is traced again\n", cachePath.c_str(),
                         why.c_str());
        }
    }
    if (!haveChain) Trace(img);

    for (WirePtr w = FirstWire; w; w = w->Child) {
        // Coordinates are bounded (a picture's size, or the cache reader's limit), so they fit an Int.
        if (w->X2 > static_cast<Float>(MaxX)) MaxX = static_cast<Int>(w->X2);
        if (w->Y2 > static_cast<Float>(MaxY)) MaxY = static_cast<Int>(w->Y2);
        if (plat::Rand(1, createSweet) == 1) TSweet::New()->Create(w);
    }
    return 0;
}

Int TGameMap::Render() {
    const Float mul = 0.75f;
    if (Background) {
        plat::SetColor(255, 255, 255);
        plat::DrawRect(-ScrollX * mul - static_cast<Float>(ScreenWidth),
                       static_cast<Float>(Background->height) - ScrollY * mul,
                       static_cast<Float>(Background->width + 2 * ScreenWidth), static_cast<Float>(ScreenHeight));
        plat::DrawImage(Background, -ScrollX * mul, -ScrollY * mul, 0);
    }
    for (auto c : TCloud::List) c->Render();
    if (WirePtr w = FirstWire) w->Render();
    plat::SetRotation(0);
    plat::SetScale(1, 1);
    return 0;
}

}  // namespace frost
