// Images, pixmaps, PNG reading and writing, masking, handles and pixel collisions.
#include "platform/image.h"
#include <png.h>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "internal.h"

namespace plat {
namespace {

// Applies to images made after it is set; ResetImageState turns it off.
bool g_auto_mid_handle = false;

// Every frame gets a pixmap, a dirty flag and an empty texture slot, so the three vectors always
// have the same length. With auto mid-handle a 33-wide image gets handle_x 16.5.
TImage MakeImage(int width, int height, int frames, int flags) {
    auto img = std::make_shared<Image>();
    img->width = width;
    img->height = height;
    img->flags = flags;
    for (int i = 0; i < frames; ++i) img->pixmaps.push_back(std::make_shared<Pixmap>(width, height));
    img->dirty.assign(frames, true);
    img->textures.resize(frames);
    if (g_auto_mid_handle) {
        img->handle_x = width / 2.0f;
        img->handle_y = height / 2.0f;
    }
    return img;
}

// Taking long long means the product w * h is worked out in 64 bits.
bool SizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// --- PNG decoding ---------------------------------------------------------

struct Decode {
    // Holds all the state of one decode, so the callbacks reach it through libpng's user pointers.
    std::FILE* file = nullptr;  // file input, else the bytes below
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::string error;
    std::uint32_t width = 0, height = 0;
    bool has_alpha = false;
    std::vector<unsigned char> rgba;
    std::vector<png_bytep> rows;
    // Raised by PngMalloc and lowered by PngFree, so it counts the decoder's live allocations.
    std::size_t png_bytes = 0;  // held by the decoder now
};

// Stores the message when an error pointer is set, then jumps back to the setjmp of the caller.
void PngError(png_structp png, png_const_charp msg) {
    auto* d = static_cast<Decode*>(png_get_error_ptr(png));
    if (d) d->error = msg ? msg : "error";
    png_longjmp(png, 1);
}

// Warnings are dropped; decoding goes on.
void PngWarning(png_structp, png_const_charp) {}

// The decoder's allocations, counted against kMaxPngDecoderBytes. A refused
// one makes libpng skip the chunk or give up on the file.
constexpr std::size_t kAllocHeader = alignof(std::max_align_t);

// Each block carries its size in a header so PngFree can subtract it. Example: with a 16-byte
// header, a 100-byte request mallocs 116 and returns p + 16. The limit is tested as size > max -
// used, so the sum cannot overflow.
png_voidp PngMalloc(png_structp png, png_alloc_size_t size) {
    auto* d = static_cast<Decode*>(png_get_mem_ptr(png));
    if (size > kMaxPngDecoderBytes - d->png_bytes) return nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(kAllocHeader + size));
    if (!p) return nullptr;
    std::memcpy(p, &size, sizeof size);
    d->png_bytes += size;
    return p + kAllocHeader;
}

// Reads the size back from the header and lowers the live count by it.
void PngFree(png_structp png, png_voidp ptr) {
    if (!ptr) return;
    auto* p = static_cast<unsigned char*>(ptr) - kAllocHeader;
    std::size_t size;
    std::memcpy(&size, p, sizeof size);
    static_cast<Decode*>(png_get_mem_ptr(png))->png_bytes -= size;
    std::free(p);
}

// A short read from either source raises a libpng error, which ends the decode through the jump.
void PngRead(png_structp png, png_bytep out, png_size_t len) {
    auto* d = static_cast<Decode*>(png_get_io_ptr(png));
    if (d->file) {
        if (std::fread(out, 1, len, d->file) != len) png_error(png, "file is truncated");
        return;
    }
    // pos never exceeds size, so the subtraction cannot wrap.
    if (len > d->size - d->pos) png_error(png, "file is truncated");
    std::memcpy(out, d->data + d->pos, len);
    d->pos += len;
}

// Decodes into 8-bit RGBA. All state lives in *d, so nothing local changes
// between setjmp and a longjmp from libpng.
bool DecodePng(Decode* d) {
    // The signature is checked before any libpng state exists. The 8 bytes are already consumed
    // from the file; for memory, pos moves past them.
    unsigned char sig[8] = {};
    bool have_sig = false;
    if (d->file) {
        have_sig = std::fread(sig, 1, 8, d->file) == 8;
    } else if (d->size >= 8) {
        std::memcpy(sig, d->data, 8);
        d->pos = 8;
        have_sig = true;
    }
    if (!have_sig || png_sig_cmp(sig, 0, 8) != 0) {
        d->error = "not a PNG file";
        return false;
    }
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, d, PngError, PngWarning, d, PngMalloc, PngFree);
    if (!png) {
        d->error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        d->error = "out of memory";
        return false;
    }
    // A libpng error comes back here: the structs are freed and false is returned with d->error
    // set.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, d, PngRead);
    png_set_sig_bytes(png, 8);
    // libpng refuses wider or taller images while reading the header.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, kMaxPngAncillaryChunks);
    png_read_info(png, info);
    d->width = png_get_image_width(png, info);
    d->height = png_get_image_height(png, info);
    // This also enforces the limit on the total number of pixels.
    if (!SizeAllowed(d->width, d->height)) png_error(png, "picture too large");
    const int color_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    // Alpha counts as present with an alpha channel or a transparency chunk; this decides the
    // filler and later masking.
    d->has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Images without alpha get an opaque fourth byte, so every pixel is 4 bytes.
    if (!d->has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms every pixel must be 4 bytes; any other row size stops the decode.
    if (png_get_rowbytes(png, info) != std::size_t(d->width) * 4) png_error(png, "unsupported pixel layout");
    d->rgba.resize(std::size_t(d->width) * d->height * 4);
    d->rows.resize(d->height);
    // Rows point into rgba, so libpng writes the pixels straight into one buffer.
    for (std::uint32_t y = 0; y < d->height; ++y) d->rows[y] = d->rgba.data() + std::size_t(y) * d->width * 4;
    png_read_image(png, d->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Pure black becomes transparent and takes the average colour of its
// non-black neighbours, so filtered edges do not darken.
void MaskBlack(Pixmap& pm) {
    // Reads from a copy, so pixels already replaced do not feed their neighbours. Example: a black
    // pixel beside (255,0,0) and (0,0,255) becomes (127,0,127) with alpha 0.
    const int w = pm.width, h = pm.height;
    std::vector<std::uint32_t> src = pm.pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src[std::size_t(y) * w + x];
            // Only pixels whose colour bits are all zero change; the alpha byte is not looked at.
            if ((p & 0xFFFFFFu) != 0) continue;
            unsigned r = 0, gr = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::uint32_t q = src[std::size_t(ny) * w + nx];
                    if ((q & 0xFFFFFFu) == 0) continue;
                    r += (q >> 16) & 0xFF;
                    gr += (q >> 8) & 0xFF;
                    b += q & 0xFF;
                    ++n;
                }
            }
            // A black pixel with no coloured neighbour becomes fully zero.
            pm.pixels[std::size_t(y) * w + x] = n ? ((r / n) << 16) | ((gr / n) << 8) | (b / n) : 0u;
        }
    }
}

