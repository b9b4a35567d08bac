#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <cstring>
#include <functional>
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/image.h"
#include "test_util.h"

using namespace plat;
using testutil::TempDir;

namespace {

constexpr std::uint32_t W = 0xFFFFFFFF;  // opaque white
constexpr std::uint32_t K = 0xFF000000;  // black (alpha ignored in RGB files)

struct ImageTest : ::testing::Test {
    void SetUp() override { headless::Install(); }
    TempDir dir;
};

TEST_F(ImageTest, MaskingMakesBlackTransparentWithNeighbourAverage) {
    // A white vertical stroke on black, plus a red pixel, in an RGB file.
    // Columns: 0 black, 1 white, 2 black, 3 black, 4 red.
    const int w = 5, h = 3;
    std::vector<std::uint32_t> px(w * h, K);
    for (int y = 0; y < h; ++y) px[y * w + 1] = W;
    px[1 * w + 4] = 0xFFC80000;  // red 200
    const std::string path = dir.File("stroke.png");
    ASSERT_TRUE(testutil::WriteRgbPng(path, w, h, px));

    TImage img = LoadImage(path);
    ASSERT_TRUE(img);
    const Pixmap& p = *img->pixmaps[0];
    EXPECT_EQ(p.ReadPixel(1, 0), 0xFFFFFFFFu);         // white keeps colour, alpha 255
    EXPECT_EQ(p.ReadPixel(0, 1), 0x00FFFFFFu);         // fringe: average of 3 white neighbours
    EXPECT_EQ(p.ReadPixel(2, 0), 0x00FFFFFFu);         // diagonal and side neighbours are white
    // (3,1) sees red at (4,0..2)? only (4,1) is red: average of one red.
    EXPECT_EQ(p.ReadPixel(3, 1), 0x00C80000u);
    // (3,0) sees (4,1) red diagonally and nothing else non-black.
    EXPECT_EQ(p.ReadPixel(3, 0), 0x00C80000u);
    // (2,1) sees white (1,0..2) and black (3,*): average of 3 whites.
    EXPECT_EQ(p.ReadPixel(2, 1), 0x00FFFFFFu);
    EXPECT_EQ(p.ReadPixel(4, 1), 0xFFC80000u);
}

TEST_F(ImageTest, MaskingFringeOfADiagonalStroke) {
    // White diagonal on black: pixels touching it only at a corner take its colour,
    // pixels not touching it stay black; all black pixels become transparent.
    const int n = 5;
    std::vector<std::uint32_t> px(n * n, K);
    for (int i = 0; i < n; ++i) px[i * n + i] = W;
    ASSERT_TRUE(testutil::WriteRgbPng(dir.File("diag.png"), n, n, px));
    TImage img = LoadImage(dir.File("diag.png"));
    ASSERT_TRUE(img);
    const Pixmap& p = *img->pixmaps[0];
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const int d = x > y ? x - y : y - x;
            const std::uint32_t want = d == 0 ? 0xFFFFFFFFu : d <= 2 ? 0x00FFFFFFu : 0u;
            EXPECT_EQ(p.ReadPixel(x, y), want);
        }
    }
}

TEST_F(ImageTest, MaskingAveragesMixedNeighboursInWholeNumbers) {
    // Black centre surrounded by red 255, green 100 and blue 1: sums divided by 3.
    const int w = 3, h = 3;
    std::vector<std::uint32_t> px(w * h, K);
    px[0] = 0xFFFF0000;
    px[2] = 0xFF006400;
    px[8] = 0xFF000001;
    const std::string path = dir.File("mix.png");
    ASSERT_TRUE(testutil::WriteRgbPng(path, w, h, px));
    TImage img = LoadImage(path, -1);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixmaps[0]->ReadPixel(1, 1), (0u << 24) | (85u << 16) | (33u << 8) | 0u);
    // A black pixel with no non-black neighbour stays black, transparent.
    TImage all_black;
    ASSERT_TRUE(testutil::WriteRgbPng(dir.File("black.png"), 2, 2, std::vector<std::uint32_t>(4, K)));
    all_black = LoadImage(dir.File("black.png"));
    ASSERT_TRUE(all_black);
    EXPECT_EQ(all_black->pixmaps[0]->ReadPixel(1, 1), 0u);
}

