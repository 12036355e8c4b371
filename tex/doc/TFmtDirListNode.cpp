#include "tex/doc/TFmtDirListNode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtElementNode.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtDirListNode)

namespace {

TFmtNode* ParseBeginDirList(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtDirListNode, source);
}

void AppendCounted(CString& text, int& column, const char* part) {
  text += part;
  column += int(std::strlen(part));
}

}  // namespace

void TFmtDirListNode::RegisterType(XType& t) {
  t.Describe({"TFmtDirListNode", "directory-list", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtTabularNode::classType,
              &XType::CreateObject<TFmtDirListNode>, &xdom::ToOwnInterface<TFmtDirListNode>,
              &xdom::FromOwnInterface});
}

void RegisterDirListPrimitive() {
  InternSymbol("enddirlist");
  RegisterPrimitive("begindirlist", &ParseBeginDirList);
}

// ----- Construction -----

TFmtDirListNode::TFmtDirListNode() { SetRowsOwnCells(false); }

// The array's copy duplicates the table as it stands, fillers included;
// the copy drops it and lays its own copies of the items out as one line.
TFmtDirListNode::TFmtDirListNode(const TFmtDirListNode& source)
    : TFmtTabularNode(source), m_alignment(source.m_alignment), m_direction(source.m_direction) {
  ClearLines();
  SetRowsOwnCells(false);
  for (TFmtNode* item : source.m_items) {
    TFmtNode* copy = item->Duplicate();
    AdoptChildNode(copy);
    m_items.push_back(copy);
  }
  Distribute(GetDirItemCount());
}

TFmtDirListNode::~TFmtDirListNode() {
  ClearLines();
  DropFillers();
  for (TFmtNode* item : m_items) DeleteChildNode(item);
}

XObject* TFmtDirListNode::Clone() const { return new TFmtDirListNode(*this); }

TFmtDirListNode* TFmtDirListNode::Duplicate() { return static_cast<TFmtDirListNode*>(Clone()); }

TFmtNode* TFmtDirListNode::GetDirItem(int index) const {
  return index >= 0 && index < GetDirItemCount() ? m_items[size_t(index)] : nullptr;
}

bool TFmtDirListNode::IsFiller(TFmtNode* cell) const {
  return std::find(m_fillers.begin(), m_fillers.end(), cell) != m_fillers.end();
}

int TFmtDirListNode::IndexOf(TFmtNode* item) const {
  if (m_walkIndex < m_items.size() && m_items[m_walkIndex] == item) return int(m_walkIndex);
  auto found = std::find(m_items.begin(), m_items.end(), item);
  return found == m_items.end() ? -1 : int(found - m_items.begin());
}

void TFmtDirListNode::InsertItemAt(size_t index, TFmtNode* item) {
  m_items.insert(m_items.begin() + ptrdiff_t(std::min(index, m_items.size())), item);
  AdoptChildNode(item);
}

TFmtNode* TFmtDirListNode::TakeItemAt(size_t index) {
  TFmtNode* item = m_items[index];
  m_items.erase(m_items.begin() + ptrdiff_t(index));
  DetachChildNode(item);
  return item;
}

void TFmtDirListNode::DropFillers() {
  for (TFmtNode* filler : m_fillers) DeleteChildNode(filler);
  m_fillers.clear();
}

// ----- Distribution -----

int TFmtDirListNode::ColumnCountFor(int lineWidth, int widest, int unit, int items) {
  const int64_t step = std::max<int64_t>(int64_t(widest) + unit, 1);
  const int64_t fit = int64_t(lineWidth) / step;
  const int64_t most = std::max(1, std::min(items, kMaxColumnSpecItems));
  return int(std::clamp<int64_t>(fit, 1, most));
}

