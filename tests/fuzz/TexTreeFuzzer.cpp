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

#include "core/ParseErrors.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/support/FormatPass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
  SetParseErrorMode(kParseErrorsCollect);
  qvfuzz::TrapOnFinding(qvfuzz::TexTreeRoundFinding(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
