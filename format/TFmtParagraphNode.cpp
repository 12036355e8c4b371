#include "format/TFmtParagraphNode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/FormatMessages.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtParagraphNode)

namespace {

TFmtNode* At(XObList& list, POSITION pos) { return static_cast<TFmtNode*>(static_cast<CObList&>(list).GetAt(pos)); }

// Every walk of a paragraph asks each item whether it is a line break or
// glue. Those classes have no subclasses, so the item's own class record
// answers without a walk up its class records.
template <class T>
T* OfFinalClass(TFmtNode* node) {
  static_assert(std::is_final_v<T>, "only a class without subclasses is known by its own record");
  return node && node->GetType() == &T::classType ? static_cast<T*>(node) : nullptr;
}

TFmtLineBreakNode* AsLineBreak(TFmtNode* node) { return OfFinalClass<TFmtLineBreakNode>(node); }

TFmtGlueNode* AsGlue(TFmtNode* node) { return OfFinalClass<TFmtGlueNode>(node); }

bool IsSoftBreak(TFmtNode* node) {
  TFmtLineBreakNode* lineBreak = AsLineBreak(node);
  return lineBreak && !lineBreak->IsForced();
}

// Horizontal glue that stretches by fil, fill or filll.
bool IsFillGlue(TFmtNode* node) {
  auto* glue = AsGlue(node);
  return glue && glue->IsHorizontal() && glue->GetStretchOrder() != 0;
}

bool IsProgramFillGlue(TFmtNode* node) {
  auto* glue = AsGlue(node);
  return glue && !glue->IsUserSupplied() && IsFillGlue(glue);
}

bool IsUserFillGlue(TFmtNode* node) {
  auto* glue = AsGlue(node);
  return glue && glue->IsUserSupplied() && IsFillGlue(glue);
}

// Words, glue and characters, most of a paragraph's items, known by their
// own class records: none of them is a link, a page break or a line break.
bool IsPlainTextItem(TFmtNode* item) {
  const XType* type = item->GetType();
  return type == &TFmtSequenceNode::classType || type == &TFmtGlueNode::classType ||
         type == &TFmtCharacterNode::classType;
}

// What tree walks and the DOM see of a paragraph's items.
bool CountsAsChild(TFmtNode* item) {
  if (TFmtLineBreakNode* lineBreak = AsLineBreak(item)) return lineBreak->IsForced();
  if (auto* glue = AsGlue(item)) return glue->IsUserSupplied();
  return true;
}

// The items a line fills with its own height, so that highlighting and
// hit tests cover the whole line.
bool GrowsToLine(TFmtNode* item) {
  if (IsPlainTextItem(item)) return true;
  return item->IsGroup() || CheckedCast<TFmtControlCharacterNode>(item) ||
         CheckedCast<TFmtControlSequenceNode>(item) || CheckedCast<TFmtCharacterNode>(item) ||
         CheckedCast<TFmtSequenceNode>(item);
}

int LineGap() {
  TSizedFont* font = GetCurrentSizedFont();
  return font ? font->GetLineGap() : 0;
}

int ParagraphIndent() {
  TFontPreferences* prefs = GetFontPreferences();
  return prefs ? prefs->GetParagraphIndent() : 0;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// The recompose mode "skip recomposition" (2) would keep the extents of the
// last layout; lines are broken afresh, so everything is measured (3).
class TRecomposeAll {
 public:
  explicit TRecomposeAll(IFmtDocument* document) : m_document(document) {
    m_saved = document ? document->GetRecomposeMode() : 0;
    if (m_saved == 2) document->SetRecomposeMode(3);
  }
  ~TRecomposeAll() {
    if (m_saved == 2 && m_document->GetRecomposeMode() != 2) m_document->SetRecomposeMode(2);
  }
  TRecomposeAll(const TRecomposeAll&) = delete;
  TRecomposeAll& operator=(const TRecomposeAll&) = delete;

 private:
  IFmtDocument* m_document;
  int m_saved = 0;
};

}  // namespace

void TFmtParagraphNode::RegisterType(XType& t) {
  t.Describe({"TFmtParagraphNode", "paragraph", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCompoundNode::classType,
              [](const void*) -> XObject* { return new TFmtParagraphNode; },
              &xdom::ToOwnInterface<TFmtParagraphNode>, &xdom::FromOwnInterface});
}

TFmtParagraphNode::TFmtParagraphNode() = default;

TFmtParagraphNode::TFmtParagraphNode(int position, TFmtUnitNode* width) : m_position(position), m_width(width) {
  if (m_width) AdoptChildNode(m_width);
}

// The items are copied by the base, which leaves the layout's own items
// in: a copy made between layouts drops them at its first layout.
TFmtParagraphNode::TFmtParagraphNode(const TFmtParagraphNode& source)
    : TFmtCompoundNode(source),
      m_position(source.m_position),
      m_paragraphFlags(source.m_paragraphFlags),
      m_baselineOffset(source.m_baselineOffset),
      m_alignment(source.m_alignment) {
  if (source.m_width) {
    m_width = source.m_width->Duplicate();
    AdoptChildNode(m_width);
  }
}

// A line: its first item and the band from the lowest to the highest
// point any of its items reaches. A hit test of an item holds only points
// within the item's band (an item's own test looks at its box or its
// content, a page break at its own place); a link tests the items of its
// text, which can stand anywhere, so a line holding a link is tested for
// every point.
struct TFmtParagraphNode::TLineIndex {
  struct TLine {
    POSITION first;
    int64_t low;
    int64_t high;
    bool anywhere;
    // The baseline its items stand on, and whether drawing them leaves
    // the formatting state as it was (no item sets it or is always drawn).
    int64_t baseline;
    bool keepsState;
  };
  uint32_t changes = 0;
  // Where the first baseline stood: the drawing places the items again
  // from there, and the same place gives the same bands.
  int64_t origin = 0;
  std::vector<TLine> lines;
  // The lines that are not tested everywhere, from the top down, and those
  // that are.
  std::vector<std::size_t> banded;
  std::vector<std::size_t> anywhere;
  // Whether each banded line lies at or below the one before: then the
  // lines that hold a point are a run found by a binary search.
  bool stacked = true;
  // The first and past the last line that sets formatting state.
  std::size_t firstSetting = 0;
  std::size_t endSetting = 0;
  // The left margin of the drawing that placed the items (none yet).
  std::optional<int> drawnLeft;
};

TFmtParagraphNode::TLineIndex* TFmtParagraphNode::LineIndex() {
  XObList& items = ItemList();
  const int64_t origin = int64_t(GetY()) + m_baselineOffset;
  if (m_lineIndex && m_lineIndex->changes == items.GetChangeCount() && m_lineIndex->origin == origin)
    return m_lineIndex.get();
  auto index = std::make_unique<TLineIndex>();
  index->changes = items.GetChangeCount();
  index->origin = origin;
  bool open = false;
  bool baselineSet = false;
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    const int64_t y = item->GetY();
    const int64_t top = y + item->GetExtent().height;
    const int64_t bottom = y - item->GetExtent().depth;
    const int64_t low = std::min({y, top, bottom});
    const int64_t high = std::max({y, top, bottom});
    if (!open) {
      index->lines.push_back({here, low, high, false, y, true});
      open = true;
      baselineSet = false;
    }
    TLineIndex::TLine& line = index->lines.back();
    // A page break keeps the place of the pass that printed it.
    if (!baselineSet && !OfFinalClass<TFmtPageBreakNode>(item)) {
      line.baseline = y;
      baselineSet = true;
    }
    line.low = std::min(line.low, low);
    line.high = std::max(line.high, high);
    if (!IsPlainTextItem(item) && CheckedCast<TFmtLinkNode>(item)) line.anywhere = true;
    if (!item->DrawKeepsContextState() || item->IsAlwaysDraw()) line.keepsState = false;
    if (AsLineBreak(item)) open = false;
  }
  const TLineIndex::TLine* above = nullptr;
  index->firstSetting = index->lines.size();
  for (std::size_t k = 0; k < index->lines.size(); ++k) {
    const TLineIndex::TLine& line = index->lines[k];
    if (!line.keepsState) {
      index->firstSetting = std::min(index->firstSetting, k);
      index->endSetting = k + 1;
    }
    if (line.anywhere) {
      index->anywhere.push_back(k);
      continue;
    }
    if (above && line.high > above->low) index->stacked = false;
    index->banded.push_back(k);
    above = &line;
  }
  m_lineIndex = std::move(index);
  return m_lineIndex.get();
}

