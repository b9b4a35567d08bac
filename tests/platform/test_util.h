/*
 * Helpers for the platform tests: a temporary folder that removes itself, reading and writing raw
 * bytes, PNG writing through libpng, and an image built from given pixels. TempDir names each
 * folder from the process id and a running counter, so folders from one run and from parallel runs
 * do not clash. WritePng and WriteRgbPng build fixture files that the tests then load.
 */
#pragma once
// Temp folders and PNG fixtures written by the tests themselves.
#include <png.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "platform/image.h"

namespace testutil {

class TempDir {
public:
    TempDir() {
        // Counts the TempDirs made so far in this process, giving each one a distinct name.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("platform_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // remove_all with an error_code does not throw, so the destructor never fails over a
        // leftover file.
        std::filesystem::remove_all(path_, ec);
    }
    // An empty name gives the folder path itself.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    // The ofstream truncates any existing file, so the file ends up holding exactly these bytes.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Gives an empty vector when the file cannot be opened.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// PNG of the given colour type from raw rows (bit depth 8 unless given).
inline bool WritePng(const std::string& path, int w, int h, int color_type, const std::vector<unsigned char>& data,
                     int bit_depth = 8, const std::vector<png_color>& palette = {},
                     const std::vector<unsigned char>& trns = {}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with longjmp, and then the file is closed and
    // false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, bit_depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and tRNS chunks are written only when given, as for palette or colour-keyed images.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    // Rows are taken as equal slices of data, so data must hold h rows of the same length and h
    // must be above zero; for RGB at depth 8 a row is 3*w bytes.
    const std::size_t row = data.size() / h;
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<unsigned char*>(data.data() + row * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// RGB picture without alpha from ARGB values (alpha ignored).
inline bool WriteRgbPng(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
    std::vector<unsigned char> data;
    for (std::uint32_t p : argb) {
        // ARGB 0xFF102030 becomes the bytes 10 20 30, and the alpha byte is dropped.
        data.push_back((p >> 16) & 0xFF);
        data.push_back((p >> 8) & 0xFF);
        data.push_back(p & 0xFF);
    }
    return WritePng(path, w, h, PNG_COLOR_TYPE_RGB, data);
}

// Image whose frame 0 holds the given pixels (row by row).
inline plat::TImage ImageOf(int w, int h, const std::vector<std::uint32_t>& argb) {
    plat::TImage img = plat::CreateImage(w, h);
    // Frame 0 takes the vector as given, so argb should hold w*h values, row by row.
    img->pixmaps[0]->pixels = argb;
    return img;
}

}  // namespace testutil
