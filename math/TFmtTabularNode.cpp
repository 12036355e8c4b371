/*
 * Reads \begin{tabular} and \shortstack into array nodes and sets their cells in text mode. The
 * shared array code does the parsing, layout and writing; the functions here put the right mode
 * around it. Layout and drawing go through helpers that take any TFmtArrayNode, and both enter the
 * same group and text mode, so that cells are drawn under the settings they were measured with.
 */
#include "math/TFmtTabularNode.h"

#include <algorithm>
#include <memory>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/LayoutMode.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "math/ArrayCommands.h"
#include "math/BoxRoutinesInternal.h"
#include "math/DisplayMathWrapper.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtTabularNode)

namespace {

TFmtNode* ParseBeginTabular(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtTabularNode(TFmtArrayNode::kFormTabular), source);
}

// \shortstack[pos]{a\\b\\c}: one column aligned by the position letter.
TFmtNode* ParseShortstack(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // Only the option's first letter counts: [l] gives 'l', while a missing or empty option keeps
  // 'c'.
  char position = 'c';
  if (TFmtNodePtr<> option{ReadOptionalArgument(source, TRUE)}) {
    CString text;
    option->GetText(text);
    if (!text.IsEmpty()) position = text[0];
  }
  auto* stack = new TFmtTabularNode(TFmtArrayNode::kFormShortstack);
  // Owns the node while the argument is read, so an exception does not leak it; release hands it
  // to the caller.
  TFmtNodePtr<> held(stack);
  BuildArrayFromList(stack, ReadArgument(source, TRUE), source);
  stack->FillColumnSpec(position);
  held.release();
  return stack;
}

}  // namespace

void TFmtTabularNode::RegisterType(XType& t) {
  t.Describe({"TFmtTabularNode", "table", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtArrayNode::classType,
              &XType::CreateObject<TFmtTabularNode>, &xdom::ToOwnInterface<TFmtTabularNode>,
              &xdom::FromOwnInterface});
}

void RegisterTabularCommands() {
  InternSymbol("endtabular");
  RegisterPrimitive("begintabular", &ParseBeginTabular);
  RegisterPrimitive("shortstack", &ParseShortstack);
}

XObject* TFmtTabularNode::Clone() const { return new TFmtTabularNode(*this); }

TFmtTabularNode* TFmtTabularNode::Duplicate() { return static_cast<TFmtTabularNode*>(Clone()); }

CString& TFmtTabularNode::GetDescription(CString& text) {
  text.Format("tabular expression: %d rows by %d columns", RowCount(), ColumnCount());
  return text;
}

TFmtNode* TFmtTabularNode::Parse(TTexTokenSource* source) {
  // The cells are read with the math flag off, also when the table stands inside a formula.
  TMathFlagScope math(source, FALSE);
  TArrayEndMarkerScope marker(InternSymbol("endtabular"));
  // The position option, as in \begin{tabular}[t]{lc}, is read and dropped. It has to be consumed
  // here, ahead of the column specification.
  TFmtNode::DeleteNode(ReadOptionalArgument(source, TRUE));
  ReadColumnSpecInto(this, source);
  ParseArrayBody(this, source);
  MarkDisplayMathInline(this);
  return this;
}

void TFmtTabularNode::WriteLaTeX(CString& text, int& column) { WriteArrayLaTeX("tabular", text, column, true); }

TFmtExtent* ComputeTextArrayExtent(TFmtArrayNode* array, TFmtContext* context) {
  TFmtGroupScope group(context);
  boxes::TextMode text(context);
  // The qualified call bypasses virtual dispatch. A plain call on a TFmtTabularNode would come
  // back here through its override and never end.
  return array->TFmtArrayNode::ComputeExtent(context);
}

void DrawTextArray(TFmtArrayNode* array, TFmtContext* context) {
  TFmtGroupScope group(context);
  boxes::TextMode text(context);
  array->TFmtArrayNode::Draw(context);
}

// Returns the width of the widest cell, or 0 for an empty list. The optional unit is taken inside
// the text mode scope, so it matches the measured cells.
int LayOutTextCells(const std::vector<TFmtNode*>& cells, TFmtContext* context, int* unit) {
  TFmtGroupScope group(context);
  boxes::TextMode text(context);
  int widest = 0;
  for (TFmtNode* cell : cells) widest = std::max(widest, cell->ComputeExtent(context)->width);
  if (unit) *unit = ArrayUnit(context);
  return widest;
}

TFmtExtent* TFmtTabularNode::ComputeExtent(TFmtContext* context) { return ComputeTextArrayExtent(this, context); }

void TFmtTabularNode::Draw(TFmtContext* context) { DrawTextArray(this, context); }
