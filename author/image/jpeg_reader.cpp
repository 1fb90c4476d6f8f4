#include "author/image/jpeg_reader.hpp"

#include "author/image/exif_orientation.hpp"
#include "author/image/image_size.hpp"

#include <csetjmp>
#include <cstdio>
#include <memory>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace marvex::author {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the
// decoder's set-up point. Everything the decoder touches lives in this one heap object, made before
// the jump point, so that the jump skips no C++ object's construction or destruction.
struct JpegRead {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;
    int orientation = kUprightOrientation;
    bool cmyk = false;
    std::vector<std::uint8_t> pixels; // 3 or 4 bytes a pixel, top row first
    std::string size_problem;
};

[[noreturn]] void jump_out(j_common_ptr info)
{
    auto* read = static_cast<JpegRead*>(info->client_data);
    (*info->err->format_message)(info, read->message);
    std::longjmp(read->jump, 1);
}

// Warnings about damaged data end the read; others (an unknown JFIF revision, stray bytes between
// segments, which cameras write) are let pass.
void on_message(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
                      code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC || code == JWRN_NOT_SEQUENTIAL ||
                      code == JWRN_BOGUS_PROGRESSION)) {
        jump_out(info);
    }
}

void read_orientation(JpegRead& r)
{
    for (jpeg_saved_marker_ptr m = r.info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            const int found = exif_orientation({m->data, m->data_length});
            if (found != kUprightOrientation) {
                r.orientation = found;
                return;
            }
        }
    }
}

// Decodes into r.pixels; false with r.message set on failure. No C++ object is made in here.
bool decode(JpegRead& r, std::span<const std::uint8_t> bytes)
{
    r.info.err = jpeg_std_error(&r.errors);
    r.errors.error_exit = jump_out;
    r.errors.emit_message = on_message;
    r.info.client_data = &r;
    if (setjmp(r.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&r.info);
    r.created = true;
    jpeg_mem_src(&r.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&r.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&r.info, TRUE);
    if (auto size = check_image_size(r.info.image_width, r.info.image_height); !size) {
        r.size_problem = size.error();
        return false;
    }
    read_orientation(r);
    r.cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
    r.info.out_color_space = r.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&r.info);
    const std::size_t stride = static_cast<std::size_t>(r.info.output_width) * r.info.output_components;
    r.pixels.resize(stride * r.info.output_height);
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = r.pixels.data() + stride * r.info.output_scanline;
        jpeg_read_scanlines(&r.info, &row, 1);
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

// CMYK as Adobe's writers store it (inverted: 255 is no ink) to RGB.
std::vector<std::uint8_t> cmyk_to_rgb(const std::vector<std::uint8_t>& cmyk, bool inverted)
{
    std::vector<std::uint8_t> rgb(cmyk.size() / 4 * 3);
    for (std::size_t p = 0; p < cmyk.size() / 4; ++p) {
        const auto ink = [&](std::size_t c) { return inverted ? cmyk[4 * p + c] : 255 - cmyk[4 * p + c]; };
        for (std::size_t c = 0; c < 3; ++c) {
            rgb[3 * p + c] = static_cast<std::uint8_t>((ink(c) * ink(3) + 127) / 255);
        }
    }
    return rgb;
}

} // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Result<RgbImage, std::string> parse_jpeg(std::span<const std::uint8_t> bytes)
{
    auto read = std::make_unique<JpegRead>();
    const bool ok = decode(*read, bytes);
    const bool inverted = read->created && read->info.saw_Adobe_marker;
    const RgbImage stored{static_cast<int>(read->info.output_width), static_cast<int>(read->info.output_height),
                          ok && read->cmyk ? cmyk_to_rgb(read->pixels, inverted) : std::move(read->pixels)};
    if (read->created) {
        jpeg_destroy_decompress(&read->info);
    }
    if (!ok) {
        return fail(read->size_problem.empty() ? std::string(read->message) : read->size_problem);
    }
    return orient_upright(stored, read->orientation);
}

} // namespace marvex::author