TEST_F(ImageTest, UnmaskedFlagsKeepBlackOpaque) {
    ASSERT_TRUE(testutil::WriteRgbPng(dir.File("k.png"), 1, 1, {K}));
    TImage img = LoadImage(dir.File("k.png"), FILTEREDIMAGE);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixmaps[0]->ReadPixel(0, 0), 0xFF000000u);
}

TEST_F(ImageTest, PictureWithAlphaKeepsPixelsAsStored) {
    Pixmap pm(3, 1);
    pm.WritePixel(0, 0, 0x00FFFFFFu);  // transparent white: colour kept
    pm.WritePixel(1, 0, 0xFF000000u);  // opaque black: not masked
    pm.WritePixel(2, 0, 0x00000000u);  // transparent black: not replaced by the neighbours' colour
    ASSERT_TRUE(SavePixmapPNG(pm, dir.File("alpha.png")));
    TImage img = LoadImage(dir.File("alpha.png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixmaps[0]->pixels, pm.pixels);
}

TEST_F(ImageTest, PaletteGreyAnd16BitConvertToArgb) {
    // Palette with tRNS: counts as a picture with alpha, so black stays as stored.
    ASSERT_TRUE(testutil::WritePng(dir.File("pal.png"), 2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, 8,
                                   {{0, 0, 0}, {10, 20, 30}}, {255, 128}));
    TImage pal = LoadImage(dir.File("pal.png"));
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->pixmaps[0]->ReadPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(pal->pixmaps[0]->ReadPixel(1, 0), 0x800A141Eu);

    // 16-bit grey without alpha: masked.
    ASSERT_TRUE(testutil::WritePng(dir.File("grey16.png"), 2, 1, PNG_COLOR_TYPE_GRAY, {0x80, 0x00, 0x00, 0x00}, 16));
    TImage grey = LoadImage(dir.File("grey16.png"));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixmaps[0]->ReadPixel(0, 0), 0xFF808080u);
    EXPECT_EQ(grey->pixmaps[0]->ReadPixel(1, 0), 0x00808080u);
}

TEST_F(ImageTest, SaveAndLoadRoundTrip) {
    Pixmap pm(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) pm.WritePixel(x, y, 0x80000000u | (x * 50) << 16 | (y * 70) << 8 | 7u);
    ASSERT_TRUE(SavePixmapPNG(pm, dir.File("rt.png")));
    TImage img = LoadImage(dir.File("rt.png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 3);
    EXPECT_EQ(img->pixmaps[0]->pixels, pm.pixels);
    EXPECT_FALSE(SavePixmapPNG(pm, dir.File("no/such/folder/x.png")));
}

// A valid 4x4 RGBA PNG as bytes, for the broken variants.
std::vector<unsigned char> ValidPng(TempDir& dir) {
    Pixmap pm(4, 4);
    pm.ClearPixels(0xFF336699u);
    SavePixmapPNG(pm, dir.File("valid.png"));
    return testutil::ReadBytes(dir.File("valid.png"));
}

// Offset of the chunk with the given type.
std::size_t ChunkAt(const std::vector<unsigned char>& png, const char* type) {
    std::size_t pos = 8;
    while (pos + 8 <= png.size()) {
        const std::uint32_t len = (png[pos] << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
        pos += 12 + len;
    }
    return std::string::npos;
}

void FixCrc(std::vector<unsigned char>& png, std::size_t chunk) {
    const std::uint32_t len = (png[chunk] << 24) | (png[chunk + 1] << 16) | (png[chunk + 2] << 8) | png[chunk + 3];
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[chunk + 4], len + 4));
    png[chunk + 8 + len] = crc >> 24;
    png[chunk + 9 + len] = crc >> 16;
    png[chunk + 10 + len] = crc >> 8;
    png[chunk + 11 + len] = crc;
}

void SetBE32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    b[at] = v >> 24;
    b[at + 1] = v >> 16;
    b[at + 2] = v >> 8;
    b[at + 3] = v;
}

TEST_F(ImageTest, BrokenFilesGiveNoImage) {
    const std::vector<unsigned char> good = ValidPng(dir);
    ASSERT_TRUE(LoadImage(dir.File("valid.png")));
    const std::size_t ihdr = ChunkAt(good, "IHDR"), idat = ChunkAt(good, "IDAT");
    ASSERT_NE(idat, std::string::npos);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"signature only", std::vector<unsigned char>(good.begin(), good.begin() + 8)});
    cases.push_back({"truncated in header", std::vector<unsigned char>(good.begin(), good.begin() + 20)});
    cases.push_back({"truncated in data", std::vector<unsigned char>(good.begin(), good.begin() + idat + 12)});
    cases.push_back({"no end chunk", std::vector<unsigned char>(good.begin(), good.end() - 12)});
    cases.push_back({"not a png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}});
    {
        auto b = good;
        b[idat + 9] ^= 0x55;  // data changed, CRC now wrong
        cases.push_back({"changed data", b});
    }
    {
        auto b = good;
        b[ChunkAt(good, "IEND") - 1] ^= 0x01;  // data intact, its CRC wrong
        cases.push_back({"bad CRC", b});
    }
    {
        auto b = good;
        for (std::size_t i = idat + 8; i + 4 < ChunkAt(good, "IEND"); ++i) b[i] = static_cast<unsigned char>(i * 37);
        FixCrc(b, idat);  // garbage compressed data with a correct CRC
        cases.push_back({"garbage data", b});
    }
    {
        // Image data cut short inside a well-formed file (lengths and CRCs fit).
        const std::uint32_t len = (good[idat] << 24) | (good[idat + 1] << 16) | (good[idat + 2] << 8) | good[idat + 3];
        std::vector<unsigned char> b(good.begin(), good.begin() + idat + 8 + len / 2 + 4);
        SetBE32(b, idat, len / 2);
        FixCrc(b, idat);
        b.insert(b.end(), good.begin() + ChunkAt(good, "IEND"), good.end());
        cases.push_back({"short image data", b});
    }
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{100000, 1}, {16384, 16384}, {0, 4}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        auto b = good;
        SetBE32(b, ihdr + 8, w);
        SetBE32(b, ihdr + 12, h);
        FixCrc(b, ihdr);
        cases.push_back({"bad dimensions", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("broken.png");
        testutil::WriteBytes(path, c.bytes);
        EXPECT_FALSE(LoadImage(path));
        EXPECT_FALSE(LoadImageFromMemory(c.bytes.data(), c.bytes.size()));
    }
    EXPECT_FALSE(LoadImage(dir.File("missing.png")));
    EXPECT_FALSE(LoadImage(dir.File("")));  // the folder itself
}

void AppendChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    const std::size_t at = png.size();
    png.resize(at + 8);
    SetBE32(png, at, static_cast<std::uint32_t>(data.size()));
    std::memcpy(&png[at + 4], type, 4);
    png.insert(png.end(), data.begin(), data.end());
    png.resize(png.size() + 4);
    FixCrc(png, at);
}

const std::vector<unsigned char> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const std::vector<unsigned char> kHeader1x1 = {0, 0, 0, 1, 0, 0, 0, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0};

// 44 bytes: a valid 1x1 header, then a text chunk whose header claims
// 2^31 - 1 bytes of which only a few follow.
std::vector<unsigned char> HugeTextChunkPng() {
    std::vector<unsigned char> b = kSignature;
    AppendChunk(b, "IHDR", kHeader1x1);
    const unsigned char text[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    b.insert(b.end(), std::begin(text), std::end(text));
    return b;
}

// A valid 1x1 picture carrying `count` compressed texts of almost 8 MiB each,
// about 8 KiB apiece in the file.
std::vector<unsigned char> ManyBigTextsPng(int count) {
    std::vector<unsigned char> b = kSignature;
    AppendChunk(b, "IHDR", kHeader1x1);
    std::vector<unsigned char> text(kMaxPngChunkBytes - 1024, 'a');
    uLongf packed_size = compressBound(text.size());
    std::vector<unsigned char> ztxt = {'k', 0, 0};  // keyword, its end, method
    ztxt.resize(3 + packed_size);
    EXPECT_EQ(compress(&ztxt[3], &packed_size, text.data(), text.size()), Z_OK);
    ztxt.resize(3 + packed_size);
    for (int i = 0; i < count; ++i) AppendChunk(b, "zTXt", ztxt);
    const unsigned char pixel[] = {0, 10, 20, 30, 255};  // filter byte, RGBA
    uLongf idat_size = compressBound(sizeof pixel);
    std::vector<unsigned char> idat(idat_size);
    EXPECT_EQ(compress(idat.data(), &idat_size, pixel, sizeof pixel), Z_OK);
    idat.resize(idat_size);
    AppendChunk(b, "IDAT", idat);
    AppendChunk(b, "IEND", {});
    return b;
}

// Runs load() in a child process. Its exit code: 1 when it gave an image, plus
// 2 when the child grew by more than 200 MB doing so; a hang ends in SIGALRM.
int LoadInChild(const std::function<TImage()>& load) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const bool loaded = static_cast<bool>(load());
        getrusage(RUSAGE_SELF, &after);
        const bool grew = after.ru_maxrss - before.ru_maxrss > 200L * 1024;  // in KiB
        _exit((loaded ? 1 : 0) | (grew ? 2 : 0));
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ImageTest, ChunksCannotMakeTheDecoderHoldHundredsOfMegabytes) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int exit_code;  // 0: refused, 1: loaded; never more
    };
    const Case cases[] = {
        {"text chunk claiming 2 GB", HugeTextChunkPng(), 0},
        // Kept texts would add up to 320 MiB; what does not fit is skipped.
        {"40 texts of 8 MiB", ManyBigTextsPng(40), 1},
    };
    ASSERT_EQ(cases[0].bytes.size(), 44u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("chunks.png");
        testutil::WriteBytes(path, c.bytes);
        EXPECT_EQ(LoadInChild([&] { return LoadImage(path); }), c.exit_code);
        EXPECT_EQ(LoadInChild([&] { return LoadImageFromMemory(c.bytes.data(), c.bytes.size()); }), c.exit_code);
    }
}

