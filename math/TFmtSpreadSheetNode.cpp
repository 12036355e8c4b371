/*
 * Reads, lays out, draws and writes back an array framed by generated grey header cells, with
 * column labels along the top and row labels down the left. Parse widens the user's column
 * template by a header column, puts the header row in before the body is read and adds the header
 * column once the number of rows is known. The header cells are ordinary array cells of a type of
 * their own, and that type is how the other methods tell them from data. Writing leaves them out,
 * so that reading the text again generates them afresh. Drawing first gives each header cell a box
 * fitted to its row and column, then lets the array draw everything.
 */
#include "math/TFmtSpreadSheetNode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FmtColors.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtSequenceNode.h"
#include "math/ArrayCommands.h"
#include "math/ArraySpec.h"
#include "math/BoxRoutinesInternal.h"
#include "math/DisplayMathWrapper.h"
#include "math/MathMetrics.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtTabularNode.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtSpreadSheetNode)
IMPLEMENT_XTYPE(TFmtButtonCellNode)

namespace {

// All three are greys with equal bytes, so the order of red and blue in a COLORREF makes no
// difference.
constexpr COLORREF kButtonFace = 0xC0C0C0;
constexpr COLORREF kButtonLight = 0xFFFFFF;
constexpr COLORREF kButtonShadow = 0x808080;

// The column grows by the length of the part and is not reset, so a part must hold no line end.
void AppendCounted(CString& text, int& column, const char* part) {
  text += part;
  column += int(std::strlen(part));
}

TFmtNode* ParseBeginSpreadSheet(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtSpreadSheetNode, source);
}

// The leading decimal number of a text, saturated at the int range.
int64_t LeadingNumber(const char* text) {
  int64_t value = 0;
  // Clamping at every digit keeps the product far inside 64 bits, however long the text is:
  // 9999999999 becomes 2147483647 at its tenth digit and stays there. A text without a leading
  // digit gives 0.
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), INT_MAX);
  return value;
}

}  // namespace

// Makes the header cell that lies index places after the first one. The first character of the
// label's text chooses between small letters, capitals and numbers. A null label counts from "A"
// or "1", and the label itself is read but not taken over. The index must not be negative.
TFmtNode* MakeHeaderLabel(TFmtNode* label, int index, bool letters) {
  CString text;
  if (label)
    label->GetText(text);
  else
    text = letters ? "A" : "1";
  // An empty text gives 0, which falls through to the question mark below.
  const char c = text.IsEmpty() ? 0 : text[0];
  TFmtNode* node;
  if (c >= 'a' && c <= 'z') {
    // Letters wrap round after z: a label "y" with index 3 gives 24 + 3 = 27, which is 1 modulo
    // 26, hence "b". Reducing the index first keeps the sum small for any column count.
    node = new TFmtCharacterNode(char('a' + (c - 'a' + index % 26) % 26));
  } else if (c >= 'A' && c <= 'Z') {
    node = new TFmtCharacterNode(char('A' + (c - 'A' + index % 26) % 26));
  } else if (c >= '0' && c <= '9') {
    CString number;
    // The sum is formed in 64 bits and then clamped, so a label of 2147483647 repeats instead of
    // turning negative. Text after the digits is dropped: "5x" with index 2 gives 7.
    number.Format("%lld", static_cast<long long>(std::min<int64_t>(LeadingNumber(text) + index, INT_MAX)));
    node = new TFmtSequenceNode(static_cast<const char*>(number));
  } else {
    node = new TFmtCharacterNode('?');
  }
  return MakeButtonCell(node);
}

// What a header cell shows: the node in sans-serif type.
TFmtGroupNode* ButtonContent(TFmtNode* node) {
  // The group holds the font switch and the node together. The node goes into the group, so
  // callers hand over a new node or a duplicate, not one that still has a parent.
  auto* group = new TFmtGroupNode;
  group->AppendItem(new TFmtControlSequenceNode(InternSymbol("sf")));
  group->AppendItem(node);
  return group;
}

TFmtButtonCellNode* MakeButtonCell(TFmtNode* node) { return new TFmtButtonCellNode(ButtonContent(node)); }

