/*
 * Decodes arbitrary bytes as PNG under default flags (-1) and flags 0, then reads every pixel of
 * frame 0 of each image returned.
 */
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int flags : {-1, 0}) {
        plat::TImage img = plat::LoadImageFromMemory(data, size, flags);
        if (img) {
            // Whatever decodes must be whole: every pixel of frame 0 readable.
            const plat::Pixmap& p = *img->pixmaps.at(0);
            // Volatile sum keeps the pixel reads from being dropped.
            volatile std::uint32_t sum = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) sum = sum + p.ReadPixel(x, y);
        }
    }
    return 0;
}
