#include "interactive/CodeBoxes.h"

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtLineNode.h"

namespace {

TFmtNode* Command(const char* name) { return new TFmtControlSequenceNode(InternSymbol(name)); }

void AppendVerbatimLine(TFmtVerticalListNode* lines, const CString& text) {
  lines->AppendItem(new TFmtLineNode(new TFmtSequenceNode(text), TFmtLineNode::kVerbatim));
}

// The code's lines: each \\ ends one (a last one only when it holds text);
// code that is no list is one line, even an empty one.
TFmtVerticalListNode* CodeLines(TFmtNode* code) {
  auto* lines = new TFmtVerticalListNode;
  lines->SetListFlag(TFmtVerticalListNode::kVerbatim, TRUE);
  CString line;
  auto* list = CheckedCast<TFmtCompoundNode>(code);
  if (!list) {
    code->GetText(line);
    AppendVerbatimLine(lines, line);
    return lines;
  }
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) {
    if (CheckedCast<TFmtLineBreakNode>(item)) {
      AppendVerbatimLine(lines, line);
      line.Empty();
      continue;
    }
    CString text;
    item->GetText(text);
    line += text;
  }
  if (!line.IsEmpty()) AppendVerbatimLine(lines, line);
  return lines;
}

// \algemorLink[a][b]{code}{after}{type}.
TFmtNode* ParseAlgemorLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // The second option is looked for only after a first one.
  TFmtNodePtr<> first(ReadOptionalArgument(source, TRUE));
  TFmtNodePtr<> second(first ? ReadOptionalArgument(source, TRUE) : nullptr);
  TFmtNodePtr<TFmtVerticalListNode> result(new TFmtVerticalListNode);
  TFmtNodePtr<TFmtVerticalListNode> lines;
  {
    TFmtNodePtr<> code(ReadArgument(source, TRUE));
    lines.reset(CodeLines(code.get()));
  }
  auto* box = new TFmtGenericArgumentedNode(InternSymbol("colorbox"));
  box->AddArgument(ParseTeXString("lightgray", source->GetDocument()));
  box->AddArgument(lines.release());
  result->AddItem(Command("smallskip"));
  result->AddItem(box);
  result->AddItem(Command("smallskip"));
  result->AddItem(ReadArgument(source, TRUE));
  TFmtNodePtr<> type(ReadArgument(source, TRUE));
  if (!type->IsEmpty()) {
    auto* group = new TFmtGroupNode;
    group->AppendItem(new TFmtSequenceNode("Type: "));
    group->AppendItem(Command("sf"));
    group->AppendItem(type.release());
    result->AddItem(new TFmtLineNode(group, TFmtLineNode::kRight));
  }
  return result.release();
}

// \lispLink[a]{code}{display}: only the display shows.
TFmtNode* ParseLispLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> option(ReadOptionalArgument(source, TRUE));
  TFmtNodePtr<> code(ReadArgument(source, TRUE));
  return MakeGroupArgument(ReadArgument(source, TRUE));
}

}  // namespace

void RegisterCodeBoxPrimitives() {
  RegisterPrimitive("algemorLink", ParseAlgemorLink);
  RegisterPrimitive("lispLink", ParseLispLink);
}
