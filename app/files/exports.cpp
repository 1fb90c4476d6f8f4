/*
 * Writes a run out frame by frame as a WAV file, a Y4M file or both. RunExports takes each host
 * frame and passes the samples, plus the silence its clock asks for, to WavExport and the picture
 * to Y4mExport. Both write through PendingFile, which puts the file's kind and path into error
 * messages. The order is create or open, then appends, then finish: only finish commits, and for a
 * WAV that is not a stream it first goes back to fill in the length.
 */
#include "app/files/exports.hpp"

#include "core/audio/wav_header.hpp"
#include "core/common/byte_order.hpp"
#include "core/common/path_names.hpp"
#include "core/player/host_rates.hpp"
#include "core/video/colour.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace marvex {
namespace {

constexpr std::uint16_t kBytesPerSample = 2;

// The run's WAV header: the player's output rate and channels, `data_bytes` of samples (none known
// for a pipe or a device).
std::array<std::uint8_t, kWavHeaderBytes> run_wav_header(std::optional<std::uint32_t> data_bytes)
{
    return pcm16_wav_header(kOutputSampleRate, kOutputChannels, data_bytes);
}

} // namespace

// PendingFile ------------------------------------------------------------------------------------

namespace {

// "{what} {path}", or the path alone when `what` is empty.
std::string named(std::string_view what, const std::filesystem::path& path)
{
    return what.empty() ? display_path(path) : std::string(what) + " " + display_path(path);
}

} // namespace

// The numeric code travels beside the text, so that a caller can still choose a short message from
// it.
ErrorReport cannot_create(std::string_view what, const std::filesystem::path& path, const FileError& error)
{
    ErrorReport e = ErrorReport::plain("cannot create " + named(what, path) + ": " + error.message);
    e.file_error = error.code;
    return e;
}

Result<PendingFile, ErrorReport> PendingFile::create(const std::filesystem::path& path, std::string_view what)
{
    auto file = OutputFile::create(path);
    if (!file) {
        return fail(cannot_create(what, path, file.error()));
    }
    return PendingFile(std::string(what), std::move(*file));
}

ErrorReport PendingFile::write_error(const FileError& error) const
{
    ErrorReport e = ErrorReport::plain("cannot write " + named(m_what, m_file.given()) + ": " + error.message);
    e.file_error = error.code;
    return e;
}

Result<void, ErrorReport> PendingFile::write(std::span<const std::uint8_t> bytes)
{
    return m_file.write(bytes).map_error([this](const FileError& e) { return write_error(e); });
}

Result<void, ErrorReport> PendingFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    return m_file.write_at(offset, bytes).map_error([this](const FileError& e) { return write_error(e); });
}

Result<void, ErrorReport> PendingFile::commit()
{
    return m_file.commit().map_error([this](const FileError& e) { return write_error(e); });
}

Result<void, ErrorReport> write_whole_file(const std::filesystem::path& path, std::string_view what,
                                           std::span<const std::uint8_t> bytes)
{
    auto file = PendingFile::create(path, what);
    if (!file) {
        return fail(file.error());
    }
    // Returning here skips the commit, so a partly written file is never committed.
    if (auto written = file->write(bytes); !written) {
        return fail(written.error());
    }
    return file->commit();
}

// WAV ---------------------------------------------------------------------------------------------

Result<WavExport, ErrorReport> WavExport::create(const std::filesystem::path& path)
{
    auto file = PendingFile::create(path, "WAV file");
    if (!file) {
        return fail(file.error());
    }
    WavExport wav(std::move(*file));
    // A stream cannot be revisited, so its header must leave the length unknown from the start;
    // any other file gets a length of 0 that finish replaces.
    const auto header = run_wav_header(wav.m_file.is_stream() ? std::nullopt : std::optional<std::uint32_t>(0));
    if (auto written = wav.m_file.write(header); !written) {
        return fail(written.error());
    }
    return wav;
}

// Counts bytes before they are written and refuses a chunk that would pass the limit, leaving the
// count as it was. Streams are exempt, since their header states no length.
Result<void, ErrorReport> WavExport::reserve(std::uint64_t bytes)
{
    if (!m_file.is_stream() && m_data_bytes + bytes > kMaxWavDataBytes) {
        return fail(ErrorReport::plain("WAV file would exceed the format's 4 GiB limit; export a shorter run"));
    }
    m_data_bytes += bytes;
    return {};
}

Result<void, ErrorReport> WavExport::append(std::span<const std::int16_t> samples)
{
    const std::uint64_t bytes = samples.size() * kBytesPerSample;
    if (auto room = reserve(bytes); !room) {
        return room;
    }
    // WAV stores PCM samples little-endian, so each value is split into bytes explicitly instead
    // of copying host memory: -2 is 0xFFFE and becomes FE FF.
    std::vector<std::uint8_t> le(bytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        store_le(le.data() + 2 * i, static_cast<std::uint16_t>(samples[i]), 2);
    }
    return m_file.write(le);
}

Result<void, ErrorReport> WavExport::append_silence(std::uint64_t values)
{
    // The whole silence is reserved at once, so one that does not fit is refused before any zero
    // is written.
    if (auto room = reserve(values * kBytesPerSample); !room) {
        return room;
    }
    // Written in pieces of at most one second, so that a long silence needs no large buffer.
    std::uint64_t left = values * kBytesPerSample;
    // Two and a half seconds take three writes: two full buffers and a half. For zero values the
    // buffer is empty and the loop never runs.
    const std::vector<std::uint8_t> zeros(
        std::min<std::uint64_t>(left, kOutputSampleRate * kOutputChannels * kBytesPerSample));
    while (left > 0) {
        const std::size_t piece = std::min<std::uint64_t>(left, zeros.size());
        if (auto written = m_file.write(std::span(zeros.data(), piece)); !written) {
            return written;
        }
        left -= piece;
    }
    return {};
}

