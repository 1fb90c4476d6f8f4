#pragma once
// Picture files of each form the author tool reads, made in code: JPEG (with an EXIF orientation),
// PNG of each colour type and depth, and Netpbm.
#include "author/picture/picture_types.hpp"

#include <cstdint>
#include <vector>

namespace marvex::test {

enum class JpegColour : std::uint8_t { Rgb, Grey };

// A baseline JPEG of `image` (libjpeg, quality 95, no chroma subsampling); with `orientation` set
// (1 to 8, or any value to test a reader), an APP1 EXIF segment with that orientation tag comes
// first, in the byte order asked for.
std::vector<std::uint8_t> jpeg_file(const author::RgbImage& image, int orientation = 0,
                                    JpegColour colour = JpegColour::Rgb, bool big_endian_exif = false);

// The APP1 payload of an EXIF block with one orientation entry ("Exif\0\0", TIFF header, IFD0).
std::vector<std::uint8_t> exif_payload(int orientation, bool big_endian);

// PNGs through libpng's simplified writer: 8-bit RGB, 8-bit grey (from the green channel),
// 16-bit RGB, 8-bit RGBA with `alpha` everywhere, and a palette (colour-mapped) one.
enum class PngForm : std::uint8_t { Rgb8, Grey8, Rgb16, Rgba8, Palette };
std::vector<std::uint8_t> png_file(const author::RgbImage& image, PngForm form, std::uint8_t alpha = 255);

} // namespace marvex::test