TFmtNode* TFmtParagraphNode::ChildAtPoint(POINT point) {
  TLineIndex* index = LineIndex();
  if (!index->stacked) return TFmtCompoundNode::ChildAtPoint(point);
  const int64_t y = point.y;
  const auto& lines = index->lines;
  const auto& banded = index->banded;
  // The first banded line whose band reaches down to the point or below;
  // those after it hold the point while their bands reach up to it.
  auto from = std::partition_point(banded.begin(), banded.end(),
                                   [&](std::size_t k) { return lines[k].low > y; });
  std::vector<std::size_t> candidates;
  for (auto it = from; it != banded.end() && lines[*it].high >= y; ++it)
    if (lines[*it].low <= y) candidates.push_back(*it);
  candidates.insert(candidates.end(), index->anywhere.begin(), index->anywhere.end());
  std::sort(candidates.begin(), candidates.end());
  XObList& items = ItemList();
  for (std::size_t k : candidates) {
    const POSITION end = k + 1 < lines.size() ? lines[k + 1].first : nullptr;
    for (POSITION pos = lines[k].first; pos && pos != end;) {
      TFmtNode* item = At(items, pos);
      items.GetNext(pos);
      if (item->HitTest(point)) return item;
    }
  }
  return nullptr;
}

TFmtParagraphNode::~TFmtParagraphNode() {
  if (m_width) DeleteChildNode(m_width);
  m_width = nullptr;
}

