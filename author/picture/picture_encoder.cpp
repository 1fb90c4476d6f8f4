#include "author/picture/picture_encoder.hpp"

#include "author/picture/chroma_fit.hpp"
#include "author/picture/colour.hpp"
#include "author/picture/plane_coder.hpp"
#include "author/picture/step_search.hpp"
#include "author/quality/measure.hpp"
#include "core/video/colour.hpp"
#include "core/video/video_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include <fmt/format.h>

namespace marvex::author {
namespace {

constexpr std::uint8_t kLumaEntry = 16; // the luma matrix entry at a quality's own scale
constexpr int kCoarsestScale = 255;
constexpr int kLargestEntry = 255;
// The finest step whose levels any picture's coefficients fit (DC differences and AC levels
// within -512..511), and the coarsest the header can give (scale and entry 255), at which every
// block of any picture is little more than its DC.
constexpr int kFinestStep = 128;
constexpr int kCoarsestStep = kLargestEntry * kCoarsestScale;
// Chroma steps tried against the luma step, in eighths, when a byte budget binds: equal steps
// first, then finer chroma, then coarser chroma where finer chroma did not win.
constexpr int kEqualEighths = 8;
constexpr int kFinerChromaEighths = 7;
constexpr int kCoarserChromaEighths = 10;

std::size_t packet_bytes(std::uint64_t bits)
{
    return static_cast<std::size_t>((bits + 7) / 8);
}

std::array<std::uint8_t, 16> flat(int entry)
{
    std::array<std::uint8_t, 16> m{};
    m.fill(static_cast<std::uint8_t>(std::clamp(entry, 1, kLargestEntry)));
    return m;
}

// Flat matrices with steps as close to `luma_step` and `chroma_step` as the header's scale times
// entry can come: the smallest scale that keeps both entries within a byte, so each step is met
// within half a scale unit (below 1 % of the step).
Quantisation quantisation_for_steps(int luma_step, int chroma_step)
{
    const int largest = std::max(luma_step, chroma_step);
    const int scale = std::clamp((largest + kLargestEntry - 1) / kLargestEntry, 1, kCoarsestScale);
    Quantisation q;
    q.scale = static_cast<std::uint8_t>(scale);
    q.luma = flat((luma_step + scale / 2) / scale);
    q.chroma = flat((chroma_step + scale / 2) / scale);
    return q;
}

// The storage a picture's search works in: a few megabytes of planes, coefficients, levels and
// pixels. Fetching that afresh for every picture costs more than the search fills it in, so each
// thread keeps one and every picture it encodes reuses it; no result depends on what it held.
struct Workspace {
    SourcePlanes source;
    std::vector<Block> luma_blocks;
    std::vector<Block> chroma_blocks;
    CodedGroup luma;
    CodedGroup chroma;
    CodedGroup trial_luma;
    CodedGroup trial_chroma;
    DecodedPlanes trial_planes;
    RgbImage shown{kLumaWidth, kLumaHeight, {}};
};

// One picture's encodes: the source's transform, the bits each group takes at each step (a flat
// step is all that matters, so sizes are kept per step and shared between settings), and the
// full-colour error of a setting as the player shows it.
class PictureSearch {
public:
    PictureSearch(const RgbImage& image, std::size_t budget, Workspace& workspace)
        : m_image(image), m_budget(budget), m_ws(workspace)
    {
        rgb_to_planes(image, m_ws.source);
        fit_chroma(image, m_ws.source.luma, m_ws.source);
        transform_group(m_ws.source, PlaneGroup::Luma, m_ws.luma_blocks);
        transform_group(m_ws.source, PlaneGroup::Chroma, m_ws.chroma_blocks);
    }

    // The packet's bits with `q`.
    std::uint64_t bits(const Quantisation& q)
    {
        return framing_bits() + known_bits(m_luma_bits, m_ws.luma_blocks, PlaneGroup::Luma, q.luma, q.scale) +
               known_bits(m_chroma_bits, m_ws.chroma_blocks, PlaneGroup::Chroma, q.chroma, q.scale);
    }

    bool fits(const Quantisation& q) { return packet_bytes(bits(q)) <= m_budget; }

