// Counters of the font layer's work, for tests that check what it costs.
#pragma once

namespace qv {

// How many patterns have been put to fontconfig's matcher in this process.
long FontconfigMatchCount();
// How many times fontconfig's system configuration has been loaded.
long FontconfigLoadCount();

// Drops the loaded configuration and every answer, as a new process would
// start (answers not yet in the answers file are written first).
void StartFontsAfresh();

}  // namespace qv
