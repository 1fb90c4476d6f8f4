/*
 * Opens a ZIP archive from a file or from memory through libzip and unpacks stored and deflated
 * entries under limits of its own. Both open functions pair a libzip source with an ArchiveBytes
 * over the same data and meet in open_source, which looks up the local header offsets once for
 * later reads. read_entry then runs entry_info, the local header check and read_open_entry in that
 * order, so an entry is refused on its declared data before a buffer is allocated for it. The
 * libzip handle has one owner at a time, and the destructor discards it.
 */
#include "core/content/zip_archive.hpp"

#include "core/files/byte_buffer.hpp"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace marvex {

namespace {

// Used for the error text in entry_info, which lets Store and Deflate through before it asks for a
// name.
std::string compression_name(std::int32_t method)
{
    switch (method) {
    case ZIP_CM_DEFLATE64:
        return "Deflate64";
    case ZIP_CM_BZIP2:
        return "Bzip2";
    case ZIP_CM_LZMA:
        return "Lzma";
    case ZIP_CM_XZ:
        return "Xz";
    case 93:
        return "Zstd";
    default:
        return fmt::format("Unsupported({})", method);
    }
}

// The reader's message for a libzip error.
std::string reader_message(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return "invalid Zip archive: Could not find central directory end";
    case ZIP_ER_INCONS:
        return "invalid Zip archive: inconsistent archive structure";
    case ZIP_ER_EOF:
        return "invalid Zip archive: unexpected end of archive";
    case ZIP_ER_MULTIDISK:
        return "unsupported Zip archive: Support for multi-disk files is not implemented";
    case ZIP_ER_NOENT:
        return "specified file not found in archive";
    case ZIP_ER_CRC:
        return "Invalid checksum";
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return "Password required to decrypt file";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "corrupt deflate stream";
    case ZIP_ER_MEMORY:
        return std::strerror(ENOMEM);
    default:
        return zip_error_strerror(error);
    }
}

std::string reader_message(int code)
{
    // A temporary error object lets a bare code use the same switch. The message is copied into a
    // string before zip_error_fini, which frees text that libzip may have allocated for it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = reader_message(&error);
    zip_error_fini(&error);
    return message;
}

// libzip reads an entry's local header only when its data is first read; these failures on the first read
// mean that the header could not be used to find the data, which is a failure to open the entry.
bool locating_failed(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_INVAL:
    case ZIP_ER_NOZIP:
    case ZIP_ER_EOF:
        return true;
    default:
        return false;
    }
}

} // namespace

Result<ZipArchive, ContentError> ZipArchive::open_file(RegularFile file)
{
    // libzip reads through a stream of its own; the local-header checks read the same file at offsets.
    auto checks = file.duplicate();
    if (!checks) {
        return fail(ContentError::zip(std::move(checks.error().message)));
    }
    // into_stream consumes `file`, so the duplicate has to be taken before this.
    auto stream = std::move(file).into_stream();
    if (!stream) {
        return fail(ContentError::zip(std::move(stream.error().message)));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(*stream, 0, -1, &error);
    if (source == nullptr) {
        // Without a source the stream still belongs to this function. Once the source exists,
        // libzip closes the stream when it frees the source.
        std::fclose(*stream);
        std::string message = reader_message(&error);
        zip_error_fini(&error);
        return fail(ContentError::zip(std::move(message)));
    }
    zip_error_fini(&error);
    return open_source(source, ArchiveBytes(std::move(*checks)));
}

Result<ZipArchive, ContentError> ZipArchive::open_bytes(std::span<const std::uint8_t> bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so the caller's bytes
    // must stay alive and unchanged as long as the archive is in use.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        std::string message = reader_message(&error);
        zip_error_fini(&error);
        return fail(ContentError::zip(std::move(message)));
    }
    zip_error_fini(&error);
    return open_source(source, ArchiveBytes(bytes));
}