XObject* TFmtParagraphNode::Clone() const { return new TFmtParagraphNode(*this); }

TFmtParagraphNode* TFmtParagraphNode::Duplicate() { return static_cast<TFmtParagraphNode*>(Clone()); }

// ----- Items -----

void TFmtParagraphNode::PrependItem(TFmtNode* item) {
  if (IsFillGlue(item)) SetFillFlag();
  TFmtCompoundNode::PrependItem(item);
}

void TFmtParagraphNode::AppendItem(TFmtNode* item) {
  if (IsFillGlue(item)) SetFillFlag();
  TFmtCompoundNode::AppendItem(item);
}

void TFmtParagraphNode::AppendContent(TFmtNode* node) {
  if (!node) return;
  const bool group = node->IsPlainGroup();
  // A plain list (known by its class record) gives up its items.
  if (!group && node->GetType() != &TFmtCompoundNode::classType) {
    AppendItem(node);
    return;
  }
  auto* list = static_cast<TFmtCompoundNode*>(node);
  if (group) AppendItem(new TFmtControlSequenceNode(g_symBEGINGROUP));
  while (TFmtNode* item = list->DetachFirstItem()) AppendItem(item);
  if (group) AppendItem(new TFmtControlSequenceNode(g_symENDGROUP));
  TFmtNode::DeleteNode(list);
}

// ----- Walks -----

TFmtNode* TFmtParagraphNode::NextChild(TFmtNode* child) {
  TFmtNode* next = TFmtCompoundNode::NextChild(child);
  while (next && !CountsAsChild(next)) next = TFmtCompoundNode::NextChild(next);
  return next;
}

TFmtNode* TFmtParagraphNode::PreviousChild(TFmtNode* child) {
  TFmtNode* previous = TFmtCompoundNode::PreviousChild(child);
  while (previous && !CountsAsChild(previous)) previous = TFmtCompoundNode::PreviousChild(previous);
  return previous;
}

void TFmtParagraphNode::SetWidth(TFmtUnitNode* width) {
  if (width == m_width) return;
  if (m_width) DeleteChildNode(m_width);
  m_width = width;
  if (m_width) AdoptChildNode(m_width);
}

BOOL TFmtParagraphNode::IsBlockLevel() { return !m_width || m_width->GetNumerator() == 0; }

int TFmtParagraphNode::GetSpaceAbove() { return ParagraphIndent(); }

int TFmtParagraphNode::ParboxWidth(TFmtContext* context) {
  return m_width ? TFmtUnitNode::DeviceValue(m_width, context) : 0;
}

