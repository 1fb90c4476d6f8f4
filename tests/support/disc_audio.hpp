#pragma once
#include <cstdint>
#include <vector>

namespace marvex::test {

// Builds the 2,304 sound bytes of an XA ADPCM sector (18 groups of 128 bytes) unit by unit, with
// room for the form 2 tail (2,324 bytes in all). Everything starts at zero: filter 0, range 0.
class XaPayload {
public:
    explicit XaPayload(std::size_t size = 2324) : m_bytes(size, 0) {}

    // The parameter byte of unit u (0 to 7) of group g: bits 4-5 filter, bits 0-3 range.
    XaPayload& param(std::size_t group, std::size_t unit, std::uint8_t filter, std::uint8_t range);
    // The same parameter for every unit of every group.
    XaPayload& all_params(std::uint8_t filter, std::uint8_t range);
    // Sample j (0 to 27) of unit u of group g as a signed 4-bit value (-8 to 7).
    XaPayload& nibble(std::size_t group, std::size_t unit, std::size_t j, int value);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Coding bytes of the four kinds of XA sound sector.
inline constexpr std::uint8_t kCodingMono37800 = 0x00;
inline constexpr std::uint8_t kCodingStereo37800 = 0x01;
inline constexpr std::uint8_t kCodingMono18900 = 0x04;
inline constexpr std::uint8_t kCodingStereo18900 = 0x05;

} // namespace marvex::test
