// Writes the small seed corpora of the fuzz targets: make_seeds DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/image.h"
#include "tracing.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode, so \r, \n and \0 bytes reach the file unchanged.
static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Most significant byte first, as PNG stores lengths and CRCs: 13 gives 00 00 00 0D.
static std::string BE32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A 1x1 header, then a text chunk claiming 2^31 - 1 bytes: 44 bytes in all.
static std::string HugeTextChunkPng() {
    const std::string ihdr = "IHDR"s + BE32(1) + BE32(1) + "\x08\x06\0\0\0"s;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size())));
    // 44 = 8 signature + 4 length + 17 IHDR + 4 CRC + 4 claimed length + 7 for tEXt and abc.
    return "\x89PNG\r\n\x1a\n"s + BE32(13) + ihdr + BE32(crc) + BE32(0x7FFFFFFF) + "tEXtabc";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    fs::path root = argv[1];
    for (const char* d : {"load_image", "setting_number", "track_cache", "read_line"})
        fs::create_directories(root / d);

    plat::Pixmap pm(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) pm.WritePixel(x, y, (x + y) % 3 ? 0xFFFFFFFFu : 0x00000000u);
    if (!plat::SavePixmapPNG(pm, (root / "load_image" / "rgba.png").string())) return 1;
    Write(root / "load_image" / "huge_text_chunk.png", HugeTextChunkPng());

    int i = 0;
    // CR ending, leading spaces and sign, $hex, %binary, trailing text, plus sign and the empty
    // line.
    for (const char* s : {"5", "120\r", "  -2", "$1F", "%101", "3 obstacles", "+7", ""})
        Write(root / "setting_number" / ("s" + std::to_string(i++)), s);

    // Three records, the fewest ReadTrackCache accepts: 48 bytes.
    std::vector<frost::CacheRecord> recs = {{0, 300, 2, 300}, {2, 300, 4, 300}, {4, 300, 6, 302}};
    std::string why;
    if (!frost::WriteTrackCache((root / "track_cache" / "three").string(), recs, why)) return 1;

    // The s suffix keeps the \0 and the tail; a plain literal would stop at the NUL.
    Write(root / "read_line" / "lines", "5\r\n120\n2\0tail"s);
    Write(root / "read_line" / "noeol", "abc");
    return 0;
}
