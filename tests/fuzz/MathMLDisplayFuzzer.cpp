// libFuzzer target over the MathML display: each input goes through the
// round of MathMLWriteBack.h, and a finding traps. Layout start-up runs
// once; the names an input interns go after it (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ParseErrors.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/fuzz/MathMLWriteBack.h"
#include "tests/support/FormatPass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
  SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  qvfuzz::TrapOnFinding(qvfuzz::MathMLDisplayRoundFinding(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