// ----- Line preparation -----

void TFmtParagraphNode::PrepareLines(TFmtContext* context) {
  TRecomposeAll recompose(context->GetDocument());
  ReadAlignment(context);
  ResetFillGlue();
  RemoveSoftBreaks();
  BreakLines(context);
  InsertAlignmentGlue();
  JustifyLines(context);
}

// \centering, \raggedleft and \raggedright inside the paragraph set the
// alignment of the whole paragraph; the last one wins.
void TFmtParagraphNode::ReadAlignment(TFmtContext* context) {
  m_alignment = context->GetAlignment();
  const char* centering = InternSymbol("centering");
  const char* raggedleft = InternSymbol("raggedleft");
  const char* raggedright = InternSymbol("raggedright");
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    if (item->IsControlSequence(centering))
      m_alignment = kAlignCentred;
    else if (item->IsControlSequence(raggedleft))
      m_alignment = kAlignRight;
    else if (item->IsControlSequence(raggedright))
      m_alignment = kAlignLeft;
  }
}

void TFmtParagraphNode::ResetFillGlue() {
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    if (IsUserFillGlue(item)) {
      static_cast<TFmtGlueNode*>(item)->SetSetWidth(new TFmtUnitNode(0, 1, TFmtUnitNode::kInternal));
      SetFillFlag();
    } else if (IsProgramFillGlue(item)) {
      items.RemoveAt(here);
      DetachItem(item);
      DeleteChildNode(item);
    }
  }
}

// A swallowed blank goes back where it stood, right after the break.
void TFmtParagraphNode::RemoveSoftBreaks() {
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    if (!IsSoftBreak(item)) continue;
    auto* lineBreak = static_cast<TFmtLineBreakNode*>(item);
    while (!lineBreak->IsEmpty()) {
      TFmtNode* held = lineBreak->RemoveLastItem();
      static_cast<CObList&>(items).InsertAfter(here, held);
      AdoptItem(held);
    }
    items.RemoveAt(here);
    DetachItem(lineBreak);
    DeleteChildNode(lineBreak);
  }
}

// Greedy first fit: a line ends at the last allowed break before the first
// item that would make it wider than the available width. A line never
// breaks before its first item, so an item wider than the line stands
// alone and overhangs, and a line without an allowed break runs over. A
// blank is swallowed by the break only when the blank itself overflows.
void TFmtParagraphNode::BreakLines(TFmtContext* context) {
  XObList& items = ItemList();
  std::vector<POSITION> positions;
  positions.reserve(items.GetCount());
  for (POSITION pos = items.GetHeadPosition(); pos; items.GetNext(pos)) positions.push_back(pos);

  int available = 0;
  TFmtNode* prev = nullptr;
  POSITION cand = nullptr;
  int lineWidth = 0;
  int sinceCand = 0;
  for (const POSITION pos : positions) {
    TFmtNode* p = At(items, pos);
    if (AsLineBreak(p)) {
      prev = nullptr, cand = nullptr, lineWidth = 0, sinceCand = 0;
      continue;
    }
    int w = p->ComputeExtent(context)->width;
    if (available == 0) {
      SetX(context->GetLeftMargin());
      available = m_width ? ParboxWidth(context) : context->GetRightMargin() - context->GetLeftMargin();
    }
    if (prev && !prev->NoBreakAfter() && !p->NoBreakBefore()) cand = pos, sinceCand = 0;
    // Widths that documents give (a picture 2^31 units wide) saturate.
    if (lineWidth > 0 && SaturatedAdd(lineWidth, w) > available && cand) {
      auto* soft = new TFmtLineBreakNode(FALSE, 0, 0, TFmtLineBreakNode::kTypeNewline);
      soft->ComputeExtent(context);
      if (cand == pos && p->IsDiscardableSpace()) {
        static_cast<CObList&>(items).SetAt(pos, soft);
        DetachItem(p);
        AdoptItem(soft);
        soft->AppendItem(p);
        w = 0;
        p = nullptr;
      } else {
        static_cast<CObList&>(items).InsertBefore(cand, soft);
        AdoptItem(soft);
      }
      cand = nullptr, lineWidth = sinceCand, sinceCand = 0;
    }
    lineWidth = SaturatedAdd(lineWidth, w), sinceCand = SaturatedAdd(sinceCand, w), prev = p;
  }
}

