// libFuzzer target over the MathML display: every input is read into a
// MathML island (errors collected), laid out and drawn on a small page,
// written back as LaTeX and as MathML, copied and freed. The MathML the
// writer made must read back without a parse error (the writer makes only
// well-formed text), and shown again it is laid out, drawn and written
// once more. Layout start-up runs once; the global symbol table is rebuilt
// now and then so that the names the inputs intern do not pile up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ObLists.h"
#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtNode.h"
#include "mathml/TFmtMmlNode.h"
#include "tests/support/FormatPass.h"

namespace {

void StartLayoutForInput() {
  static int runs = 0;
  if (runs++ % 2000 != 0) return;
  if (runs > 1) qvtest::LayoutShutDown();
  qvtest::LayoutStartUp();
}

// Shows the text in an island of a document of its own, lays it out and
// draws it, and answers its MathML.
std::string ShowAndWrite(const std::string& text) {
  XDocument document;
  TFmtMmlNode* island = CreateInlineMathMLNode(&document, text.c_str());
  if (!island) __builtin_trap();
  {
    qvtest::FormatPass pass(200, 100);
    pass.LayOutAndDraw(island, 0, 0, false);
  }
  CString latex, mathml;
  int column = 0;
  island->WriteLaTeX(latex, column);
  island->WriteMathML(mathml, 0);
  TFmtNode::DeleteNode(island->Duplicate());
  TFmtNode::DeleteNode(island);
  return "<math>" + mathml.str() + "\n</math>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLayoutForInput();
  SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  // The reader reads the text up to a NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string written = ShowAndWrite(text);
  ClearCollectedParseErrors();
  ShowAndWrite(written);
  if (!GetCollectedParseErrors().IsEmpty()) __builtin_trap();
  ClearCollectedParseErrors();
  return 0;
}
