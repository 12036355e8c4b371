#include "format/TFmtGenericArgumentedNode.h"

#include <cstring>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TSizedFont.h"

IMPLEMENT_XTYPE(TFmtGenericArgumentedNode)

namespace {

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

bool HasFlag(const char* name, const char* key) {
  auto* flag = name && key ? dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, key)) : nullptr;
  return flag && flag->m_flag;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

const char* NoBlankKey() { return InternSymbol("_NOBLANKAFTER"); }

XObject* CreateGeneric(const void* name) {
  return new TFmtGenericArgumentedNode(name ? InternSymbol(static_cast<const char*>(name)) : nullptr);
}

}  // namespace

void TFmtGenericArgumentedNode::RegisterType(XType& t) {
  t.Describe({"TFmtGenericArgumentedNode", "argumented", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtElementNode::classType, &CreateGeneric, &xdom::ToOwnInterface<TFmtGenericArgumentedNode>,
              &xdom::FromOwnInterface});
}

TFmtGenericArgumentedNode::TFmtGenericArgumentedNode(const char* name) {
  if (!name) return;
  SetNodeName(name);
  if (HasFlag(name, g_symALWAYSDRAW)) SetFlag(kFlagAlwaysDraw, TRUE);
}

TFmtGenericArgumentedNode::TFmtGenericArgumentedNode(const TFmtGenericArgumentedNode& source)
    : TFmtElementNode(source), m_writeLimit(source.m_writeLimit) {}

XObject* TFmtGenericArgumentedNode::Clone() const { return new TFmtGenericArgumentedNode(*this); }

TFmtGenericArgumentedNode* TFmtGenericArgumentedNode::Duplicate() {
  return static_cast<TFmtGenericArgumentedNode*>(Clone());
}

TFmtNode* TFmtGenericArgumentedNode::AddArgument(TFmtNode* argument) {
  return AppendItem(argument ? argument : new TFmtCompoundNode);
}

CString& TFmtGenericArgumentedNode::GetDescription(CString& text) {
  text.Empty();
  text += "\\";
  text += NodeNameImpl();
  text += " expression";
  return text;
}

BOOL TFmtGenericArgumentedNode::GoesAnywhere() { return HasFlag(NodeNameImpl(), g_symGOESANYWHERE); }

BOOL TFmtGenericArgumentedNode::IsBlockLevel() { return HasFlag(NodeNameImpl(), g_symVERTICALLIST); }

// The command and its arguments, each in braces; an argument that was
// optional in the source (and every argument of \item) in brackets; a
// picture point as «(x,y)», the form it is read in. \verb
// writes its text between a delimiter the text does not contain.
void TFmtGenericArgumentedNode::WriteLaTeX(CString& text, int& column) {
  const char* name = NodeNameImpl();
  if (Is(name, "verb")) {
    CString inner;
    int innerColumn = 0;
    if (TFmtNode* argument = ItemAt(0)) argument->WriteLaTeX(inner, innerColumn);
    if (const char delimiter = PickVerbDelimiter(inner)) {
      Append(text, column, "\\verb");
      text += delimiter;
      text += inner;
      text += delimiter;
      column += innerColumn + 2;
    } else {
      // Every delimiter occurs in the text: it is written in pieces.
      WriteVerbatim(inner, text, column, FALSE);
    }
    return;
  }
  Append(text, column, "\\");
  if (name == g_symACUTE)
    Append(text, column, "'");
  else if (name == g_symGRAVE)
    Append(text, column, "`");
  else
    Append(text, column, name ? name : "");
  const bool item = Is(name, "item");
  int written = 0;
  for (int i = 0; i < GetItemCount() && written != m_writeLimit; ++i, ++written) {
    TFmtNode* argument = ItemAt(i);
    if (IsFmtNodeOfClass(argument, "TFmtPointNode")) {
      argument->WriteLaTeX(text, column);
      continue;
    }
    const bool bracket = item || (argument->GetFlags() & kFlagOptionalArgument);
    Append(text, column, bracket ? "[" : "{");
    argument->WriteLaTeX(text, column);
    Append(text, column, bracket ? "]" : "}");
  }
  if (GetItemCount() > 0 && !HasFlag(name, NoBlankKey())) Append(text, column, " ");
}

void TFmtGenericArgumentedNode::GetText(CString& text) {
  const char* name = NodeNameImpl();
  if (Is(name, "color") || Is(name, "hphantom") || Is(name, "phantom") || Is(name, "vphantom")) return;
  CString collected;
  for (int i = 0; i < GetItemCount(); ++i) ItemAt(i)->GetText(collected);
  if (Is(name, "lowercase")) collected.MakeLower();
  if (Is(name, "uppercase")) collected.MakeUpper();
  text += collected;
}

TFmtExtent* TFmtGenericArgumentedNode::ComputeExtent(TFmtContext* context) {
  GetExtent().Set(0, 0, 0);
  const char* name = NodeNameImpl();
  if (TExtentDrawRoutine routine = FindExtentRoutine(name)) {
    routine(this, GetItemCount(), context);
    return &GetExtent();
  }
  TSizedFont* font = GetCurrentSizedFont();
  if (font && name)
    GetExtent().Set(font->GetAscent(), font->GetDescent(), context->GetTextExtent(name, int(std::strlen(name))).cx);
  return &GetExtent();
}

void TFmtGenericArgumentedNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  const char* name = NodeNameImpl();
  if (TExtentDrawRoutine routine = FindDrawRoutine(name)) {
    routine(this, GetItemCount(), context);
    return;
  }
  if (!name) return;
  const COLORREF saved = context->GetTextColor();
  context->SetTextColor(IsAutoColoring(context) ? RGB(255, 0, 0) : RGB(0, 0, 0));
  context->TextOut(GetX(), GetY(), name, int(std::strlen(name)));
  context->SetTextColor(saved);
}

void TFmtGenericArgumentedNode::ResetLayout() {
  GetExtent().Set(0, 0, 0);
  for (int i = 0; i < GetItemCount(); ++i) ItemAt(i)->ResetLayout();
}

void SetWrittenWithoutBlank(const char* name) {
  if (name) ::SetSymbolProperty(name, NoBlankKey(), new TBooleanProperty(TRUE));
}
