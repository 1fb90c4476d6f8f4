#pragma once
// Reference lists of dumps in the Logiqx XML form ("DAT" files): a <datafile> of <game> (or
// <machine>) entries, each listing its files as <rom name size crc md5 sha1>.
#include "core/common/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvex::check {

struct DatRom {
    std::string game; // the name of the game that lists it
    std::string name;
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc32;
    std::optional<std::array<std::uint8_t, 16>> md5;
    std::optional<std::array<std::uint8_t, 20>> sha1;
};

struct DatFile {
    std::vector<DatRom> roms; // in the file's order
};

// Why a DAT cannot be read: the place in the file when the XML is not well formed, or the entry that
// breaks the form.
struct DatError {
    std::string message;
};

// Reads a whole DAT strictly: well-formed XML, the <datafile> root, every game named, every rom with
// a name, a decimal size and hashes of the right length in hexadecimal; other elements are skipped.
Result<DatFile, DatError> parse_dat(std::span<const std::uint8_t> bytes);

} // namespace marvex::check