Result<void, ErrorReport> WavExport::finish()
{
    if (m_file.is_stream()) {
        return m_file.commit(); // its header says "unknown size" already
    }
    // The narrowing relies on reserve having kept the count within kMaxWavDataBytes. Ten sample
    // values and six of silence give a length of 32 bytes.
    const auto header = run_wav_header(static_cast<std::uint32_t>(m_data_bytes));
    // Both headers have the same fixed size, so this one covers the first exactly and leaves the
    // samples alone. It must come before the commit.
    if (auto written = m_file.write_at(0, header); !written) {
        return written;
    }
    return m_file.commit();
}

// Y4M ---------------------------------------------------------------------------------------------

Result<Y4mExport, ErrorReport> Y4mExport::create(const std::filesystem::path& path)
{
    auto file = PendingFile::create(path, "Y4M file");
    if (!file) {
        return fail(file.error());
    }
    Y4mExport y4m(std::move(*file));
    // One picture per host frame; 288:248 reduced is 36:31: square-pixel players show the 248 x 216
    // picture at 4:3.
    const std::string header =
        fmt::format("YUV4MPEG2 W248 H216 F{}:1 Ip A36:31 C444 XCOLORRANGE=FULL\n", kHostFramesPerSecond);
    // Written once, ahead of the FRAME records. The pixel aspect works out as 248 * 36 / 31 = 288,
    // and 288:216 is 4:3.
    if (auto written = y4m.m_file.write({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()});
        !written) {
        return fail(written.error());
    }
    return y4m;
}

Result<void, ErrorReport> Y4mExport::append(const FrameBuffer& fb)
{
    // Most host frames show the same picture as the one before: write its planes again unchanged.
    if (!m_frame.empty() && fb.pixels == m_pixels) {
        // m_frame still holds the complete record, FRAME line included. The emptiness test makes
        // the first picture get converted even if it equals the initial m_pixels.
        return m_file.write(m_frame);
    }
    m_pixels = fb.pixels;
    static constexpr std::string_view kFrame = "FRAME\n";
    // C444 keeps chroma at full resolution, so three planes of equal size follow the six-byte
    // FRAME line, in the order Y, Cb, Cr.
    m_frame.resize(kFrame.size() + 3 * kPicturePixels);
    std::memcpy(m_frame.data(), kFrame.data(), kFrame.size());
    std::uint8_t* y = m_frame.data() + kFrame.size();
    std::uint8_t* cb = y + kPicturePixels;
    std::uint8_t* cr = cb + kPicturePixels;
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        const Ycc c = rgb_to_ycc(fb.pixels[i]);
        y[i] = c.y;
        cb[i] = c.cb;
        cr[i] = c.cr;
    }
    return m_file.write(m_frame);
}

// Both ---------------------------------------------------------------------------------------------

Result<RunExports, ErrorReport> RunExports::open(const std::optional<std::filesystem::path>& wav,
                                                 const std::optional<std::filesystem::path>& y4m)
{
    // If the Y4M file cannot be created, returning destroys `exports` and with it the WAV, which
    // was never committed.
    RunExports exports;
    if (wav) {
        auto created = WavExport::create(*wav);
        if (!created) {
            return fail(created.error());
        }
        exports.m_wav.emplace(std::move(*created));
    }
    if (y4m) {
        auto created = Y4mExport::create(*y4m);
        if (!created) {
            return fail(created.error());
        }
        exports.m_y4m.emplace(std::move(*created));
    }
    return exports;
}

Result<void, ErrorReport> RunExports::add_host_frame(const FrameBuffer& fb, std::span<const std::int16_t> samples)
{
    // Asked for on each host frame, with or without a WAV; the silence goes into the file after
    // this frame's samples.
    const std::uint64_t silence = m_clock.silence_after_host_frame(samples.size());
    if (m_wav) {
        auto appended = m_wav->append(samples);
        if (appended) {
            appended = m_wav->append_silence(silence);
        }
        if (!appended) {
            m_wav.reset(); // dropped: its temporary file goes, the other export stays
            return appended;
        }
    }
    if (m_y4m) {
        // Once an export is dropped, later frames skip it, so the caller is told of its failure
        // once and can carry on with the other.
        if (auto appended = m_y4m->append(fb); !appended) {
            m_y4m.reset();
            return appended;
        }
    }
    return {};
}

Result<void, ErrorReport> RunExports::finish()
{
    // Each export is finished whatever became of the other; the first failure is the one reported.
    Result<void, ErrorReport> outcome;
    if (m_wav) {
        // `outcome` starts as success and is replaced only while it still is one, so a later Y4M
        // failure cannot hide this one.
        if (auto done = m_wav->finish(); !done && outcome) {
            outcome = done;
        }
        m_wav.reset();
    }
    if (m_y4m) {
        if (auto done = m_y4m->finish(); !done && outcome) {
            outcome = done;
        }
        // Both exports are empty from here on, so a second call finds nothing to do and reports
        // success.
        m_y4m.reset();
    }
    return outcome;
}

} // namespace marvex