// Flags of -1 mean DEFAULT_IMAGE_FLAGS.
TImage LoadPng(std::FILE* file, const void* data, std::size_t size, int flags, const std::string& name) {
    if (flags == -1) flags = DEFAULT_IMAGE_FLAGS;
    auto d = std::make_unique<Decode>();
    d->file = file;
    d->data = static_cast<const unsigned char*>(data);
    d->size = data ? size : 0;
    if (!DecodePng(d.get())) {
        std::fprintf(stderr, "LoadImage: cannot load \"%s\": %s\n", name.c_str(), d->error.c_str());
        return nullptr;
    }
    TImage img = MakeImage(static_cast<int>(d->width), static_cast<int>(d->height), 1, flags);
    Pixmap& pm = *img->pixmaps[0];
    const std::size_t n = std::size_t(d->width) * d->height;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* s = &d->rgba[i * 4];
        // RGBA bytes become one ARGB word: alpha in the top byte, then red, green, blue.
        pm.pixels[i] = (std::uint32_t(s[3]) << 24) | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
    }
    // Masking applies only to images decoded without alpha, so existing transparency is kept.
    if (!d->has_alpha && (flags & MASKEDIMAGE)) MaskBlack(pm);
    return img;
}

}  // namespace

namespace detail {
// Puts auto mid-handle back to its start value.
void ResetImageState() { g_auto_mid_handle = false; }
}  // namespace detail

// --- Pixmap ---------------------------------------------------------------

Pixmap::Pixmap(int w, int h)
    : width(std::max(0, w)), height(std::max(0, h)), pitch(std::max(0, w) * 4), format(PF_ARGB32),
      pixels(std::size_t(std::max(0, w)) * std::max(0, h), 0u) {}