// Flush-right lines get fill on the left, centred lines on both sides.
void TFmtParagraphNode::InsertAlignmentGlue() {
  XObList& items = ItemList();
  if (items.IsEmpty() || (m_alignment != kAlignRight && m_alignment != kAlignCentred)) return;
  SetFillFlag();
  const bool centred = m_alignment == kAlignCentred;
  auto insertBefore = [&](POSITION pos) {
    TFmtGlueNode* fill = NewProgramFillGlue();
    if (pos)
      static_cast<CObList&>(items).InsertBefore(pos, fill);
    else
      items.AddTail(fill);
    AdoptItem(fill);
  };
  insertBefore(items.GetHeadPosition());
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    const POSITION here = pos;
    items.GetNext(pos);
    if (!AsLineBreak(item)) continue;
    if (centred) insertBefore(here);
    if (pos) insertBefore(pos);
  }
  if (centred && !AsLineBreak(At(items, items.GetTailPosition()))) insertBefore(nullptr);
}

// Each line's free width goes to its fill glue of the highest order; a
// justified line without fill glue stays as wide as its material, since
// word spaces do not stretch.
void TFmtParagraphNode::JustifyLines(TFmtContext* context) {
  if (!HasFillGlue()) return;
  const int width = context->GetRightMargin() - context->GetLeftMargin();
  std::vector<TFmtNode*> line;
  int used = 0;
  auto finish = [&] {
    if (!line.empty()) DistributeFillGlue(line, SaturatedSubtract(width, used), context);
    line.clear();
    used = 0;
  };
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    if (AsLineBreak(item)) {
      finish();
      continue;
    }
    line.push_back(item);
    used = SaturatedAdd(used, item->GetExtent().width);
  }
  finish();
}

// ----- Measuring -----

void TFmtParagraphNode::MeasureLines(TFmtContext* context, TFmtExtent* last) {
  TFmtExtent line;
  int n = 1;
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    if (AsLineBreak(item)) {
      MeasureLine(context, line, n);
      item->GetExtent() = line;
      line = TFmtExtent();
      ++n;
      continue;
    }
    const TFmtExtent& e = item->GetExtent();
    line.GrowHeight(e.height);
    line.GrowDepth(e.depth);
    line.width = SaturatedAdd(line.width, e.width);
  }
  MeasureLine(context, line, -n);
  *last = line;
}

// Every line but an empty last one gets a strut: the height of "M" and the
// depth of "p" in the current font. Baselines are then the line gap plus
// the depth above and the height below apart.
void TFmtParagraphNode::MeasureLine(TFmtContext* context, TFmtExtent& line, int n) {
  if (!(n < 0 && line.TotalSize() == 0)) {
    if (TSizedFont* font = GetCurrentSizedFont()) {
      line.GrowHeight(font->GetGlyphHeight('M', context));
      line.GrowDepth(font->GetGlyphDepth('p', context));
    }
  }
  TFmtExtent& own = GetExtent();
  if (n == 1 || n == -1) {
    own = line;
    return;
  }
  own.depth = SaturatedAdd(own.depth, SaturatedAdd(SaturatedAdd(line.height, line.depth), LineGap()));
  own.GrowWidth(line.width);
}

void TFmtParagraphNode::AlignParbox(const TFmtExtent& last) {
  TFmtExtent& own = GetExtent();
  int e = 0;
  if (m_position == kPositionCenter)
    e = SaturatedToInt((int64_t(own.depth) - own.height) / 2);
  else if (m_position == kPositionBottom)
    e = SaturatedSubtract(own.depth, last.depth);
  m_baselineOffset = e;
  own.Set(SaturatedAdd(own.height, e), SaturatedSubtract(own.depth, e), own.width);
}

