// libFuzzer target over the MathML display: every input is read into a
// MathML island (errors collected), laid out and drawn on a small page,
// written back as LaTeX and as MathML, its tree copied, and freed. The
// MathML the writer made of the laid-out island must read back without a
// parse error (the writer makes only well-formed text). Showing and writing
// what was read back is the MathML target's part of the round trip: the
// tree it reads back is made of the writer's forms, which the layout here
// meets in the inputs themselves, and laying it out again took a quarter of
// each input's time. Layout start-up runs once; the names an input interns
// go after it (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ObLists.h"
#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlNode.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/support/FormatPass.h"

namespace {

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
  // The tree is copied once laid out and written. Copying the island would
  // also show the copy anew, which is the display made above.
  TMmlNode::DeleteNode(island->GetMathMLRoot()->Duplicate());
  TFmtNode::DeleteNode(island);
  return "<math>" + mathml.str() + "\n</math>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope(&qvtest::LayoutStartUp);
  SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  // The reader reads the text up to a NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string written = ShowAndWrite(text);
  ClearCollectedParseErrors();
  {
    XDocument document;
    TMmlNode* root = ParseInlineMathML(&document, written.c_str());
    if (!root || !GetCollectedParseErrors().IsEmpty()) __builtin_trap();
    TMmlNode::DeleteNode(root);
  }
  ClearCollectedParseErrors();
  return 0;
}