// The cells in walk order are the items, then the fillers: with 'h' the
// rows take them d at a time, with 'v' the columns take them `lines` at a
// time, so both directions read the items in their order.
void TFmtDirListNode::Distribute(int columns) {
  ClearLines();
  DropFillers();
  ClearColumnSpec();
  const int count = GetDirItemCount();
  if (count == 0) return;
  const int d = std::clamp(columns, 1, std::min(count, kMaxColumnSpecItems));
  const int lines = count / d + (count % d ? 1 : 0);
  for (int k = count; k < lines * d; ++k) {
    auto* filler = new TFmtCompoundNode;
    AdoptChildNode(filler);
    m_fillers.push_back(filler);
  }
  auto cell = [this, count](int k) { return k < count ? m_items[size_t(k)] : m_fillers[size_t(k - count)]; };
  const bool across = m_direction != 'v';
  const int lineCount = across ? lines : d;
  const int lineLength = across ? d : lines;
  for (int line = 0; line < lineCount; ++line) {
    TFmtElementNode* element = across ? CreateArrayRow() : CreateArrayColumn();
    element->SetContainerFlag(TFmtElementNode::kKeepsChildren, FALSE);
    for (int k = 0; k < lineLength; ++k) element->AppendItem(cell(line * lineLength + k));
    if (across)
      LinkRow(element);
    else
      LinkColumn(element);
  }
  FillColumnSpec(m_alignment);
}

TFmtExtent* TFmtDirListNode::ComputeExtent(TFmtContext* context) {
  GetExtent() = TFmtExtent();
  // The items are measured as the table sets its cells.
  int unit = 0;
  const int widest = LayOutTextCells(m_items, context, &unit);
  if (widest > 0) {
    const int width = context->GetRightMargin() - context->GetLeftMargin();
    Distribute(ColumnCountFor(width, widest, unit, GetDirItemCount()));
  }
  // The table takes the extents just measured: a list nested in an item is
  // laid out once per layout of this one, not twice.
  SetCellsLaidOut(true);
  struct Reset {
    TFmtDirListNode* list;
    ~Reset() { list->SetCellsLaidOut(false); }
  } reset{this};
  return TFmtTabularNode::ComputeExtent(context);
}

// ----- Reading -----

// [alignment direction]: c, l or r, then h or v.
void TFmtDirListNode::ReadOptions(TTexTokenSource* source) {
  TFmtNodePtr<> option(ReadOptionalArgument(source, TRUE));
  if (!option) return;
  CString text;
  option->GetText(text);
  if (text.IsEmpty()) {
    source->ReportErrorId(kMsgDirListAlignment);
    return;
  }
  const char first = text[0];
  if (first == 'c' || first == 'l' || first == 'r') {
    m_alignment = first;
  } else {
    m_alignment = 'l';
    source->ReportErrorId(kMsgDirListAlignment);
  }
  if (text.GetLength() < 2) return;
  const char second = text[1];
  if (second == 'h' || second == 'v') {
    m_direction = second;
  } else {
    m_direction = 'h';
    source->ReportErrorId(kMsgDirListDirection);
  }
}

// Past the bound the text of further items joins the last one, behind the
// "&" that stood before it.
void TFmtDirListNode::AppendCell(TFmtNodePtr<> cell, TTexTokenSource* source, bool& overBound) {
  if (GetDirItemCount() < kMaxDirListItems) {
    InsertItemAt(m_items.size(), cell.release());
    return;
  }
  if (!overBound) source->ReportErrorId(kMsgArrayTooLarge);
  overBound = true;
  auto* last = static_cast<TFmtCompoundNode*>(m_items.back());
  last->AppendItem(new TFmtCharacterNode('&'));
  auto* items = static_cast<TFmtCompoundNode*>(cell.get());
  while (TFmtNode* item = items->DetachFirstItem()) last->AppendItem(item);
}

TFmtNode* TFmtDirListNode::Parse(TTexTokenSource* source) {
  ReadOptions(source);
  const char* end = InternSymbol("enddirlist");
  bool atEnd = false;
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource*) { return token->IsCharacter('&') ? 0 : 2; };
  handlers.controlSequence = [end, &atEnd](TTexToken* token, TTexTokenSource*) {
    atEnd = token->IsControlSequence(end);
    return atEnd ? 0 : 2;
  };
  bool overBound = false;
  for (;;) {
    TFmtNodePtr<> held(new TFmtGroupNode);
    auto* cell = static_cast<TFmtGroupNode*>(held.get());
    int stop = kListEndedWithInput;
    cell->ParseTokens(source, &stop, &handlers);
    const bool ended = stop != kListEndedByHandler;
    // The end of the input is reported; an \input that has not arrived
    // ends the reading without a message.
    if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndInDirList);
    cell->TrimLeadingSpace();
    cell->TrimTrailingSpace();
    // The cell the input ended in is the last item: it holds the rest of
    // the document, which is kept.
    if ((atEnd || ended) && cell->IsEmpty()) break;
    AppendCell(std::move(held), source, overBound);
    if (atEnd || ended) break;
  }
  Distribute(GetDirItemCount());
  return this;
}

