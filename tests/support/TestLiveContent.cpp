/*
 * Builds a fresh one-word display on each request, counting them, and writes the same word in its
 * LaTeX and linear forms.
 */
#include "tests/support/TestLiveContent.h"

#include "core/SymbolTable.h"
#include "format/TFmtVerticalListNode.h"

namespace qvtest {

TFmtNode* TestLiveContent::BuildDisplay() {
  ++builds;
  TFmtCompoundNode* display = blockLevel_ ? new TFmtVerticalListNode : new TFmtCompoundNode;
  display->InsertLastItem(new TFmtSequenceNode(InternSymbol(word.c_str())));
  return display;
}

BOOL TestLiveContent::IsKindOf(const char* name) {
  // Compares pointers, not characters, so the name passed in must be an interned symbol to match
  // here.
  return name == InternSymbol("TestLiveContent") || CLiveContent::IsKindOf(name);
}

void TestLiveContent::WriteLaTeX(CString& text, int& column) {
  text += "\\live{";
  text += word.c_str();
  text += "}";
  // The 7 covers the six characters of "\live{" and the closing brace: "live" advances the column
  // by 11.
  column += int(word.size()) + 7;
}

void TestLiveContent::WriteLinear(CString& auxiliary, CString& text) {
  text += auxiliary;
  text += ":";
  text += word.c_str();
}

}  // namespace qvtest
