/*
 * Computes the size, CRC-32, MD5 and SHA-1 of a byte span in a single pass.
 */
#include "core/check/file_hashes.hpp"

#include "core/common/crc32.hpp"

#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>

namespace marvex::check {

FileHashes hash_file(std::span<const std::uint8_t> bytes, std::atomic<std::uint64_t>* done)
{
    // Pieces of 1 MiB: each stays in the cache while the three hashes read it.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    md5_ctx md5;
    sha1_ctx sha1;
    md5_init(&md5);
    sha1_init(&sha1);
    FileHashes hashes;
    hashes.size = bytes.size();
    while (!bytes.empty()) {
        const std::span<const std::uint8_t> piece = bytes.first(std::min(kPiece, bytes.size()));
        // The previous result seeds the next piece, so the pieces must be read in order. Empty
        // input skips the loop and leaves the CRC at 0.
        hashes.crc32 = crc32(piece, hashes.crc32);
        md5_update(&md5, piece.size(), piece.data());
        sha1_update(&sha1, piece.size(), piece.data());
        if (done != nullptr) {
            // Relaxed order is enough for a progress count; it does not tell a reader that the
            // hashes are ready.
            done->fetch_add(piece.size(), std::memory_order_relaxed);
        }
        bytes = bytes.subspan(piece.size());
    }
    md5_digest(&md5, hashes.md5.size(), hashes.md5.data());
    sha1_digest(&sha1, hashes.sha1.size(), hashes.sha1.data());
    return hashes;
}

} // namespace marvex::check
