// libFuzzer target over reading TeX into the formatted tree: every input is
// read as a document of its own scope (errors collected), written back as
// LaTeX and as plain text, and the write-back is read again. The reader's
// start-up runs once; the names an input interns go after it
// (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ParseErrors.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tex/TTexTokenSource.h"

namespace {

std::string ReadAndWrite(const std::string& text) {
  TFmtDocumentScope scope;
  TTexTokenSource source("fuzz", text.c_str());
  source.SetDocument(&scope);
  // The TeX target's budget: inputs that spend it (many do) stay fast, and
  // spending it is a path like any other.
  source.GetLoadState().SetExpansionBudget(5000);
  auto* list = new TFmtCompoundNode;
  {
    // One load, as a document's read: MathML islands add their errors.
    CParseErrorLoad load;
    list->Parse(&source);
    // The end of the load shows the list of errors in a dialog, which lays
    // out and paints its text: an eighth of the time of an input. One
    // input in eight, chosen by its text so that an input always does the
    // same, shows it; the others write the list and take it back.
    if (std::hash<std::string>{}(text) % 8 != 0) {
      CString errors;
      AppendParseErrorListText(errors, GetCollectedParseErrors());
      ClearCollectedParseErrors();
    }
  }
  CString latex, plain;
  int column = 0;
  list->WriteLaTeX(latex, column);
  list->GetText(plain);
  TFmtNode::DeleteNode(list);
  return latex.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope;
  SetParseErrorMode(kParseErrorsCollect);
  // The reader reads bytes up to a NUL as its text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string written = ReadAndWrite(text);
  ReadAndWrite(written);
  ClearCollectedParseErrors();
  return 0;
}
