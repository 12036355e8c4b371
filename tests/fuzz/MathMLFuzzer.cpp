// libFuzzer target over the MathML reader: every input is read into a
// MathML tree (errors collected), which is normalised, printed, copied and
// freed, and every piece of character data in it is shown as formatted
// nodes (through the entity table) and written back as LaTeX; a copy of the
// tree is shown by an island, whose display is written back as LaTeX and as
// MathML, and whose tree is copied once more and freed. The MathML written
// must read back without a parse error (the writer makes only well-formed
// text), and shown again it is written once more. The reader's start-up
// runs once; the names an input interns go after it (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/TXmlParser.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlElementNode.h"
#include "tests/fuzz/FuzzStartUp.h"

namespace {

// Shows each piece of character data of the tree, walking it without
// recursion.
void ShowCharacterData(TMmlNode* root) {
  std::vector<TMmlNode*> pending{root};
  while (!pending.empty()) {
    TMmlNode* node = pending.back();
    pending.pop_back();
    if (auto* element = CheckedCast<TMmlElementNode>(node)) {
      for (int i = 0; i < element->ChildCount(); ++i) pending.push_back(element->ChildAt(i));
      continue;
    }
    TFmtNode* shown = node->MakeFmtNode();
    CString latex;
    int column = 0;
    shown->WriteLaTeX(latex, column);
    TFmtNode::DeleteNode(shown);
  }
}

// The MathML written of an island, read back: an error in it, or no tree,
// stops the run.
void ReadBackAndWrite(const CString& written) {
  const std::string text = "<math>" + written.str() + "\n</math>";
  ClearCollectedParseErrors();
  XDocument document;
  TFmtMmlNode* island = CreateInlineMathMLNode(&document, text.c_str());
  if (!island || !GetCollectedParseErrors().IsEmpty()) __builtin_trap();
  CString again;
  island->WriteMathML(again, 0);
  TFmtNode::DeleteNode(island);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope;
  // The errors of a parse are collected and dropped, never shown.
  SetParseErrorUi(nullptr);
  SetParseErrorMode(kParseErrorsCollect);
  {
    XDocument document;
    TMmlNode* root = ParseMathMLStream(&document, CreateXmlStringInput("fuzz", reinterpret_cast<const char*>(data),
                                                                       int(size)));
    if (!root) __builtin_trap();
    ShowCharacterData(root);
    TMmlNode* copy = root->Duplicate();
    if (auto* element = CheckedCast<TMmlElementNode>(copy)) element->GetSubtreeHeight();
    auto* island = new TFmtMmlNode(copy);
    CString latex, mathml;
    int column = 0;
    island->WriteLaTeX(latex, column);
    island->WriteMathML(mathml, 0);
    // The tree is copied again once shown and written. Copying the island
    // would also show the copy anew, which is the display made above.
    TMmlNode::DeleteNode(island->GetMathMLRoot()->Duplicate());
    TFmtNode::DeleteNode(island);
    ReadBackAndWrite(mathml);
  }
  ClearCollectedParseErrors();
  return 0;
}