void RegisterSpreadSheetCommand() {
  // Parse looks up this same name for the marker that ends the body.
  InternSymbol("endspreadsheet");
  RegisterPrimitive("beginspreadsheet", &ParseBeginSpreadSheet);
}

// ----- The spreadsheet -----

void TFmtSpreadSheetNode::RegisterType(XType& t) {
  t.Describe({"TFmtSpreadSheetNode", "spreadsheet", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtArrayNode::classType,
              &XType::CreateObject<TFmtSpreadSheetNode>, &xdom::ToOwnInterface<TFmtSpreadSheetNode>,
              &xdom::FromOwnInterface});
}

// The corner exists from the start, as an empty list, and is duplicated without a null check
// later. The two labels may stay null, which stands for "A" and "1".
TFmtSpreadSheetNode::TFmtSpreadSheetNode() : m_corner(new TFmtCompoundNode) { AdoptChildNode(m_corner); }

TFmtSpreadSheetNode::TFmtSpreadSheetNode(const TFmtSpreadSheetNode& source)
    : TFmtArrayNode(source), m_name(source.m_name), m_environment(source.m_environment) {
  // A node has one parent, so the copy adopts duplicates of its own. A missing label stays missing
  // and keeps its default.
  auto copy = [this](TFmtNode* node) -> TFmtNode* {
    if (!node) return nullptr;
    TFmtNode* duplicate = node->Duplicate();
    AdoptChildNode(duplicate);
    return duplicate;
  };
  m_rowLabel = copy(source.m_rowLabel);
  m_columnLabel = copy(source.m_columnLabel);
  m_corner = copy(source.m_corner);
}

TFmtSpreadSheetNode::~TFmtSpreadSheetNode() {
  for (TFmtNode* node : {m_rowLabel, m_columnLabel, m_corner})
    if (node) DeleteChildNode(node);
}

XObject* TFmtSpreadSheetNode::Clone() const { return new TFmtSpreadSheetNode(*this); }

void TFmtSpreadSheetNode::SetCorner(TFmtNode* node) {
  // The old corner is deleted before the new one is stored, so the node passed in must not be the
  // present corner.
  DeleteChildNode(m_corner);
  m_corner = node ? node : new TFmtCompoundNode;
  AdoptChildNode(m_corner);
  // Before the header column is made there is no cell to refresh, and MakeHeaderColumn will pick
  // up the new corner. The check also keeps a data cell at the top left from being overwritten.
  if (!HasHeaderColumn()) return;
  if (auto* cell = CheckedCast<TFmtButtonCellNode>(CellAt(0, 0))) cell->SetContent(ButtonContent(m_corner->Duplicate()));
}

TFmtSpreadSheetNode* TFmtSpreadSheetNode::Duplicate() { return static_cast<TFmtSpreadSheetNode*>(Clone()); }

CString& TFmtSpreadSheetNode::GetDescription(CString& text) {
  text.Format("spreadsheet expression: %d rows by %d columns", RowCount(), ColumnCount());
  return text;
}

// The header column ruled on both sides, then each of the user's column
// letters followed by a bar; bars, p{} entries and @-expressions of the
// user's column template are dropped.
void TFmtSpreadSheetNode::BuildSpreadsheetSpec() {
  std::vector<TArraySpecItem> items;
  // The items are gathered from a copy that lives to the end of the method, so anything they still
  // refer to outlasts the clearing of the real template.
  TFmtNodePtr<> copy(GetColumnSpec()->Duplicate());
  CollectSpecItems(static_cast<TFmtElementNode*>(copy.get()), items);
  ClearColumnSpec();
  // A user template "l|cr" ends up as "|c|l|c|r|". MakeHeaderRow and WriteLaTeX both count on
  // exactly three items standing before the user's first letter.
  for (char c : {'|', 'c', '|'}) AppendColumnSpecChar(c);
  for (const TArraySpecItem& item : items) {
    if (item.kind != TArraySpecItem::kLetter) continue;
    AppendColumnSpecChar(item.letter);
    AppendColumnSpecChar('|');
  }
}