void TFmtParagraphNode::SetLineBaselines(const TFmtExtent& last) {
  const int gap = LineGap();
  TFmtExtent below = last;
  bool lastBreak = true;
  XObList& items = ItemList();
  for (POSITION pos = items.GetTailPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    items.GetPrev(pos);
    if (TFmtLineBreakNode* lineBreak = AsLineBreak(item)) {
      TFmtExtent& own = lineBreak->GetExtent();
      const bool emptyBelow = lastBreak && below.height == 0;
      lineBreak->SetLineDepth(emptyBelow ? own.depth : SaturatedToInt(int64_t(gap) + below.height + own.depth));
      lastBreak = false;
      below = own;
      own.Set(0, 0, 0);
      continue;
    }
    if (GrowsToLine(item)) {
      item->GetExtent().GrowHeight(below.height);
      item->GetExtent().GrowDepth(below.depth);
    }
  }
}

// Items go onto their lines; while printing, a page may begin at the start
// of any line after the first, carrying the format state of the line break
// before it.
void TFmtParagraphNode::PlaceItems(TFmtContext* context) {
  IFmtDocument* document = context->GetDocument();
  const bool printing = context->IsPrinting() && document;
  const int gap = LineGap();
  int page = printing ? document->GetPageCount() : 0;
  bool paginate = printing;
  TFmtLineBreakNode* prevBreak = nullptr;
  POSITION prevBreakPosition = nullptr;
  int x = GetX();
  int y = SaturatedAdd(GetY(), m_baselineOffset);
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    TFmtNode* g = At(items, pos);
    items.GetNext(pos);
    g->SetPosition(x, y);
    if (paginate) {
      if (!document->IsWithinPage(page, SaturatedSubtract(y, g->GetExtent().depth))) ++page;
      if (document->GetPageCount() < page) {
        if (!prevBreak) {
          // The first line does not fit: the enclosing list moves the
          // whole paragraph.
          paginate = false;
        } else if (TFmtPageBreakNode* pageBreak = context->CreatePageBreakAfter(g)) {
          pageBreak->SetSnapshot(CopyFmtSnapshot(prevBreak->GetSnapshot()));
          document->AddPageStart(pageBreak);
          static_cast<CObList&>(items).InsertAfter(prevBreakPosition, pageBreak);
          AdoptItem(pageBreak);
        }
      }
    }
    if (TFmtLineBreakNode* lineBreak = AsLineBreak(g)) {
      prevBreak = lineBreak;
      prevBreakPosition = here;
      if (paginate && !document->IsWithinPage(page, SaturatedToInt(int64_t(y) - g->GetExtent().depth - gap))) ++page;
      x = GetX();
      y = SaturatedSubtract(y, lineBreak->GetLineDepth());
      continue;
    }
    x = SaturatedAdd(x, g->GetExtent().width);
  }
}

TFmtExtent* TFmtParagraphNode::ComputeExtent(TFmtContext* context) {
  // The items move and change size: the lines are measured again when next asked.
  m_lineIndex.reset();
  GetExtent().Set(0, 0, 0);
  const int parboxWidth = ParboxWidth(context);
  const int savedRight = context->GetRightMargin();
  std::optional<TFmtGroupScope> group;
  if (parboxWidth) {
    group.emplace(context);
    context->SetRightMargin(SaturatedAdd(context->GetLeftMargin(), parboxWidth));
  }
  PrepareLines(context);
  TFmtExtent last;
  MeasureLines(context, &last);
  AlignParbox(last);
  SetLineBaselines(last);
  if (parboxWidth) GetExtent().GrowWidth(parboxWidth);
  PlaceItems(context);
  if (parboxWidth) {
    context->SetRightMargin(savedRight);
    group.reset();
  }
  return &GetExtent();
}

// ----- Drawing -----

