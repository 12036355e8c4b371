#include "interactive/CodeBoxes.h"

#include <cstring>
#include <vector>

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

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// The lines of the grey box, while it is the box the command builds: a
// "colorbox" of "lightgray" and a verbatim list of verbatim lines.
bool BoxLines(TFmtNode* node, std::vector<CString>& lines) {
  auto* box = CheckedCast<TFmtGenericArgumentedNode>(node);
  if (!box || box->GetCommandName() != InternSymbol("colorbox") || box->GetItemCount() != 2) return false;
  CString colour;
  box->ItemAt(0)->GetText(colour);
  auto* list = CheckedCast<TFmtVerticalListNode>(box->ItemAt(1));
  if (colour != "lightgray" || !list || !(list->GetListFlags() & TFmtVerticalListNode::kVerbatim)) return false;
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) {
    auto* line = CheckedCast<TFmtLineNode>(item);
    if (!line || line->GetKind() != TFmtLineNode::kVerbatim) return false;
    lines.emplace_back();
    line->TFmtCompoundNode::GetText(lines.back());
  }
  return true;
}

// The type of the "Type: " line, while it is the line the command builds.
TFmtNode* TypeOfLine(TFmtNode* node) {
  auto* line = CheckedCast<TFmtLineNode>(node);
  if (!line || line->GetKind() != TFmtLineNode::kRight || line->GetItemCount() != 1) return nullptr;
  auto* group = CheckedCast<TFmtGroupNode>(line->ItemAt(0));
  if (!group || group->GetItemCount() != 3) return nullptr;
  CString label;
  group->ItemAt(0)->GetText(label);
  if (label != "Type: " || !group->ItemAt(1)->IsControlSequence(InternSymbol("sf"))) return nullptr;
  TFmtNode* type = group->ItemAt(2);
  return type->IsEmpty() ? nullptr : type;
}

// A code box is written back as the command that built it, the lines as
// \verb pieces between \\, which no line can end, so that it reads back as
// the same box. Lines the command cannot give (an empty last one of
// several, one holding a line end) leave it to the list's own writing.
bool WriteCodeBox(TFmtVerticalListNode* list, CString& text, int& column) {
  const int count = list->GetItemCount();
  if (count != 4 && count != 5) return false;
  const char* smallskip = InternSymbol("smallskip");
  if (!list->ItemAt(0)->IsControlSequence(smallskip) || !list->ItemAt(2)->IsControlSequence(smallskip)) return false;
  std::vector<CString> lines;
  if (!BoxLines(list->ItemAt(1), lines)) return false;
  TFmtNode* type = count == 5 ? TypeOfLine(list->ItemAt(4)) : nullptr;
  if (count == 5 && !type) return false;
  if (lines.size() > 1 && lines.back().IsEmpty()) return false;
  for (const CString& line : lines)
    if (std::strpbrk(line, "\n")) return false;
  Append(text, column, "\\algemorLink{");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) Append(text, column, "\\\\");
    // One line alone is written even when empty: it is then the code.
    if (!lines[i].IsEmpty() || lines.size() == 1) WriteVerbatim(lines[i], text, column, FALSE);
  }
  Append(text, column, "}");
  list->ItemAt(3)->WriteLaTeXGroup(text, column);
  if (type)
    type->WriteLaTeXGroup(text, column);
  else
    Append(text, column, "{}");
  return true;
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
    lines.reset(VerbatimLinesOf(code.get(), false));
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
  result->SetWriter(&WriteCodeBox);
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
