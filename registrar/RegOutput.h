// The program's standard output: diagnostics, one line per event. Each
// piece is written whole under one lock, so lines from several threads do
// not interleave within a piece.
#pragma once

#include <functional>
#include <string_view>

namespace reg {

void Write(std::string_view text);
void WriteLine(std::string_view text);

// Tests take what would go to standard output (null: standard output
// again; the reset registry restores it too).
void SetOutputSinkForTest(std::function<void(std::string_view)> sink);

}  // namespace reg