void TFmtParagraphNode::Draw(TFmtContext* context) {
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const int parboxWidth = ParboxWidth(context);
  const int savedLeft = context->GetLeftMargin();
  const int savedRight = context->GetRightMargin();
  std::optional<TFmtGroupScope> group;
  if (parboxWidth) {
    group.emplace(context);
    context->SetLeftMargin(GetX());
    context->SetRightMargin(SaturatedAdd(GetX(), parboxWidth));
  }
  TFmtNode* first = nullptr;
  TFmtNode* last = nullptr;
  const bool printing = context->IsPrinting() != FALSE;
  if (printing) {
    const int page = context->GetCurrentPage();
    first = context->NodeBelowOnPage(this, page);
    last = context->NodeBelowOnPage(this, page + 1);
    if (first && page > 1) context->RestoreStateForPage(page);
  }
  const int left = context->GetLeftMargin();
  bool drawing = first == nullptr;
  int x = GetX();
  int y = SaturatedAdd(GetY(), m_baselineOffset);
  // Places an item where the line walk has come to and draws it.
  auto place = [&](TFmtNode* s) {
    if (s == first) drawing = true;
    if (TFmtLineBreakNode* lineBreak = AsLineBreak(s)) {
      s->SetPosition(x, y);
      x = GetX();
      y = SaturatedSubtract(y, lineBreak->GetLineDepth());
    } else {
      if (x == GetX()) {
        x = left;
        SetX(left);
      }
      if (!OfFinalClass<TFmtPageBreakNode>(s)) s->SetPosition(x, y);
      x = SaturatedAdd(x, s->GetExtent().width);
    }
    if (drawing) s->Draw(context);
  };
  XObList& items = ItemList();
  std::size_t from = 0;
  std::size_t to = 0;
  if (!printing && LinesInClip(context, left, &from, &to)) {
    const auto& lines = m_lineIndex->lines;
    for (std::size_t k = from; k < to; ++k) {
      x = GetX();
      y = int(lines[k].baseline);
      const POSITION end = k + 1 < lines.size() ? lines[k + 1].first : nullptr;
      for (POSITION pos = lines[k].first; pos && pos != end;) {
        TFmtNode* s = At(items, pos);
        items.GetNext(pos);
        place(s);
      }
    }
  } else {
    for (POSITION pos = items.GetHeadPosition(); pos;) {
      TFmtNode* s = At(items, pos);
      items.GetNext(pos);
      place(s);
      if (s == last) break;
    }
    if (!printing) LineIndex()->drawnLeft = left;
  }
  if (parboxWidth) {
    context->SetLeftMargin(savedLeft);
    context->SetRightMargin(savedRight);
    group.reset();
  }
}

// After a drawing from the same place placed every item, a drawing on
// screen walks only the lines whose bands reach into the clip box (found
// by a binary search of the lines), widened to every line that sets
// formatting state, so the state after the paragraph is what a walk of
// every item leaves. FALSE when the lines cannot be used that way.
bool TFmtParagraphNode::LinesInClip(TFmtContext* context, int left, std::size_t* from, std::size_t* to) {
  TLineIndex* index = m_lineIndex.get();
  if (!index || context->GetBoxed()) return false;
  if (index->changes != ItemList().GetChangeCount() || index->origin != int64_t(GetY()) + m_baselineOffset ||
      index->drawnLeft != left || !index->stacked || !index->anywhere.empty())
    return false;
  const auto& lines = index->lines;
  // Every item's drawing lies within its box and this margin.
  const int64_t margin = 6 * int64_t(UnitsPerPoint());
  constexpr int64_t kFar = INT32_MAX / 4;
  auto clipReaches = [&](int64_t bottom, int64_t top) {
    RECT rect{LONG(-kFar), LONG(std::clamp(top, -kFar, kFar)), LONG(kFar), LONG(std::clamp(bottom, -kFar, kFar))};
    return context->IntersectsClipBox(&rect) != FALSE;
  };
  // Lines run from the top down: the clip reaches from below up to the
  // first lines it holds, and from above down to the last.
  using TLine = TLineIndex::TLine;
  *from = std::size_t(
      std::partition_point(lines.begin(), lines.end(),
                           [&](const TLine& line) { return !clipReaches(line.low - margin, kFar); }) -
      lines.begin());
  *to = std::size_t(
      std::partition_point(lines.begin(), lines.end(),
                           [&](const TLine& line) { return clipReaches(-kFar, line.high + margin); }) -
      lines.begin());
  if (index->firstSetting < index->endSetting) {
    *from = std::min(*from, index->firstSetting);
    *to = std::max(*to, index->endSetting);
  }
  return true;
}

// ----- Writing -----

