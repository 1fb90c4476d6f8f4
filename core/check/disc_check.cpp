#include "core/check/disc_check.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace marvex::check {
namespace {

// A file's bytes and the tracks in it, their checks still empty.
struct FilePlan {
    std::string name;
    std::span<const std::uint8_t> bytes;
    LBA first_lba = 0; // of the file's first sector
    std::vector<TrackCheck> tracks;
};

// A track file that nothing names, as a dump's files are named after the disc: "NAME.bin" when it is
// the only one, else "NAME (Track N).bin" (N with two digits on a disc of ten tracks or more).
std::string dump_file_name(const std::string& image_name, std::uint8_t number, std::size_t files)
{
    const std::string stem = image_name.substr(0, image_name.rfind('.'));
    if (files == 1) {
        return stem + ".bin";
    }
    return files >= 10 ? fmt::format("{} (Track {:02}).bin", stem, number)
                       : fmt::format("{} (Track {}).bin", stem, number);
}

TrackCheck track_at(std::uint8_t number, TrackMode mode, LBA first_lba, std::uint32_t sectors)
{
    TrackCheck track;
    track.number = number;
    track.mode = mode;
    track.layout = mode == TrackMode::Audio ? TrackLayout::Audio : TrackLayout::Data;
    track.first_lba = first_lba;
    track.sectors = sectors;
    return track;
}

// The tracks of one sheet file: one per TRACK from where it starts to where the next starts, or the
// whole file as one track when the sheet gives none.
std::vector<TrackCheck> tracks_of(const DiscTrack& file, LBA first_lba, std::uint8_t place)
{
    std::vector<TrackCheck> tracks;
    if (file.sheet_tracks.empty()) {
        tracks.push_back(track_at(file.number != 0 ? file.number : place, file.mode, first_lba, file.sector_count));
        return tracks;
    }
    for (std::size_t i = 0; i < file.sheet_tracks.size(); ++i) {
        const SheetTrack& sheet = file.sheet_tracks[i];
        const std::uint32_t end =
            i + 1 < file.sheet_tracks.size() ? file.sheet_tracks[i + 1].first_sector : file.sector_count;
        const auto number = static_cast<std::uint8_t>(sheet.number != 0 ? sheet.number : place + i);
        tracks.push_back(track_at(number, sheet.mode, first_lba + sheet.first_sector, end - sheet.first_sector));
    }
    return tracks;
}

std::vector<FilePlan> plan_of(const DiscImage& image, const std::string& image_name)
{
    std::vector<FilePlan> plan;
    if (const std::optional<SingleBuffer>& buffer = image.data()) {
        TrackCheck track = track_at(1, TrackMode::Unknown, 0, image.sector_count());
        track.layout = buffer->raw_sectors ? TrackLayout::Data : TrackLayout::Cooked2048;
        const std::string name = buffer->name.empty() ? image_name : buffer->name;
        plan.push_back(FilePlan{name, buffer->bytes, 0, {track}});
        return plan;
    }
    LBA lba = 0;
    std::uint8_t place = 1;
    for (const DiscTrack& file : image.tracks()) {
        std::vector<TrackCheck> tracks = tracks_of(file, lba, place);
        const std::uint8_t number = tracks.front().number;
        place = static_cast<std::uint8_t>(place + tracks.size());
        const std::string name =
            file.name.empty() ? dump_file_name(image_name, number, image.tracks().size()) : file.name;
        plan.push_back(FilePlan{name, file.data, lba, std::move(tracks)});
        lba += file.sector_count;
    }
    return plan;
}

// Adds `lba` to the last range when it follows it, else as a range of its own.
void add_failure(std::vector<LbaRange>& ranges, LBA lba)
{
    if (!ranges.empty() && ranges.back().last + 1 == lba) {
        ranges.back().last = lba;
    } else {
        ranges.push_back(LbaRange{lba, lba});
    }
}

void record(TrackCheck& track, const SectorVerdict& verdict, LBA lba)
{
    ++track.kinds[static_cast<std::size_t>(verdict.kind)];
    track.form2_without_edc += verdict.edc_absent ? 1 : 0;
    if (verdict.failures == 0) {
        return;
    }
    ++track.failing_sectors;
    for (std::size_t kind = 0; kind < kCheckKinds; ++kind) {
        if ((verdict.failures & failure_bit(static_cast<CheckKind>(kind))) != 0) {
            add_failure(track.failures[kind], lba);
        }
    }
}

// Progress shared by the two threads: bytes checked (by the caller) and bytes hashed.
struct Progress {
    const CheckProgress& report;
    std::uint64_t total = 0; // twice the disc's bytes
    std::uint64_t checked = 0;
    std::atomic<std::uint64_t> hashed{0};

