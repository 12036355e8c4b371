// libFuzzer target over reading TeX into the formatted tree: every input is
// read as a document of its own scope (errors collected), laid out and
// drawn on a page, written back as LaTeX and as plain text, and the LaTeX
// is read, shown and written once more. The write-back is a fixed point:
// the second LaTeX is the first, and neither is more than a small multiple
// of the input's size (WriteBackFixedPoint.h); a difference traps. The
// reader's and the layout's start-up run once; the names an input interns
// go after it (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/fuzz/WriteBackFixedPoint.h"
#include "tests/support/FormatPass.h"

namespace {

// Differences of the LaTeX write-back that no mend can take away.
const std::vector<qvfuzz::TWriteBackRule> kRules = {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
  SetParseErrorMode(kParseErrorsCollect);
  // The reader reads bytes up to a NUL as its text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string first = qvfuzz::ReadTexShowAndWrite(text);
  ClearCollectedParseErrors();
  const std::string second = qvfuzz::ReadTexShowAndWrite(first);
  ClearCollectedParseErrors();
  qvfuzz::CheckFixedPoint(text.substr(0, text.find('\0')), first, second, kRules);
  return 0;
}