    // A luma step from `finest` up that fits with chroma steps `eighths` / 8 of it (each at least the
    // finest step), within 1/StepBracket::kToleranceDivisor above the finest that does, if any step
    // fits; looked for from `near` (the answer for a neighbouring split, rarely far off).
    std::optional<Quantisation> finest_fitting(int finest, int eighths, int near)
    {
        const auto at = [&](int luma_step) {
            const int chroma_step = std::clamp(luma_step * eighths / 8, kFinestStep, kCoarsestStep);
            return quantisation_for_steps(luma_step, chroma_step);
        };
        StepBracket bracket(8 * static_cast<std::uint64_t>(m_budget), finest, kCoarsestStep);
        for (int step = std::clamp(near, finest, kCoarsestStep); !bracket.settled(); step = bracket.next()) {
            bracket.add(step, bits(at(step)));
        }
        return bracket.fitting() ? std::optional<Quantisation>(at(*bracket.fitting())) : std::nullopt;
    }

    // Encodes with `q`, then fits the chroma again to the luma the player will show and keeps that
    // chroma when it fits the budget and lowers the full-colour error. The last use of the search.
    EncodedPicture encode(const Quantisation& q)
    {
        code_group(m_ws.luma_blocks, PlaneGroup::Luma, q.luma, q.scale, m_ws.luma);
        code_group(m_ws.chroma_blocks, PlaneGroup::Chroma, q.chroma, q.scale, m_ws.chroma);
        DecodedPlanes planes;
        reconstruct_group(m_ws.luma, PlaneGroup::Luma, q.luma, q.scale, planes);
        reconstruct_group(m_ws.chroma, PlaneGroup::Chroma, q.chroma, q.scale, planes);

        fit_chroma(m_image, planes.luma, m_ws.source);
        transform_group(m_ws.source, PlaneGroup::Chroma, m_ws.chroma_blocks);
        code_group(m_ws.chroma_blocks, PlaneGroup::Chroma, q.chroma, q.scale, m_ws.trial_chroma);
        if (packet_bytes(framing_bits() + m_ws.luma.bits + m_ws.trial_chroma.bits) <= m_budget) {
            m_ws.trial_planes = planes;
            reconstruct_group(m_ws.trial_chroma, PlaneGroup::Chroma, q.chroma, q.scale, m_ws.trial_planes);
            if (error_of(m_ws.trial_planes) < error_of(planes)) {
                std::swap(m_ws.chroma, m_ws.trial_chroma);
                std::swap(planes, m_ws.trial_planes);
            }
        }
        return {write_packet(m_ws.luma, m_ws.chroma, q), std::move(planes), q};
    }

    // The full-colour error of the picture a player shows from `q`.
    std::uint64_t error_at(const Quantisation& q)
    {
        code_group(m_ws.luma_blocks, PlaneGroup::Luma, q.luma, q.scale, m_ws.trial_luma);
        code_group(m_ws.chroma_blocks, PlaneGroup::Chroma, q.chroma, q.scale, m_ws.trial_chroma);
        reconstruct_group(m_ws.trial_luma, PlaneGroup::Luma, q.luma, q.scale, m_ws.trial_planes);
        reconstruct_group(m_ws.trial_chroma, PlaneGroup::Chroma, q.chroma, q.scale, m_ws.trial_planes);
        return error_of(m_ws.trial_planes);
    }

private:
    using BitsByStep = std::map<int, std::uint64_t>;

    static std::uint64_t known_bits(BitsByStep& known, const std::vector<Block>& blocks, PlaneGroup group,
                                    const std::array<std::uint8_t, 16>& matrix, int scale)
    {
        const int step = matrix[0] * scale;
        const auto it = known.find(step);
        if (it != known.end()) {
            return it->second;
        }
        const std::uint64_t bits = group_bits(blocks, group, matrix, scale);
        known.emplace(step, bits);
        return bits;
    }

    std::uint64_t error_of(const DecodedPlanes& planes)
    {
        to_rgb_frame(planes, m_ws.shown.rgb);
        return rgb_squared_error(m_image, m_ws.shown);
    }

