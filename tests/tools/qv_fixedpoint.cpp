// Replays files through the write-back round of the fuzz targets outside a
// fuzz build: each FILE is read (as TeX, or as MathML with --mathml), laid
// out, drawn and written, and what was written is read and written once
// more. Prints, for each file that differs, where the two texts part, and
// ends with status 1 when any file differs: a fuzz finding or a seed is
// checked in the ordinary build, under its sanitizers. With --write, prints
// the LaTeX each TeX file writes on the first round and on the second, to
// see the whole of the two texts while a finding is reduced.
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
  bool write = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--mathml") == 0) {
    mathml = true;
    first = 2;
  } else if (argc > 1 && std::strcmp(argv[1], "--write") == 0) {
    write = true;
    first = 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: qv_fixedpoint [--mathml | --write] FILE...\n");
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
    if (write) {
      qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
      const std::string once = qvfuzz::ReadTexShowAndWrite(text);
      ClearCollectedParseErrors();
      const std::string twice = qvfuzz::ReadTexShowAndWrite(once);
      ClearCollectedParseErrors();
      std::printf("%s\n-- first:\n%s\n-- second:\n%s\n--\n", argv[i], once.c_str(), twice.c_str());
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