void TFmtSpreadSheetNode::MakeHeaderRow() {
  AppendHorizontalRule();
  TFmtElementNode* row = CreateArrayRow();
  // Each user column takes two items, its letter and a bar, after the three of the header column:
  // "|c|l|c|r|" has 9 items, and (9 - 3) / 2 = 3 labels. The corner is not among them; it comes
  // with the header column.
  const int letters = (GetColumnSpec()->GetItemCount() - 3) / 2;
  for (int k = 0; k < letters; ++k) row->AppendItem(MakeHeaderLabel(m_columnLabel, k, true));
  AppendRow(row);
  AppendHorizontalRule();
}

void TFmtSpreadSheetNode::MakeHeaderColumn() {
  // This runs after the body is read, since the labels follow the number of rows. With a header
  // row and three data rows the column holds the corner, 1, 2 and 3.
  TFmtElementNode* column = CreateArrayColumn();
  column->AppendItem(MakeButtonCell(m_corner->Duplicate()));
  for (int k = 0; k + 1 < RowCount(); ++k) column->AppendItem(MakeHeaderLabel(m_rowLabel, k, false));
  // Past the cell bound the header column is left out; the data stays.
  PrependColumn(column);
}

TFmtNode* TFmtSpreadSheetNode::Parse(TTexTokenSource* source) {
  // The cells are read as text, even when the spreadsheet stands in mathematics.
  TMathFlagScope math(source, FALSE);
  TArrayEndMarkerScope marker(InternSymbol("endspreadsheet"));
  if (TFmtNodePtr<> name{ReadOptionalArgument(source, TRUE)}) {
    CString text;
    name->GetText(text);
    m_name = text;
  }
  ReadColumnSpecInto(this, source);
  BuildSpreadsheetSpec();
  // A label that is not given leaves its slot as it was, so the default applies. The first bracket
  // is the column label, hence a single bracket can't set the row label alone.
  auto takeLabel = [this, source](TFmtNode*& slot) {
    TFmtNode* label = ReadOptionalArgument(source, TRUE);
    if (!label) return;
    if (slot) DeleteChildNode(slot);
    slot = label;
    AdoptChildNode(slot);
  };
  takeLabel(m_columnLabel);
  takeLabel(m_rowLabel);
  // The header row must go in before the body, so that it becomes row 0, and after the template is
  // rebuilt, because it counts its labels from there.
  MakeHeaderRow();
  ParseArrayBody(this, source);
  MakeHeaderColumn();
  MarkDisplayMathInline(this);
  return this;
}

// Empty cells are accepted among the buttons, so a first row whose cells are all empty passes as
// well.
bool TFmtSpreadSheetNode::HasHeaderRow() {
  TFmtElementNode* row = RowAt(0);
  if (!row) return false;
  for (TFmtNode* cell = row->FirstItem(); cell; cell = row->NextItem())
    if (!CheckedCast<TFmtButtonCellNode>(cell) && !cell->IsEmpty()) return false;
  return true;
}

// Every row must start with a button cell. WriteLaTeX drops the whole first column on this answer,
// so a single data cell there makes the column count as data.
bool TFmtSpreadSheetNode::HasHeaderColumn() {
  if (RowCount() == 0) return false;
  for (int i = 0; i < RowCount(); ++i)
    if (!CheckedCast<TFmtButtonCellNode>(CellAt(i, 0))) return false;
  return true;
}

