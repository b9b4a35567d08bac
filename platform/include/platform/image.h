#pragma once
// Images and pixel buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Pixel buffer of 32-bit ARGB values (alpha in the top byte).
class Pixmap {
public:
    Pixmap(int width, int height);
    int width = 0;
    int height = 0;
    int pitch = 0;        // bytes per row
    int format = 0;       // always PF_ARGB32 here
    std::vector<std::uint32_t> pixels;

    std::uint32_t ReadPixel(int x, int y) const;   // x, y must lie inside
    void WritePixel(int x, int y, std::uint32_t argb);
    void ClearPixels(std::uint32_t argb);
};
using TPixmap = std::shared_ptr<Pixmap>;

constexpr int PF_ARGB32 = 1;

// Image flags.
constexpr int FILTEREDIMAGE = 1;
constexpr int MASKEDIMAGE = 2;
constexpr int DEFAULT_IMAGE_FLAGS = FILTEREDIMAGE | MASKEDIMAGE;  // what -1 selects

// Largest picture LoadImage accepts, in pixels per side and in total.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;
// PNG chunks other than image data: largest one (or decompressed text or
// profile), and most ancillary chunks (texts and the like) kept from a file.
constexpr unsigned long kMaxPngChunkBytes = 8UL * 1024 * 1024;
constexpr unsigned kMaxPngAncillaryChunks = 256;
// Most the PNG decoder may hold at once, the picture's pixels aside. libpng
// only warns about a chunk over the size above and then allocates its stated
// length, and it keeps every text it reads: this is the bound that holds.
constexpr std::size_t kMaxPngDecoderBytes = 64UL * 1024 * 1024;

class BackendTexture;  // owned by the backend, one per frame

class Image {
public:
    int width = 0;
    int height = 0;
    float handle_x = 0.0f;
    float handle_y = 0.0f;
    int flags = DEFAULT_IMAGE_FLAGS;
    std::vector<TPixmap> pixmaps;  // one per frame
    // Set by LockImage; the backend refreshes its texture at the next draw.
    std::vector<bool> dirty;
    // Backend-side textures, made at the first draw of each frame.
    std::vector<std::shared_ptr<BackendTexture>> textures;

    // Every image is made with the three lists above the same length.
    bool HasFrame(int frame) const {
        return frame >= 0 && frame < static_cast<int>(pixmaps.size()) && pixmaps[frame];
    }
};
using TImage = std::shared_ptr<Image>;

// Loads a PNG. flags -1 means the default flags (masked, filtered).
// Returns null for a missing, empty, truncated, corrupt, non-PNG or too large file.
TImage LoadImage(const std::string& path, int flags = -1);
// Decodes PNG bytes in memory; same rules as LoadImage.
TImage LoadImageFromMemory(const void* data, std::size_t size, int flags = -1);
// A blank image (every pixel 0) of the given size and frame count.
TImage CreateImage(int width, int height, int frames = 1, int flags = -1);

// When on, every image loaded or created afterwards gets its handle at its centre.
void AutoMidHandle(bool on);
bool AutoMidHandleEnabled();
void MidHandleImage(const TImage& img);                 // exact halves (15.5 for 31)
void SetImageHandle(const TImage& img, float x, float y);

TPixmap LockImage(const TImage& img, int frame = 0, bool read = true, bool write = true);
void UnlockImage(const TImage& img, int frame = 0);

// Free-function forms of the pixmap operations.
std::uint32_t ReadPixel(const TPixmap& p, int x, int y);
void WritePixel(const TPixmap& p, int x, int y, std::uint32_t argb);
void ClearPixels(const TPixmap& p, std::uint32_t argb);

// Writes a pixmap as an 8-bit RGBA PNG (used for fixtures and tools). True on success.
bool SavePixmapPNG(const Pixmap& p, const std::string& path);

// Pixel-exact overlap of two images, each placed with its handle at (x, y),
// scaled and then turned about the handle. Counts pixels where both have alpha >= 128.
// Leaves the drawing state as it was.
bool ImagesCollide2(const TImage& img1, int x1, int y1, int frame1, float rot1, float sx1, float sy1,
                    const TImage& img2, int x2, int y2, int frame2, float rot2, float sx2, float sy2);

}  // namespace plat