    void tell() const
    {
        if (report) {
            report(checked + hashed.load(std::memory_order_relaxed), total);
        }
    }
};

// Checks the sectors of one data track of `file`.
void check_sectors(const FilePlan& file, TrackCheck& track, Progress& progress)
{
    constexpr std::uint32_t kReportEvery = 4096; // about 10 MB
    // Byte offsets in 64 bits: a file of 2^32 sectors of 2,352 bytes is beyond 32 bits.
    const std::uint64_t first_byte = std::uint64_t{track.first_lba - file.first_lba} * xa::kSectorBytes;
    for (std::uint32_t i = 0; i < track.sectors; ++i) {
        const std::uint8_t* sector = file.bytes.data() + first_byte + std::uint64_t{i} * xa::kSectorBytes;
        const LBA lba = track.first_lba + i;
        record(track, check_sector(std::span<const std::uint8_t, xa::kSectorBytes>(sector, xa::kSectorBytes), lba),
               lba);
        if ((i + 1) % kReportEvery == 0) {
            progress.checked += std::uint64_t{kReportEvery} * xa::kSectorBytes;
            progress.tell();
        }
    }
    progress.checked += std::uint64_t{track.sectors % kReportEvery} * xa::kSectorBytes;
}

void check_files(std::vector<FilePlan>& plan, Progress& progress)
{
    for (FilePlan& file : plan) {
        for (TrackCheck& track : file.tracks) {
            if (track.layout == TrackLayout::Data) {
                check_sectors(file, track, progress);
            } else {
                // Audio frames and 2,048-byte sectors have nothing to check.
                progress.checked += std::uint64_t{track.sectors} *
                                    (track.layout == TrackLayout::Cooked2048 ? xa::kForm1Bytes : xa::kSectorBytes);
            }
        }
        progress.tell();
    }
}

void hash_files(const std::vector<FilePlan>& plan, std::vector<FileHashes>& hashes, Progress& progress)
{
    for (std::size_t i = 0; i < plan.size(); ++i) {
        hashes[i] = hash_file(plan[i].bytes, &progress.hashed);
    }
}

// Runs the check on this thread and the hashes on another (on this one after the check when no
// thread can be started), telling the progress until both are done.
void check_and_hash(std::vector<FilePlan>& plan, std::vector<FileHashes>& hashes, Progress& progress)
{
    std::mutex mutex;
    std::condition_variable hashed_signal;
    bool hashed = false;
    std::thread hasher;
    try {
        hasher = std::thread([&] {
            hash_files(plan, hashes, progress);
            const std::lock_guard lock(mutex);
            hashed = true;
            hashed_signal.notify_one();
        });
    } catch (const std::system_error&) {
        check_files(plan, progress);
        hash_files(plan, hashes, progress);
        return;
    }
    check_files(plan, progress);
    {
        std::unique_lock lock(mutex);
        while (!hashed_signal.wait_for(lock, std::chrono::milliseconds(50), [&] { return hashed; })) {
            progress.tell();
        }
    }
    hasher.join();
}

} // namespace

DiscCheck check_disc(const DiscImage& image, const std::string& image_name, const CheckProgress& progress)
{
    std::vector<FilePlan> plan = plan_of(image, image_name);
    Progress shared{progress};
    for (const FilePlan& file : plan) {
        shared.total += 2 * std::uint64_t{file.bytes.size()};
    }
    std::vector<FileHashes> hashes(plan.size());
    check_and_hash(plan, hashes, shared);
    shared.tell();
    DiscCheck disc;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        disc.files.push_back(FileCheck{std::move(plan[i].name), hashes[i], std::move(plan[i].tracks)});
    }
    return disc;
}

std::uint64_t failing_sectors(const FileCheck& file)
{
    std::uint64_t count = 0;
    for (const TrackCheck& track : file.tracks) {
        count += track.failing_sectors;
    }
    return count;
}

std::uint64_t failing_sectors(const DiscCheck& disc)
{
    std::uint64_t count = 0;
    for (const FileCheck& file : disc.files) {
        count += failing_sectors(file);
    }
    return count;
}

} // namespace marvex::check