Result<ZipArchive, ContentError> ZipArchive::open_source(zip_source_t* source, ArchiveBytes bytes)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 && st.size == 0) {
        // libzip takes a 0-byte file for an empty archive; it holds no end-of-central-directory record.
        zip_source_free(source);
        return fail(ContentError::zip(reader_message(ZIP_ER_NOZIP)));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        // libzip takes over the source only when the open succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        std::string message = reader_message(&error);
        zip_error_fini(&error);
        return fail(ContentError::zip(std::move(message)));
    }
    zip_error_fini(&error);
    ZipArchive opened(archive, std::move(bytes));
    // The archive opens even when this list cannot be made: names and sizes do not need the local
    // headers, and read_entry is the one that refuses to go on without them.
    if (const auto listed = opened.listed_entries()) {
        opened.m_local_headers = find_local_header_offsets(opened.m_bytes, *listed);
    }
    return opened;
}

std::optional<std::vector<ListedEntry>> ZipArchive::listed_entries() const
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    std::vector<ListedEntry> listed;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || (st.valid & ZIP_STAT_CRC) == 0 ||
            (st.valid & ZIP_STAT_COMP_SIZE) == 0) {
            // Positions in the list must equal entry indexes, since read_entry looks up the header
            // offset by index. Leaving out one entry would shift all later ones, so the whole list
            // is given up.
            return std::nullopt;
        }
        listed.push_back(ListedEntry{st.crc, st.comp_size});
    }
    return listed;
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_zip(other.m_zip), m_bytes(std::move(other.m_bytes)), m_local_headers(std::move(other.m_local_headers))
{
    // Leaves the source object without an archive, so that its destructor does not discard the
    // handle a second time.
    other.m_zip = nullptr;
}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept
{
    // Moving an object onto itself must change nothing; without this test it would discard the
    // very archive it is to keep. Otherwise the old handle is discarded first, or it would leak.
    if (this != &other) {
        if (m_zip != nullptr) {
            zip_discard(m_zip);
        }
        m_zip = other.m_zip;
        m_bytes = std::move(other.m_bytes);
        m_local_headers = std::move(other.m_local_headers);
        other.m_zip = nullptr;
    }
    return *this;
}

ZipArchive::~ZipArchive()
{
    if (m_zip != nullptr) {
        zip_discard(m_zip); // read-only: nothing to write back
    }
}

Result<std::vector<std::string>, ContentError> ZipArchive::entry_names() const
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        // Names are listed in index order, so a name's position is the index that entry_size and
        // read_entry take. One unreadable name fails the whole list.
        const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr) {
            return fail(ContentError::zip(reader_message(zip_get_error(m_zip))));
        }
        names.emplace_back(name);
    }
    return names;
}

Result<std::uint64_t, ContentError> ZipArchive::entry_size(std::uint64_t index, const std::string& name) const
{
    auto info = entry_info(index, name);
    if (!info) {
        return fail(std::move(info.error()));
    }
    return info->size;
}

// Checks an entry by its recorded data alone, without unpacking anything. entry_size and
// read_entry both come through here and so refuse the same entries. `index` picks the entry, while
// `name` only appears in messages. The order of the tests decides which reason is reported: an
// encrypted Bzip2 entry is said to need a password.
Result<ZipArchive::EntryInfo, ContentError> ZipArchive::entry_info(std::uint64_t index, const std::string& name) const
{
    const auto entry_error = [&](const std::string& message) {
        return fail(ContentError::zip(fmt::format("entry {}: {}", name, message)));
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0) {
        return entry_error(reader_message(zip_get_error(m_zip)));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) {
        return entry_error(reader_message(ZIP_ER_NOPASSWD));
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) != 0 && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
        return entry_error("compression method not supported: " + compression_name(st.comp_method));
    }
    if ((st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0) {
        return entry_error(reader_message(ZIP_ER_INCONS));
    }
    // A size exactly at the limit still passes.
    if (st.size > kMaxZipMemberSize) {
        return entry_error(fmt::format("declared size of {} bytes is over the 1 GiB limit", st.size));
    }
    return EntryInfo{st.size, st.comp_size};
}

