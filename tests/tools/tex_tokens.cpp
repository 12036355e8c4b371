// Prints the tokens of a TeX file or string, one per line (see
// tests/support/TexTokenPrinter.h).
//
//   tex_tokens [--math] [--obeylines] [--conditionals | --expand] FILE
//   tex_tokens [--math] [--obeylines] [--conditionals | --expand] --string TEXT
//
// With --conditionals the tokens are printed after conditionals, \newif
// switches and \begin / \end are resolved; with --expand after \csname,
// \global and macros are expanded too. An \input document whose text is not
// available ends the listing with an error line.
#include <cstdio>
#include <cstring>
#include <memory>

#include "plugin/AppStartUp.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexTokenSource.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tex_tokens [--math] [--obeylines] [--conditionals | --expand] (FILE | --string TEXT)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool math = false;
  bool obeyLines = false;
  qvtest::TexReadStage stage = qvtest::TexReadStage::kStream;
  const char* text = nullptr;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--math") == 0)
      math = true;
    else if (std::strcmp(argv[i], "--obeylines") == 0)
      obeyLines = true;
    else if (std::strcmp(argv[i], "--conditionals") == 0)
      stage = qvtest::TexReadStage::kConditionals;
    else if (std::strcmp(argv[i], "--expand") == 0)
      stage = qvtest::TexReadStage::kExpanded;
    else if (std::strcmp(argv[i], "--string") == 0 && i + 1 < argc)
      text = argv[++i];
    else if (argv[i][0] != '-' && !path)
      path = argv[i];
    else
      return Usage();
  }
  if (!text == !path) return Usage();
  // The reader's start-up (string tables, reserved names, primitives); no
  // settings are read or written.
  qv::ReaderStartUp();
  std::unique_ptr<TTexTokenSource> source;
  if (path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
      std::fprintf(stderr, "tex_tokens: cannot open %s\n", path);
      return 1;
    }
    source = std::make_unique<TTexTokenSource>(path, file);
  } else {
    source = std::make_unique<TTexTokenSource>("STRING", text);
  }
  source->SetMath(math);
  source->SetObeyLines(obeyLines);
  std::fputs(qvtest::JoinLines(qvtest::ReadTexTokenLines(*source, stage)).c_str(), stdout);
  return 0;
}
