#pragma once
#include "app/files/sound_clock.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"
#include "core/files/output_file.hpp"
#include "core/video/frame.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace marvex {

// One output file of the program, written by the rule of OutputFile (a link's target, a temporary
// name then a rename, devices and pipes directly); its errors name it as the user gave it:
// "cannot create {what} {path}: {reason}", "cannot write {what} {path}: {reason}" (the path alone
// when `what` is empty).
class PendingFile {
public:
    static Result<PendingFile, ErrorReport> create(const std::filesystem::path& path, std::string_view what);
    PendingFile(PendingFile&& other) noexcept = default;
    PendingFile& operator=(PendingFile&&) = delete;

    bool is_stream() const { return m_file.is_stream(); }
    Result<void, ErrorReport> write(std::span<const std::uint8_t> bytes);
    // A file only: a stream cannot go back.
    Result<void, ErrorReport> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Closes the file and renames it to its final path.
    Result<void, ErrorReport> commit();

private:
    PendingFile(std::string what, OutputFile file) : m_what(std::move(what)), m_file(std::move(file)) {}
    ErrorReport write_error(const FileError& error) const;

    std::string m_what;
    OutputFile m_file;
};

// The report of an output that cannot be created: "cannot create {what} {path}: {reason}".
ErrorReport cannot_create(std::string_view what, const std::filesystem::path& path, const FileError& error);

// Writes `bytes` as the whole of `path` through a PendingFile: the file appears complete or not at all.
Result<void, ErrorReport> write_whole_file(const std::filesystem::path& path, std::string_view what,
                                           std::span<const std::uint8_t> bytes);

// 16-bit stereo 44,100 Hz PCM in a RIFF/WAVE file, appended as the run goes; the sizes in the
// header are set when it is finished.
class WavExport {
public:
    static Result<WavExport, ErrorReport> create(const std::filesystem::path& path);
    Result<void, ErrorReport> append(std::span<const std::int16_t> samples);
    // Appends `values` zero sample values (both channels counted).
    Result<void, ErrorReport> append_silence(std::uint64_t values);
    Result<void, ErrorReport> finish();

private:
    explicit WavExport(PendingFile file) : m_file(std::move(file)) {}
    Result<void, ErrorReport> reserve(std::uint64_t bytes);
    PendingFile m_file;
    std::uint64_t m_data_bytes = 0;
};

// One YUV4MPEG2 4:4:4 picture per host frame, 248 x 216 at 30 frames per second, converted from
// the frame buffer with the full-range BT.601 (JFIF) matrix, rounded to nearest.
class Y4mExport {
public:
    static Result<Y4mExport, ErrorReport> create(const std::filesystem::path& path);
    Result<void, ErrorReport> append(const FrameBuffer& fb);
    Result<void, ErrorReport> finish() { return m_file.commit(); }

private:
    explicit Y4mExport(PendingFile file) : m_file(std::move(file)) {}
    PendingFile m_file;
    std::vector<std::uint32_t> m_pixels; // the frame buffer that m_frame was converted from
    std::vector<std::uint8_t> m_frame;   // "FRAME" line and the Y, Cb, Cr planes
};

// The exports a headless run was asked for. The WAV holds each host frame's samples followed by
// the silence that SoundClock asks for, so that it keeps pace with the Y4M.
class RunExports {
public:
    static Result<RunExports, ErrorReport> open(const std::optional<std::filesystem::path>& wav,
                                                const std::optional<std::filesystem::path>& y4m);
    // An export that cannot be written is dropped (its temporary file removed) and its error
    // returned; the other one goes on and is kept.
    Result<void, ErrorReport> add_host_frame(const FrameBuffer& fb, std::span<const std::int16_t> samples);
    // Finishes every export still open, also when one of them fails; the first failure is returned.
    Result<void, ErrorReport> finish();
    // Sample values the WAV holds so far, the player's and the added silence.
    std::uint64_t wav_values() const { return m_clock.written(); }

private:
    SoundClock m_clock;
    std::optional<WavExport> m_wav;
    std::optional<Y4mExport> m_y4m;
};

} // namespace marvex