// ----- Output -----

CString& TFmtDirListNode::GetDescription(CString& text) {
  text = "directory list";
  return text;
}

void TFmtDirListNode::GetText(CString& text) {
  text += '[';
  for (size_t k = 0; k < m_items.size(); ++k) {
    if (k > 0) text += ", ";
    m_items[k]->GetText(text);
  }
  text += ']';
}

// The items in reading order; a cell of the reader's class writes its
// items only, as it is made again when the text is read back.
// The list is a box in its line: the line ends around it are hidden.
void TFmtDirListNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStartUnread(text, column);
  const char options[] = {'[', m_alignment, m_direction, ']', 0};
  AppendCounted(text, column, "\\begin{dirlist}");
  AppendCounted(text, column, options);
  text += '\n';
  column = 0;
  for (size_t k = 0; k < m_items.size(); ++k) {
    if (k > 0) {
      AppendCounted(text, column, " & ");
      if (column > 66) {
        text += '\n';
        column = 0;
      }
    }
    TFmtNode* item = m_items[k];
    if (item->GetType() == &TFmtGroupNode::classType)
      static_cast<TFmtCompoundNode*>(item)->TFmtCompoundNode::WriteLaTeX(text, column);
    else
      item->WriteLaTeX(text, column);
  }
  // The reader drops an empty cell before the end: an empty last item is
  // written with one more "&" after it.
  if (!m_items.empty() && m_items.back()->IsEmpty()) AppendCounted(text, column, " & ");
  EnsureLineStart(text, column);
  AppendCounted(text, column, "\\end{dirlist}");
  EnsureLineStartUnread(text, column);
}

// ----- DOM: the items are the children -----

TFmtNode* TFmtDirListNode::NextChild(TFmtNode* child) {
  if (!child) {
    m_walkIndex = 0;
    return m_items.empty() ? nullptr : m_items.front();
  }
  const int index = IndexOf(child);
  if (index < 0 || size_t(index) + 1 >= m_items.size()) return nullptr;
  m_walkIndex = size_t(index) + 1;
  return m_items[m_walkIndex];
}

TFmtNode* TFmtDirListNode::PreviousChild(TFmtNode* child) {
  if (!child) {
    if (m_items.empty()) return nullptr;
    m_walkIndex = m_items.size() - 1;
    return m_items.back();
  }
  const int index = IndexOf(child);
  if (index <= 0) return nullptr;
  m_walkIndex = size_t(index) - 1;
  return m_items[m_walkIndex];
}

void TFmtDirListNode::CheckNewChildNode(XDomNode* child) {
  TFmtNode* node = child ? ToFmtNode(GetOuterOf(child)) : nullptr;
  if (!node) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  CheckRoomFor(node);
  if (IndexOf(node) < 0 && GetDirItemCount() >= kMaxDirListItems) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

XDomNode* TFmtDirListNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  CheckNewChildNode(newChild);
  TFmtNode* node = ToFmtNode(GetOuterOf(newChild));
  size_t at = m_items.size();
  if (refChild) {
    const int index = IndexOf(ToFmtNode(GetOuterOf(refChild)));
    if (index < 0) ThrowDOMException(DOM_NOT_FOUND_ERR);
    at = size_t(index);
  }
  InsertItemAt(at, node);
  Distribute(ColumnCount());
  return newChild;
}

XDomNode* TFmtDirListNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  InsertBeforeImpl(newChild, oldChild);
  return RemoveChildImpl(oldChild);
}

XDomNode* TFmtDirListNode::RemoveChildImpl(XDomNode* oldChild) {
  const int index = oldChild ? IndexOf(ToFmtNode(GetOuterOf(oldChild))) : -1;
  if (index < 0) ThrowDOMException(DOM_NOT_FOUND_ERR);
  TakeItemAt(size_t(index));
  Distribute(ColumnCount());
  return oldChild;
}

XDomNode* TFmtDirListNode::AppendChildImpl(XDomNode* newChild) { return InsertBeforeImpl(newChild, nullptr); }