void TFmtParagraphNode::WriteLaTeX(CString& text, int& column) {
  // A \parbox stands in its line: a line end around it would be read back
  // as a blank.
  if (m_width) {
    Append(text, column, "\\parbox");
    if (m_position == kPositionTop) Append(text, column, "[t]");
    if (m_position == kPositionBottom) Append(text, column, "[b]");
    Append(text, column, "{");
    m_width->WriteLaTeX(text, column);
    Append(text, column, "}{");
    TFmtCompoundNode::WriteLaTeX(text, column);
    Append(text, column, "}");
    return;
  }
  EnsureLineStart(text, column);
  if (TFmtNode* first = GetFirstItem()) {
    const char* name = first->GetCommandName();
    auto* starter = name ? dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, g_symPARAGRAPHSTARTER)) : nullptr;
    if (!starter || !starter->m_flag) {
      text += "\\par\n";
      column = 0;
    }
  }
  TFmtCompoundNode::WriteLaTeX(text, column);
  // The line end after the last line is hidden: before the \par or the
  // \item of the next paragraph it would be read as a blank at this one's
  // end.
  EnsureLineStartUnread(text, column);
}

// ----- \parbox -----

int ReadBoxPosition(TTexTokenSource* source, UINT message) {
  TFmtNodePtr<> option(ReadOptionalArgument(source, TRUE));
  if (!option) return TFmtParagraphNode::kPositionCenter;
  CString text;
  option->GetText(text);
  if (!text.IsEmpty() && text[0] == 'b') return TFmtParagraphNode::kPositionBottom;
  if (!text.IsEmpty() && text[0] == 't') return TFmtParagraphNode::kPositionTop;
  source->ReportErrorId(message);
  return TFmtParagraphNode::kPositionCenter;
}

namespace {

TFmtNode* ParseParbox(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const BOOL tabbing = source->IsTabbing();
  source->SetTabbing(FALSE);
  const int position = ReadBoxPosition(source, kMsgParboxPosition);
  // The height and the inner position are read and not used.
  for (int i = 0; i < 2; ++i) TFmtNode::DeleteNode(ReadOptionalArgument(source, TRUE));
  auto* paragraph = new TFmtParagraphNode(position, ReadDimension(source));
  paragraph->AppendContent(ReadArgument(source, TRUE));
  source->SetTabbing(tabbing);
  return paragraph;
}

void ZeroExtent(TFmtNode* node) { node->GetExtent().Set(0, 0, 0); }

// Each routine serves layout and drawing alike: both passes need the same
// state from the node on.
template <int alignment>
void BeginAlignment(TFmtNode* node, int, TFmtContext* context) {
  ZeroExtent(node);
  context->PushGroup();
  context->SetAlignment(alignment);
}

template <int alignment>
void SetAlignmentOnly(TFmtNode* node, int, TFmtContext* context) {
  ZeroExtent(node);
  context->SetAlignment(alignment);
}

void EndAlignment(TFmtNode* node, int, TFmtContext* context) {
  ZeroExtent(node);
  context->PopGroup(0);
}

}  // namespace

void RegisterParboxPrimitive() { RegisterPrimitive("parbox", &ParseParbox); }

// The alignment environments and switches.
const TCommandRow kAlignmentCommands[] = {
    CommandRow("begincenter", kNoArguments, &BeginAlignment<kAlignCentred>, &BeginAlignment<kAlignCentred>),
    CommandRow("beginflushleft", kNoArguments, &BeginAlignment<kAlignLeft>, &BeginAlignment<kAlignLeft>),
    CommandRow("beginflushright", kNoArguments, &BeginAlignment<kAlignRight>, &BeginAlignment<kAlignRight>),
    CommandRow("endcenter", kNoArguments, &EndAlignment, &EndAlignment),
    CommandRow("endflushleft", kNoArguments, &EndAlignment, &EndAlignment),
    CommandRow("endflushright", kNoArguments, &EndAlignment, &EndAlignment),
    CommandRow("centering", kNoArguments, &SetAlignmentOnly<kAlignCentred>, &SetAlignmentOnly<kAlignCentred>),
    CommandRow("raggedleft", kNoArguments, &SetAlignmentOnly<kAlignRight>, &SetAlignmentOnly<kAlignRight>),
    CommandRow("raggedright", kNoArguments, &SetAlignmentOnly<kAlignLeft>, &SetAlignmentOnly<kAlignLeft>),
};

void RegisterAlignmentCommands() {
  RegisterCommandRows(kAlignmentCommands);
}