// Points outside the pixmap read as 0.
std::uint32_t Pixmap::ReadPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[std::size_t(y) * width + x];
}

// Writes outside the pixmap are ignored.
void Pixmap::WritePixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[std::size_t(y) * width + x] = argb;
}

void Pixmap::ClearPixels(std::uint32_t argb) { std::fill(pixels.begin(), pixels.end(), argb); }

// These forms do nothing, or read 0, for a null pixmap.
std::uint32_t ReadPixel(const TPixmap& p, int x, int y) { return p ? p->ReadPixel(x, y) : 0; }
void WritePixel(const TPixmap& p, int x, int y, std::uint32_t argb) { if (p) p->WritePixel(x, y, argb); }
void ClearPixels(const TPixmap& p, std::uint32_t argb) { if (p) p->ClearPixels(argb); }

// --- Images ---------------------------------------------------------------

TImage LoadImage(const std::string& path, int flags) {
    // The file is closed by fclose when this function returns, on every path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(detail::OpenRegularFile(path), std::fclose);
    if (!file) {
        // An absent picture may be optional (a level without a background):
        // the caller decides whether it is an error and names the file.
        std::error_code ec;
        // If existence cannot be determined, the failure stays silent.
        if (std::filesystem::exists(path, ec))
            std::fprintf(stderr, "LoadImage: cannot open \"%s\"\n", path.c_str());
        return nullptr;
    }
    return LoadPng(file.get(), nullptr, 0, flags, path);
}

// Errors name the source "<memory>".
TImage LoadImageFromMemory(const void* data, std::size_t size, int flags) {
    return LoadPng(nullptr, data, size, flags, "<memory>");
}