TEST_F(ImageTest, NamedPipeIsAFileThatCannotBeOpened) {
    const std::string fifo = dir.File("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadInChild([&] { return LoadImage(fifo); }), 0);  // at once, with no writer
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("LoadImage: cannot open \"" + fifo + "\""), std::string::npos) << err;
}

TEST_F(ImageTest, HandlesFromAutoMidHandleMidHandleAndSetImageHandle) {
    TImage before = CreateImage(31, 20);
    EXPECT_EQ(before->handle_x, 0.0f);
    AutoMidHandle(true);
    TImage after = CreateImage(31, 20);
    EXPECT_EQ(after->handle_x, 15.5f);
    EXPECT_EQ(after->handle_y, 10.0f);
    ASSERT_TRUE(testutil::WriteRgbPng(dir.File("odd.png"), 3, 5, std::vector<std::uint32_t>(15, W)));
    TImage loaded = LoadImage(dir.File("odd.png"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->handle_x, 1.5f);
    EXPECT_EQ(loaded->handle_y, 2.5f);
    EXPECT_EQ(before->handle_x, 0.0f);  // earlier images unchanged
    AutoMidHandle(false);
    EXPECT_EQ(CreateImage(31, 20)->handle_x, 0.0f);

    MidHandleImage(before);
    EXPECT_EQ(before->handle_x, 15.5f);
    EXPECT_EQ(before->handle_y, 10.0f);
    SetImageHandle(before, 0, 3);
    EXPECT_EQ(before->handle_x, 0.0f);
    EXPECT_EQ(before->handle_y, 3.0f);
}

TEST_F(ImageTest, CreateImageLockAndPixels) {
    TImage img = CreateImage(8, 6, 2);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->pixmaps.size(), 2u);
    EXPECT_EQ(img->pixmaps[1]->pitch, 32);
    EXPECT_EQ(img->pixmaps[1]->format, PF_ARGB32);
    for (std::uint32_t v : img->pixmaps[0]->pixels) EXPECT_EQ(v, 0u);
    img->dirty.assign(2, false);
    TPixmap p = LockImage(img, 1);
    ASSERT_EQ(p, img->pixmaps[1]);
    EXPECT_TRUE(img->dirty[1]);
    EXPECT_FALSE(img->dirty[0]);
    ClearPixels(p, 0x11223344u);
    WritePixel(p, 7, 5, 0xAABBCCDDu);
    UnlockImage(img, 1);
    EXPECT_EQ(ReadPixel(p, 0, 0), 0x11223344u);
    EXPECT_EQ(ReadPixel(p, 7, 5), 0xAABBCCDDu);
    EXPECT_FALSE(LockImage(img, 2));
    EXPECT_FALSE(CreateImage(-1, 4));
    EXPECT_FALSE(CreateImage(kMaxImageSide + 1, 1));
}

}  // namespace