// The source form: name, the user's column letters and both labels, then
// the data without the generated header row and column. As an array in
// text, it hides the line ends written beside it, which would read as
// blanks.
void TFmtSpreadSheetNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStartUnread(text, column);
  AppendCounted(text, column, "\\begin{");
  AppendCounted(text, column, m_environment);
  AppendCounted(text, column, "}");
  if (!m_name.IsEmpty()) {
    AppendCounted(text, column, "[");
    AppendCounted(text, column, m_name);
    AppendCounted(text, column, "]");
  }
  AppendCounted(text, column, "{");
  std::vector<TArraySpecItem> items;
  CollectSpecItems(GetColumnSpec(), items);
  // The first three items are the generated header column. From "|c|l|c|r|" this writes "lcr".
  for (size_t k = 3; k < items.size(); ++k) {
    if (items[k].kind != TArraySpecItem::kLetter) continue;
    const char letter[2] = {items[k].letter, 0};
    AppendCounted(text, column, letter);
  }
  AppendCounted(text, column, "}");
  // Both labels are written even when they are defaults: a row label on its own would be read back
  // as the column label.
  auto writeLabel = [&text, &column](TFmtNode* label, const char* missing) {
    AppendCounted(text, column, "[");
    if (label)
      label->WriteLaTeX(text, column);
    else
      AppendCounted(text, column, missing);
    AppendCounted(text, column, "]");
  };
  writeLabel(m_columnLabel, "A");
  writeLabel(m_rowLabel, "1");
  text += '\n';
  column = 0;
  // A header row or column changed so that it fails these tests is written out as data.
  const bool headerRow = HasHeaderRow();
  // The header row's own rule below it is generated too.
  WriteRows(m_environment, text, column, headerRow ? 1 : 0, HasHeaderColumn() ? 1 : 0, headerRow ? 1 : 0);
  EnsureLineStart(text, column);
  AppendCounted(text, column, "\\end{");
  AppendCounted(text, column, m_environment);
  AppendCounted(text, column, "}");
  EnsureLineStartUnread(text, column);
}

void TFmtSpreadSheetNode::LayoutHeaderCells(TFmtContext* context) {
  const int g = ArrayUnit(context) / 2;
  const int t = GetMathMetrics().t;
  const int columns = ColumnCount();
  // Gives one header cell the box that fills its place in the grid, padding included; other cells
  // are left alone. With a column 30 wide and g = 5, e is 40, so content 10 wide gets a box
  // starting 15 to its left. In the last column the box is narrower by t.
  auto size = [&](int i, int j) {
    auto* cell = CheckedCast<TFmtButtonCellNode>(CellAt(i, j));
    if (!cell) return;
    const int e = ColumnWidth(j) + 2 * g;
    const int width = j == columns - 1 ? e - t : e;
    cell->SetHeaderOffset((e - cell->GetExtent().width) / 2, 0);
    TFmtExtent box;
    box.height = RowHeight(i) + g;
    box.depth = RowDepth(i) + g;
    box.width = width;
    cell->SetBox(box);
  };
  for (int j = 0; j < columns; ++j) size(0, j);
  // Starts at row 1 because the corner was sized with the top row.
  for (int i = 1; i < RowCount(); ++i) size(i, 0);
}

TFmtExtent* TFmtSpreadSheetNode::ComputeExtent(TFmtContext* context) { return ComputeTextArrayExtent(this, context); }

void TFmtSpreadSheetNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  TFmtGroupScope group(context);
  if (GetColorSwitch()) {
    // Spreadsheets are black on their grey and white, whatever colour
    // the text around them has.
    context->SetTextColor(0);
    context->SetColorLocked(1);
  }
  boxes::TextMode text(context);
  // The header boxes are computed from column widths and row heights, so a layout must exist
  // first. The boxes in turn must be set before the array draws its cells.
  if (!HasSeparations()) TFmtArrayNode::ComputeExtent(context);
  LayoutHeaderCells(context);
  TFmtArrayNode::Draw(context);
}

// ----- The button cell -----

void TFmtButtonCellNode::RegisterType(XType& t) {
  t.Describe({"TFmtButtonCellNode", "button-cell", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtButtonCellNode>, &xdom::ToOwnInterface<TFmtButtonCellNode>,
              &xdom::FromOwnInterface});
}

TFmtButtonCellNode::TFmtButtonCellNode() : TFmtButtonCellNode(nullptr) {}

TFmtButtonCellNode::TFmtButtonCellNode(TFmtNode* content) { SetContent(content ? content : new TFmtCompoundNode); }

TFmtButtonCellNode::TFmtButtonCellNode(const TFmtButtonCellNode& source)
    : TFmtEltNode(source), m_xOffset(source.m_xOffset), m_yOffset(source.m_yOffset), m_box(source.m_box) {
  SetContent(source.m_content->Duplicate());
}

TFmtButtonCellNode::~TFmtButtonCellNode() {
  if (m_content) DeleteChildNode(m_content);
}

