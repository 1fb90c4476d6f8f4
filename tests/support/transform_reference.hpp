#pragma once
// The 4 x 4 inverse transform as its defining double sum, without the separable shortcut, zero
// skipping or vector code: what the decoder's transform must equal.
#include "core/video/ak8000/block.hpp"

namespace marvex::test {

ak8000::SampleBlock reference_transform(const ak8000::ScaledBlock& x);

} // namespace marvex::test