// Flags of -1 mean DEFAULT_IMAGE_FLAGS. A zero width or height is accepted and skips the
// pixel-count limit, though each side still has its own limit; frames must be 1 to 4096.
TImage CreateImage(int width, int height, int frames, int flags) {
    if (flags == -1) flags = DEFAULT_IMAGE_FLAGS;
    if (width < 0 || height < 0 || frames < 1 || frames > 4096 ||
        (width > 0 && height > 0 && !SizeAllowed(width, height)) || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    return MakeImage(width, height, frames, flags);
}

void AutoMidHandle(bool on) { g_auto_mid_handle = on; }
bool AutoMidHandleEnabled() { return g_auto_mid_handle; }

// Half the size, so a 33 by 20 image gets the handle (16.5, 10).
void MidHandleImage(const TImage& img) {
    if (!img) return;
    img->handle_x = img->width / 2.0f;
    img->handle_y = img->height / 2.0f;
}

void SetImageHandle(const TImage& img, float x, float y) {
    if (!img) return;
    img->handle_x = x;
    img->handle_y = y;
}

// The third argument is ignored. Writing locks mark the frame dirty; the frame's own pixmap is
// returned, so changes go into the image.
TPixmap LockImage(const TImage& img, int frame, bool, bool write) {
    if (!img || !img->HasFrame(frame)) return nullptr;
    if (write) img->dirty[frame] = true;
    return img->pixmaps[frame];
}

// Marks the frame again, so writes made after a draw under the same lock
// still reach the next draw.
void UnlockImage(const TImage& img, int frame) {
    if (!img || !img->HasFrame(frame)) return;
    img->dirty[frame] = true;
}

// --- PNG writing ----------------------------------------------------------

bool SavePixmapPNG(const Pixmap& p, const std::string& path) {
    // Empty pixmaps are refused before any file is created.
    if (p.width <= 0 || p.height <= 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Kept on the heap, so nothing local changes between setjmp and a jump back.
    struct Out {
        std::FILE* f;
        std::vector<unsigned char> row;
    };
    auto out = std::make_unique<Out>();
    out->f = f;
    out->row.resize(std::size_t(p.width) * 4);
    // No error pointer is given, so PngError only jumps back.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // On a libpng error the half-written file is closed and deleted.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out->f);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, out->f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t v = p.pixels[std::size_t(y) * p.width + x];
            unsigned char* o = &out->row[std::size_t(x) * 4];
            // ARGB words become RGBA bytes, the order set in the header above.
            o[0] = (v >> 16) & 0xFF;
            o[1] = (v >> 8) & 0xFF;
            o[2] = v & 0xFF;
            o[3] = v >> 24;
        }
        png_write_row(png, out->row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flush, write or close errors also delete the file and report failure.
    const bool ok = std::fflush(out->f) == 0 && !std::ferror(out->f);
    if (std::fclose(out->f) != 0 || !ok) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// --- Pixel collision ------------------------------------------------------

namespace {

// One image placed in the window, with the bounding box of its four turned and scaled corners.
struct Placed {
    const Pixmap* pm = nullptr;
    double x = 0, y = 0, hx = 0, hy = 0, sx = 1, sy = 1, c = 1, s = 0;
    double minx = 0, miny = 0, maxx = 0, maxy = 0;

    // Fails on a null image, a missing frame, an empty pixmap, or a zero or non-finite scale or
    // rotation.
    bool Init(const TImage& img, int px, int py, int frame, float rot, float scx, float scy) {
        if (!img || !img->HasFrame(frame)) return false;
        pm = img->pixmaps[frame].get();
        if (pm->width <= 0 || pm->height <= 0 || scx == 0.0f || scy == 0.0f) return false;
        if (!std::isfinite(scx) || !std::isfinite(scy) || !std::isfinite(rot)) return false;
        x = px;
        y = py;
        hx = img->handle_x;
        hy = img->handle_y;
        sx = scx;
        sy = scy;
        detail::CosSinDeg(rot, c, s);
        // Corners relative to the handle go through the same scale-then-turn mapping as
        // Transform::Map.
        const double xs[2] = {-hx, pm->width - hx}, ys[2] = {-hy, pm->height - hy};
        minx = miny = 1e300;
        maxx = maxy = -1e300;
        for (double lx : xs) {
            for (double ly : ys) {
                const double ax = lx * sx, ay = ly * sy;
                const double wx = x + ax * c - ay * s, wy = y + ax * s + ay * c;
                minx = std::min(minx, wx);
                maxx = std::max(maxx, wx);
                miny = std::min(miny, wy);
                maxy = std::max(maxy, wy);
            }
        }
        return true;
    }

    // Alpha >= 128 at the window point (wx, wy)?
    bool Solid(double wx, double wy) const {
        // Undoes the placement: turn back by the angle, divide by the scale, add the handle.
        // Example: unturned, scale 2, handle 0, placed at (10, 10): the point (13.5, 10.5) gives
        // pixel (1, 0).
        const double dx = wx - x, dy = wy - y;
        const double ax = dx * c + dy * s, ay = -dx * s + dy * c;  // turned back
        const double ix = std::floor(ax / sx + hx), iy = std::floor(ay / sy + hy);
        if (ix < 0 || iy < 0 || ix >= pm->width || iy >= pm->height) return false;
        return (pm->pixels[std::size_t(iy) * pm->width + std::size_t(ix)] >> 24) >= 128;
    }
};

}  // namespace

// False when either image cannot be placed or the bounding boxes do not overlap; otherwise window
// pixel centres in the overlap are tested.
bool ImagesCollide2(const TImage& img1, int x1, int y1, int frame1, float rot1, float sx1, float sy1,
                    const TImage& img2, int x2, int y2, int frame2, float rot2, float sx2, float sy2) {
    Placed a, b;
    if (!a.Init(img1, x1, y1, frame1, rot1, sx1, sy1) || !b.Init(img2, x2, y2, frame2, rot2, sx2, sy2)) return false;
    const double left = std::max(a.minx, b.minx), right = std::min(a.maxx, b.maxx);
    const double top = std::max(a.miny, b.miny), bottom = std::min(a.maxy, b.maxy);
    if (left >= right || top >= bottom) return false;
    // Sample at pixel centres of the window grid inside both boxes.
    const long long px0 = static_cast<long long>(std::floor(left - 0.5)), px1 = static_cast<long long>(std::ceil(right));
    const long long py0 = static_cast<long long>(std::floor(top - 0.5)), py1 = static_cast<long long>(std::ceil(bottom));
    // The sampled range reaches a little past the overlap: left 10.2 and right 12.8 give centres
    // 9.5 to 13.5; Solid rejects points outside either image.
    for (long long py = py0; py <= py1; ++py) {
        const double cy = py + 0.5;
        for (long long px = px0; px <= px1; ++px) {
            const double cx = px + 0.5;
            // Stops at the first centre that is solid in both images.
            if (a.Solid(cx, cy) && b.Solid(cx, cy)) return true;
        }
    }
    return false;
}

}  // namespace plat