// Takes over the content and deletes the old one, so the cell holds exactly one child; null
// becomes an empty list.
void TFmtButtonCellNode::SetContent(TFmtNode* content) {
  if (m_content) DeleteChildNode(m_content);
  m_content = content ? content : new TFmtCompoundNode;
  AdoptChildNode(m_content);
}

XObject* TFmtButtonCellNode::Clone() const { return new TFmtButtonCellNode(*this); }

TFmtButtonCellNode* TFmtButtonCellNode::Duplicate() { return static_cast<TFmtButtonCellNode*>(Clone()); }

CString& TFmtButtonCellNode::GetDescription(CString& text) {
  text.Empty();
  text += "Spreadsheet button cell";
  return text;
}

// With a single child the first is also the last, so the same walk serves both directions.
TFmtNode* TFmtButtonCellNode::NextChild(TFmtNode* child) { return !child ? m_content : nullptr; }

TFmtNode* TFmtButtonCellNode::PreviousChild(TFmtNode* child) { return NextChild(child); }

XDomNode* TFmtButtonCellNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  TFmtNode* old = oldChild ? ToFmtNode(GetOuterOf(oldChild)) : nullptr;
  if (!old || old != m_content) ThrowDOMException(DOM_NOT_FOUND_ERR);
  TFmtNode* replacement = newChild ? ToFmtNode(GetOuterOf(newChild)) : nullptr;
  if (newChild && !replacement) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // Everything that can refuse the change comes before the detaching, so a failed replacement
  // leaves the cell as it was.
  CheckRoomFor(replacement);
  DetachChildNode(m_content);
  // The old content goes back to the caller. Without this reset SetContent would delete it.
  m_content = nullptr;
  SetContent(replacement ? replacement : new TFmtCompoundNode);
  return oldChild;
}

XDomNode* TFmtButtonCellNode::RemoveChildImpl(XDomNode* oldChild) { return ReplaceChildImpl(nullptr, oldChild); }

// Inserting and appending are refused because the cell has room for one child, which can be
// replaced but not joined by another.
XDomNode* TFmtButtonCellNode::InsertBeforeImpl(XDomNode*, XDomNode*) { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }

XDomNode* TFmtButtonCellNode::AppendChildImpl(XDomNode*) { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }

const char* TFmtButtonCellNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

TFmtNode* TFmtButtonCellNode::Parse(TTexTokenSource* source) {
  SetContent(ReadArgument(source, TRUE));
  return this;
}

void TFmtButtonCellNode::WriteLaTeX(CString& text, int& column) {
  AppendCounted(text, column, "\\buttoncell{");
  m_content->WriteLaTeX(text, column);
  AppendCounted(text, column, "}");
}

void TFmtButtonCellNode::GetText(CString& text) { m_content->GetText(text); }

// Reports the size of the content alone. The box is derived from the column widths and row
// heights, so counting it here would feed the padding back into them.
TFmtExtent* TFmtButtonCellNode::ComputeExtent(TFmtContext* context) {
  m_content->SetPosition(GetX(), GetY());
  GetExtent() = *m_content->ComputeExtent(context);
  return &GetExtent();
}

void TFmtButtonCellNode::Draw(TFmtContext* context) {
  TFmtGroupScope group(context);
  context->SetBackgroundSet(1);
  const int t = GetMathMetrics().t;
  // The offset is widened before it is negated, as the smallest int has no positive counterpart.
  const int left = SaturatedAdd(GetX(), -int64_t(m_xOffset));
  const int right = SaturatedAdd(left, m_box.width);
  const int baseline = SaturatedAdd(GetY(), m_yOffset);
  // Here y grows upward: a baseline of 100 with height 12 and depth 4 gives a top of 112 and a
  // bottom of 96.
  const int top = SaturatedAdd(baseline, m_box.height);
  const int bottom = SaturatedAdd(baseline, -int64_t(m_box.depth));
  // The bevelled face is painted first, so that the content lies on top of it.
  boxes::DrawBevelledRect(context, RECT{left, top, right, bottom}, kButtonFace, kButtonLight, kButtonShadow, t);
  m_content->SetPosition(GetX(), GetY());
  m_content->Draw(context);
}