    const RgbImage& m_image;
    std::size_t m_budget;
    Workspace& m_ws;
    BitsByStep m_luma_bits;
    BitsByStep m_chroma_bits;
};

} // namespace

int scale_for_quality(int quality)
{
    // Quality 100 gives scale 8, the finest at which every coefficient of any picture still fits the
    // coded range (the steps 16 x 8 = 128 keep DC differences and AC levels within -512..511);
    // quality 50 gives 16, and below 50 the scale doubles every 12.5 steps.
    const int q = std::clamp(quality, 1, 100);
    const double scale =
        q >= kDefaultQuality ? 8.0 * std::exp2((100 - q) / 50.0) : 16.0 * std::exp2((kDefaultQuality - q) / 12.5);
    return std::clamp(static_cast<int>(std::lround(scale)), 8, 255);
}

Quantisation quantisation_for_scale(int scale)
{
    Quantisation q;
    q.scale = static_cast<std::uint8_t>(std::clamp(scale, 1, kCoarsestScale));
    q.luma = flat(kLumaEntry);
    q.chroma = flat(kDefaultChromaEntry);
    return q;
}

EncodedPicture encode_planes(const SourcePlanes& planes, const Quantisation& quantisation)
{
    const CodedGroup luma =
        code_group(transform_group(planes, PlaneGroup::Luma), PlaneGroup::Luma, quantisation.luma, quantisation.scale);
    const CodedGroup chroma = code_group(transform_group(planes, PlaneGroup::Chroma), PlaneGroup::Chroma,
                                         quantisation.chroma, quantisation.scale);
    DecodedPlanes decoded;
    reconstruct_group(luma, PlaneGroup::Luma, quantisation.luma, quantisation.scale, decoded);
    reconstruct_group(chroma, PlaneGroup::Chroma, quantisation.chroma, quantisation.scale, decoded);
    return {write_packet(luma, chroma, quantisation), std::move(decoded), quantisation};
}

Result<EncodedPicture, std::string> encode_picture(const RgbImage& image, const PictureSettings& settings)
{
    if (image.width != kLumaWidth || image.height != kLumaHeight ||
        image.rgb.size() != static_cast<std::size_t>(kLumaWidth * kLumaHeight * 3)) {
        return fail(fmt::format("picture is {} x {}, expected 248 x 216", image.width, image.height));
    }
    const std::size_t budget =
        settings.max_bytes == 0 ? kMaxPacketBytes : std::min(settings.max_bytes, kMaxPacketBytes);
    thread_local Workspace workspace;
    PictureSearch search(image, budget, workspace);
    const int finest = scale_for_quality(settings.quality);
    if (search.fits(quantisation_for_scale(finest))) {
        return search.encode(quantisation_for_scale(finest));
    }
    if (!search.fits(quantisation_for_steps(kCoarsestStep, kCoarsestStep))) {
        return fail(fmt::format("picture does not fit in {} bytes even at the coarsest quantiser steps", budget));
    }
    // The budget binds: for a few splits of steps between luma and chroma, the finest steps that
    // fit; of those, the one a viewer sees least error in. The error falls, then rises as the
    // chroma steps grow against luma's, so coarser chroma is tried only when finer chroma did not
    // beat equal steps.
    std::optional<Quantisation> best;
    std::uint64_t best_error = std::numeric_limits<std::uint64_t>::max();
    int near = kLumaEntry * finest; // each split's search starts from the equal split's answer
    const auto try_split = [&](int eighths) {
        const std::optional<Quantisation> q = search.finest_fitting(kLumaEntry * finest, eighths, near);
        if (!q) {
            return false;
        }
        const std::uint64_t error = search.error_at(*q);
        if (error >= best_error) {
            return false;
        }
        best_error = error;
        best = q;
        return true;
    };
    if (try_split(kEqualEighths)) {
        near = best->luma[0] * best->scale;
    }
    // Near the finest steps the finer split's chroma is held at the finest step: then its winning
    // says nothing of coarser chroma.
    const bool finer_won = try_split(kFinerChromaEighths) && best->chroma[0] * best->scale > kFinestStep;
    if (!finer_won) {
        try_split(kCoarserChromaEighths);
    }
    if (!best) {
        return fail(fmt::format("picture does not fit in {} bytes even at the coarsest quantiser steps", budget));
    }
    return search.encode(*best);
}

} // namespace marvex::author
