// Replays files through the write-back round of the fuzz targets outside a
// fuzz build: each FILE is read (as TeX, or as MathML with --mathml), laid
// out, drawn and written, and what was written is read and written once
// more. Prints, for each file that differs, where the two texts part, and
// ends with status 1 when any file differs: a fuzz finding or a seed is
// checked in the ordinary build, under its sanitizers. With --show, prints
// the two texts of a TeX file's round in full instead.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ParseErrors.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/fuzz/MathMLWriteBack.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/support/FormatPass.h"

int main(int argc, char** argv) {
  bool mathml = false;
  bool show = false;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--mathml") == 0)
      mathml = true;
    else if (std::strcmp(argv[first], "--show") == 0)
      show = true;
    else
      break;
  }
  if (first >= argc || (show && mathml)) {
    std::fprintf(stderr, "usage: qv_fixedpoint [--mathml] FILE...\n       qv_fixedpoint --show FILE\n");
    return 2;
  }
  SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  int differing = 0;
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string finding;
    if (show) {
      // The two texts of the round in full, the first then the second.
      qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
      const std::string one = qvfuzz::ReadTexShowAndWrite(text);
      ClearCollectedParseErrors();
      const std::string two = qvfuzz::ReadTexShowAndWrite(one);
      ClearCollectedParseErrors();
      std::printf("%s\n=== second ===\n%s\n", one.c_str(), two.c_str());
      continue;
    }
    {
      qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
      finding = mathml ? qvfuzz::MathMLDisplayRoundFinding(text) : qvfuzz::TexTreeRoundFinding(text);
    }
    ClearCollectedParseErrors();
    if (!finding.empty()) {
      ++differing;
      std::printf("%s\n%s", argv[i], finding.c_str());
    }
  }
  return differing ? 1 : 0;
}
