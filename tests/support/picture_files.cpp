/*
 * Encodes an RGB image in memory as JPEG or PNG bytes with libjpeg and libpng. The JPEG path can
 * embed the EXIF payload built here as a marker segment. The PNG path lays the pixels out for the
 * chosen form and passes them to the simplified writer, except for 16-bit files, which are written
 * row by row. The source is read as packed rows of three bytes a pixel, so it must hold width x
 * height x 3 bytes.
 */
#include "tests/support/picture_files.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// clang-format off
#include <jpeglib.h>
// clang-format on
#include <png.h>

namespace marvex::test {

std::vector<std::uint8_t> exif_payload(int orientation, bool big_endian)
{
    std::vector<std::uint8_t> p{'E', 'x', 'i', 'f', 0, 0};
    // Appends the low `width` bytes of a value in the chosen byte order: 42 in two bytes becomes
    // 00 2A big-endian and 2A 00 little-endian.
    const auto put = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = big_endian ? 8 * (width - 1 - i) : 8 * i;
            p.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    p.push_back(big_endian ? 'M' : 'I');
    p.push_back(big_endian ? 'M' : 'I');
    put(42, 2);
    // Offsets count from the byte-order mark, not from the Exif prefix: mark 2 + magic 2 + this
    // field 4 = 8.
    put(8, 4); // IFD0 right after the header
    put(2, 2); // two entries: an unrelated one (ImageWidth), then the orientation
    // An entry takes 12 bytes: tag, type 3 (a 16-bit value), count 1 and a 4-byte value field. A
    // short value fills the first two bytes of that field in either byte order, so the padding is
    // put separately after it.
    put(0x0100, 2), put(3, 2), put(1, 4), put(64, 2), put(0, 2);
    put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 2), put(0, 2);
    put(0, 4); // no next IFD
    return p;
}

std::vector<std::uint8_t> jpeg_file(const author::RgbImage& image, int orientation, JpegColour colour,
                                    bool big_endian_exif)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = colour == JpegColour::Grey ? 1 : 3;
    info.in_color_space = colour == JpegColour::Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // The defaults halve the chroma resolution of colour pictures, so the factors are overridden
    // after jpeg_set_defaults and before compression starts.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
    // Orientation 0 leaves the segment out.
    if (orientation != 0) {
        const auto exif = exif_payload(orientation, big_endian_exif);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    // Sized for RGB; a grey picture uses only the first third.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* src = &image.rgb[static_cast<std::size_t>(info.next_scanline) * image.width * 3];
        for (int x = 0; x < image.width; ++x) {
            if (colour == JpegColour::Grey) {
                row[static_cast<std::size_t>(x)] = src[3 * x + 1];
            } else {
                std::memcpy(&row[3 * static_cast<std::size_t>(x)], src + 3 * x, 3);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final `buffer` and `size`, so they are read
    // only after it. The buffer was allocated by libjpeg and is freed here once copied.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

void append_png_bytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer given to png_set_write_fn, the output vector of png16_file.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// 16-bit sRGB samples (each 8-bit one times 257), as photo editors save them: the simplified
// writer only writes 16-bit files as linear light.
std::vector<std::uint8_t> png16_file(const author::RgbImage& image)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_png_bytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 16,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 6);
    for (int y = 0; y < image.height; ++y) {
        for (std::size_t i = 0; i < row.size() / 2; ++i) {
            // Equal high and low bytes give the value times 257 (0x80 becomes 0x8080 = 32896), and
            // make the byte order irrelevant.
            row[2 * i] = row[2 * i + 1] = image.rgb[static_cast<std::size_t>(y) * image.width * 3 + i];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::vector<std::uint8_t> png_file(const author::RgbImage& image, PngForm form, std::uint8_t alpha)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> colormap;
    switch (form) {
    case PngForm::Rgb8:
        png.format = PNG_FORMAT_RGB, bytes = image.rgb;
        break;
    case PngForm::Grey8:
        png.format = PNG_FORMAT_GRAY;
        for (std::size_t p = 0; p < pixels; ++p) {
            bytes.push_back(image.rgb[3 * p + 1]);
        }
        break;
    case PngForm::Rgb16:
        // Returns at once, as this form bypasses the simplified writer below.
        return png16_file(image);
    case PngForm::Rgba8:
        png.format = PNG_FORMAT_RGBA;
        for (std::size_t p = 0; p < pixels; ++p) {
            bytes.insert(bytes.end(), image.rgb.begin() + 3 * p, image.rgb.begin() + 3 * p + 3);
            bytes.push_back(alpha);
        }
        break;
    case PngForm::Palette:
        // Every distinct colour of the picture in the map (the fixtures have few).
        png.format = PNG_FORMAT_RGB_COLORMAP;
        for (std::size_t p = 0; p < pixels; ++p) {
            std::size_t entry = 0;
            // A linear search that stops at the map's size when the colour is new; the colour is
            // then appended at exactly that index. Pixels red, blue, red give the map red, blue
            // and the indices 0, 1, 0. Indices are one byte, so a picture may have at most 256
            // colours.
            while (entry < colormap.size() / 3 && std::memcmp(&colormap[3 * entry], &image.rgb[3 * p], 3) != 0) {
                ++entry;
            }
            if (entry == colormap.size() / 3) {
                colormap.insert(colormap.end(), image.rgb.begin() + 3 * p, image.rgb.begin() + 3 * p + 3);
            }
            bytes.push_back(static_cast<std::uint8_t>(entry));
        }
        png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
        break;
    }
    png_alloc_size_t size = 0;
    const void* pixels_in = bytes.data();
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With no output memory this call only reports the size needed; the second one writes the
    // file. A row stride of 0 means tightly packed rows.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels_in, 0, map) == 0) {
        throw std::runtime_error(png.message);
    }
    std::vector<std::uint8_t> out(size);
    if (png_image_write_to_memory(&png, out.data(), &size, 0, pixels_in, 0, map) == 0) {
        throw std::runtime_error(png.message);
    }
    out.resize(size);
    return out;
}

} // namespace marvex::test
