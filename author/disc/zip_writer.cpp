/*
 * Builds a ZIP archive in memory with libzip: open an archive over a growing buffer, add the
 * members, close it, then read the buffer back. Closing has to precede the reading, since that is
 * when libzip writes the archive. The place to ask for an error changes on the way: first the
 * local error object, then the archive handle, and after closing the buffer source.
 */
#include "author/disc/zip_writer.hpp"

#include <zip.h>

#include <memory>

namespace marvex::author {
namespace {

// Copies the text before releasing the error, which owns the string. The caller's error object is
// finished after this call.
std::string zip_error_text(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// Drops one reference; libzip frees the source when the last one goes.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

} // namespace

Result<std::vector<std::uint8_t>, std::string>
zip_archive_bytes(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members)
{
    // The archive is written into a buffer source that outlives the archive handle (kept by one
    // reference of ours), then read back whole.
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        return fail("cannot make an archive: " + zip_error_text(&error));
    }
    // Adds the second reference. Closing or discarding the archive drops one, and without this the
    // buffer would vanish before it is read back.
    zip_source_keep(buffer.get());
    // ZIP_TRUNCATE starts an empty archive, whatever the source holds.
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(buffer.get()); // the reference the archive would have taken
        return fail("cannot make an archive: " + zip_error_text(&error));
    }
    zip_error_fini(&error);
    for (const auto& [name, bytes] : members) {
        // The members' bytes outlive the archive handle, so the source borrows them.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free. With ZIP_FL_OVERWRITE, a repeated name replaces the earlier member instead of
        // failing.
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            if (source != nullptr) {
                zip_source_free(source);
            }
            // Built before the discard, which frees the archive along with its error text.
            std::string message = "cannot add " + name + " to the archive: " + zip_strerror(archive);
            zip_discard(archive);
            return fail(message);
        }
    }
    // The members' bytes are read and compressed here. A failed close leaves the archive open,
    // hence the discard.
    if (zip_close(archive) < 0) {
        std::string message = std::string("cannot make the archive: ") + zip_strerror(archive);
        zip_discard(archive);
        return fail(message);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size field means something only when its flag is set in valid.
    if (zip_source_stat(buffer.get(), &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(buffer.get()) < 0) {
        return fail(std::string("cannot read the archive back: ") + zip_error_strerror(zip_source_error(buffer.get())));
    }
    std::vector<std::uint8_t> bytes(stat.size);
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    // A short read counts as a failure, so a returned archive is complete.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return fail(std::string("cannot read the archive back: ") + zip_error_strerror(zip_source_error(buffer.get())));
    }
    return bytes;
}

} // namespace marvex::author
