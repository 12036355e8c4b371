// Counters of the font layer's work, for tests that check what it costs.
#pragma once

namespace qv {

// How many patterns have been put to fontconfig's matcher in this process.
long FontconfigMatchCount();

}  // namespace qv