namespace {

// The first buffer size for an entry. The declared size is believed only as far as the entry's
// compressed bytes (which lie inside the archive) could produce: DEFLATE expands at most about 1032:1.
// A forged size thus costs no more memory than the data really delivered.
std::size_t first_buffer_size(std::uint64_t declared, std::uint64_t compressed, std::uint64_t archive_size)
{
    // compressed <= archive_size < 2^47 in practice; the product stays far below 2^64 all the same
    // because archive_size fits in memory and 1032 < 2^11.
    const std::uint64_t plausible = std::min(compressed, archive_size) * 1032 + 65536;
    // An entry that declares 1 GiB but has 1000 compressed bytes starts with 1000 * 1032 + 65536 =
    // 1097536 bytes; one that declares 5000 gets just 5000. This is only a start, as
    // read_open_entry enlarges the buffer when more data arrives.
    return static_cast<std::size_t>(std::min(declared, plausible));
}

} // namespace

Result<std::vector<std::uint8_t>, ContentError> ZipArchive::read_entry(std::uint64_t index,
                                                                       const std::string& name) const
{
    const auto info = entry_info(index, name);
    if (!info) {
        // entry_info has already put the entry's name in the message; entry_error would add it a
        // second time.
        return fail(info.error());
    }
    // Adds the entry's name to Zip errors only; errors of another kind pass through unchanged.
    const auto entry_error = [&](const ContentError& error) {
        return fail(error.kind() == ContentError::Kind::Zip
                        ? ContentError::zip(fmt::format("entry {}: {}", name, error.text()))
                        : error);
    };
    if (!m_local_headers || index >= m_local_headers->size()) {
        return entry_error(ContentError::zip(reader_message(ZIP_ER_INCONS)));
    }
    // This comes before libzip opens the entry, so nothing is unpacked from one that fails the
    // check.
    if (auto checked = check_local_header(m_bytes, (*m_local_headers)[index], info->compressed_size); !checked) {
        return entry_error(checked.error());
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (file == nullptr) {
        return entry_error(ContentError::zip(reader_message(zip_get_error(m_zip))));
    }
    auto bytes =
        read_open_entry(file, info->size, first_buffer_size(info->size, info->compressed_size, m_bytes.size()));
    // read_open_entry leaves the file open on every path, so it is closed here before the result
    // is looked at.
    zip_fclose(file);
    if (!bytes) {
        return entry_error(bytes.error());
    }
    return bytes;
}

// Reads until libzip reports the end, and succeeds only if exactly `declared` bytes have arrived
// by then.
Result<std::vector<std::uint8_t>, ContentError> ZipArchive::read_open_entry(zip_file* file, std::uint64_t declared,
                                                                            std::size_t first_size)
{
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    try {
        bytes = make_byte_buffer(first_size);
        for (;;) {
            // Grows only when the buffer is full, to twice its size plus 65536 but not past
            // `declared`: 1097536 becomes 2260608. This also keeps the read below from asking for
            // 0 bytes, whose result of 0 would look like the end of the entry.
            if (got == bytes.size() && bytes.size() < declared) {
                bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(declared, bytes.size() * 2 + 65536)));
            }
            // At the declared size one more byte is asked for: it must be the end, which also makes
            // libzip check the CRC-32.
            std::uint8_t extra = 0;
            // An entry declared as 0 bytes is full at once and goes straight to the test for the
            // end.
            const bool full = got == declared;
            const zip_int64_t n =
                full ? zip_fread(file, &extra, 1) : zip_fread(file, bytes.data() + got, bytes.size() - got);
            // Once a byte has arrived, the header has served its purpose, so the same codes then
            // count as read errors below.
            if (n < 0 && got == 0 && locating_failed(zip_file_get_error(file))) {
                return fail(ContentError::zip("invalid Zip archive: bad local file header"));
            }
            if (n < 0) {
                return fail(ContentError::io(reader_message(zip_file_get_error(file))));
            }
            if (n == 0) {
                break;
            }
            if (full) {
                return fail(ContentError::io("File is larger than its declared uncompressed size"));
            }
            got += static_cast<std::size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        // Covers the first allocation as well as later growth, so running out of memory becomes an
        // ordinary error for the caller.
        return fail(ContentError::io(fmt::format("{} ({} bytes)", std::strerror(ENOMEM), declared)));
    }
    // The data ended early, for example after 900 of 1000 declared bytes; a partial entry is not
    // returned.
    if (got != declared) {
        return fail(ContentError::io(reader_message(ZIP_ER_INCONS)));
    }
    bytes.resize(got);
    return bytes;
}

} // namespace marvex
