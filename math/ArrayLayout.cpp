// Layout and drawing of arrays: cells measured in two passes, columns
// separated by gaps of the array unit (half a unit outside, a whole unit
// between columns), bars standing inside the gaps, \hline rules between
// rows, p{} columns wrapped as paragraphs sharing the free line width,
// \multicolumn cells widening the columns they span, and the whole array
// centred on the math axis.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Pens.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TSizedFont.h"
#include "math/ArraySpec.h"
#include "math/MathMetrics.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtGroupNode.h"
#include "platform/wintypes.h"

namespace {

int Clamp(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

bool IsLetter(char c) { return c == 'c' || c == 'l' || c == 'r'; }

void AddTextItems(const char* text, std::vector<TArraySpecItem>& items) {
  for (const char* p = text; p && *p; ++p) {
    TArraySpecItem entry;
    if (IsLetter(*p)) {
      entry.kind = TArraySpecItem::kLetter;
      entry.letter = *p;
    } else if (*p == '|') {
      entry.kind = TArraySpecItem::kBar;
    } else {
      continue;
    }
    items.push_back(entry);
  }
}

}  // namespace

TArraySpecItem ClassifySpecItem(TFmtNode* item) {
  TArraySpecItem entry;
  entry.node = item;
  if (!item) return entry;
  if (auto* character = CheckedCast<TFmtCharacterNode>(item)) {
    const char c = character->GetCharacter();
    if (IsLetter(c)) {
      entry.kind = TArraySpecItem::kLetter;
      entry.letter = c;
    } else if (c == '|') {
      entry.kind = TArraySpecItem::kBar;
    }
  } else if (CheckedCast<TFmtUnitNode>(item)) {
    entry.kind = TArraySpecItem::kPEntry;
  } else if (CheckedCast<TFmtCompoundNode>(item)) {
    entry.kind = TArraySpecItem::kAt;
  }
  return entry;
}

TFmtElementNode* NewColumnRepeat(int count) {
  auto* repeat = new TFmtElementNode("column-repeat");
  repeat->AppendItem(new TFmtSequenceNode(InternSymbol(std::to_string(count).c_str())));
  return repeat;
}

TFmtElementNode* AsColumnRepeat(TFmtNode* item) {
  auto* element = CheckedCast<TFmtElementNode>(item);
  return element && element->HasNodeName(InternSymbol("column-repeat")) ? element : nullptr;
}

int ColumnRepeatCount(TFmtElementNode* repeat) {
  auto* count = repeat ? CheckedCast<TFmtSequenceNode>(repeat->ItemAt(0)) : nullptr;
  const char* text = count ? count->GetSequenceText() : nullptr;
  if (!text) return 0;
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  return error == std::errc() && at == end ? value : 0;
}

namespace {

// The items of a template or a repeat's template (after its count) in
// order, repeats expanded, while LEFT lasts; false once it is spent. A
// pass over a repeat's template that gives nothing ends the repeat.
// (Items are stepped through as children, not with the list's cursor, so
// nested walks do not disturb each other.)
template <class Visit>
bool ExpandSpecItems(TFmtElementNode* list, bool isRepeat, long long& left, Visit& visit) {
  const int count = isRepeat ? ColumnRepeatCount(list) : 1;
  TFmtNode* start = list->NextChild(nullptr);
  if (isRepeat && start) start = list->NextChild(start);  // past the count
  for (int copy = 0; copy < count; ++copy) {
    const long long before = left;
    for (TFmtNode* item = start; item; item = list->NextChild(item)) {
      if (TFmtElementNode* repeat = AsColumnRepeat(item)) {
        if (!ExpandSpecItems(repeat, true, left, visit)) return false;
        continue;
      }
      if (left <= 0) return false;
      --left;
      visit(item);
    }
    if (left == before) return true;
  }
  return true;
}

}  // namespace

void CollectSpecItems(TFmtElementNode* spec, std::vector<TArraySpecItem>& items) {
  items.clear();
  if (!spec) return;
  long long left = kMaxColumnSpecItems;
  auto visit = [&items](TFmtNode* item) { items.push_back(ClassifySpecItem(item)); };
  ExpandSpecItems(spec, false, left, visit);
}

long long CountSpecItems(TFmtElementNode* spec, long long limit) {
  if (!spec) return 0;
  long long total = 0;
  TFmtNode* item = spec->NextChild(nullptr);
  if (item && AsColumnRepeat(spec)) item = spec->NextChild(item);  // past the count
  for (; item && total <= limit; item = spec->NextChild(item)) {
    if (TFmtElementNode* repeat = AsColumnRepeat(item)) {
      const long long inner = CountSpecItems(repeat, limit);
      const long long count = std::max(0, ColumnRepeatCount(repeat));
      // Both at most LIMIT + 1: the product stays far inside 64 bits.
      total += std::min<long long>(limit + 1, inner * std::min<long long>(count, limit + 1));
    } else {
      ++total;
    }
  }
  return std::min(total, limit + 1);
}

void CollectColumnEntries(TFmtElementNode* spec, std::vector<TArraySpecItem>& entries) {
  CollectSpecItems(spec, entries);
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const TArraySpecItem& e) { return !e.IsColumnEntry(); }),
                entries.end());
}

void CollectMulticolumnSpec(TFmtNode* multicolumn, std::vector<TArraySpecItem>& items) {
  items.clear();
  auto* node = CheckedCast<TFmtElementNode>(multicolumn);
  TFmtNode* spec = node ? node->ItemAt(1) : nullptr;
  if (!spec) return;
  auto add = [&items](TFmtNode* item, bool afterAt) {
    if (auto* character = CheckedCast<TFmtCharacterNode>(item)) {
      const char text[2] = {character->GetCharacter(), 0};
      AddTextItems(text, items);
    } else if (auto* sequence = CheckedCast<TFmtSequenceNode>(item)) {
      AddTextItems(sequence->GetSequenceText(), items);
    } else if (afterAt && CheckedCast<TFmtCompoundNode>(item)) {
      TArraySpecItem entry;
      entry.kind = TArraySpecItem::kAt;
      entry.node = item;
      items.push_back(entry);
    }
  };
  auto* list = CheckedCast<TFmtCompoundNode>(spec);
  if (!list) return add(spec, false);
  bool afterAt = false;
  for (int k = 0; k < list->GetItemCount(); ++k) {
    TFmtNode* item = list->ItemAt(k);
    add(item, afterAt);
    afterAt = item->IsCharacter('@');
  }
}

int ArrayUnit(TFmtContext*) {
  TSizedFont* font = GetCurrentSizedFont();
  return MulDiv(2, font ? font->GetHeight() : 0, 3);
}

TFmtNode* FindMulticolumn(TFmtNode* cell) {
  if (!cell) return nullptr;
  auto isMulticolumn = [](TFmtNode* node) {
    return CheckedCast<TFmtGenericArgumentedNode>(node) && node->HasNodeName(InternSymbol("multicolumn"));
  };
  if (isMulticolumn(cell)) return cell;
  auto* group = CheckedCast<TFmtGroupNode>(cell);
  if (group && group->GetItemCount() == 1 && isMulticolumn(group->ItemAt(0))) return group->ItemAt(0);
  return nullptr;
}

namespace {

TFmtNode* Argument(TFmtNode* node, int index) {
  auto* element = CheckedCast<TFmtElementNode>(node);
  return element ? element->ItemAt(index) : nullptr;
}

}  // namespace

int MulticolumnSpan(TFmtNode* node) {
  TFmtNode* first = Argument(node, 0);
  if (auto* group = CheckedCast<TFmtCompoundNode>(first); group && group->GetItemCount() == 1) first = group->ItemAt(0);
  auto* character = CheckedCast<TFmtCharacterNode>(first);
  if (!character) return 1;
  const char c = character->GetCharacter();
  return c >= '0' && c <= '9' ? c - '0' : 1;
}

int MulticolumnAlignment(TFmtNode* node) {
  std::vector<TArraySpecItem> items;
  CollectMulticolumnSpec(node, items);
  for (const TArraySpecItem& item : items) {
    if (item.kind != TArraySpecItem::kLetter) continue;
    return item.letter == 'c' ? 1 : item.letter == 'r' ? 2 : 0;
  }
  return 0;
}

// The layout and drawing of one array in one context.
class TArrayLayout {
 public:
  TArrayLayout(TFmtArrayNode* array, TFmtContext* context) : a(array), ctx(context) {
    u = ArrayUnit(context);
    c = u / 2;
    if (a->m_form == TFmtArrayNode::kFormShortstack) c /= 2;
    t = GetMathMetrics().t;
    step = 4 * t;
    CollectSpecItems(a->m_spec, spec);
    // A template without a column entry (an empty one) counts as centred
    // columns: the cells are laid out and drawn all the same.
    if (std::none_of(spec.begin(), spec.end(), [](const TArraySpecItem& e) { return e.IsColumnEntry(); })) {
      TArraySpecItem centred;
      centred.kind = TArraySpecItem::kLetter;
      centred.letter = 'c';
      spec.insert(spec.end(), size_t(a->ColumnCount()), centred);
    }
    cells.resize(a->m_rows.size());
    for (size_t i = 0; i < cells.size(); ++i) a->CollectRowCells(int(i), cells[i]);
  }

  void ComputeExtent();
  void Draw();
  void DrawFrameRules();

 private:
  // The gaps a column template asks for, closed at each column entry and
  // after the last item. LAST_RULE tells whether the gap after a closed
  // separation is the outer one.
  template <class LastRule>
  std::vector<int> WalkSeparations(const std::vector<TArraySpecItem>& items, int half, LastRule lastRule);
  int MulticolumnPadding(TFmtNode* node, bool reachesLast);
  // W: the span's columns with the gaps after them, and the first gap in
  // column 0.
  int SpanWidth(int m, int s);
  int Span(TFmtNode* multicolumn, int m);
  void Pass(int pass);
  void FinishPass(int pass);
  void ShareFreeWidth();
  TFmtNode* WrapParagraph(int k, int n, const TArraySpecItem& entry);
  void DrawRuleRun(int y, int count, int direction, bool skipFirst);
  void DrawRow(int i, int& y);
  void RowDrawSpec(int i, std::vector<TArraySpecItem>& list);

  TFmtArrayNode* a;
  TFmtContext* ctx;
  int u = 0, c = 0, t = 2, step = 8;
  std::vector<TArraySpecItem> spec;
  std::vector<std::vector<TFmtNode*>> cells;
  std::vector<TFmtParagraphNode*> unsized;
  int64_t totalWidth = 0;
};

template <class LastRule>
std::vector<int> TArrayLayout::WalkSeparations(const std::vector<TArraySpecItem>& items, int half, LastRule lastRule) {
  std::vector<int> closed;
  std::unordered_map<TFmtNode*, int> widths;
  int64_t e = -1, f = -1, g = half;
  auto close = [&]() {
    closed.push_back(Clamp(e >= 0 ? e : f >= 0 ? f : g));
    g = lastRule(int(closed.size())) ? half : 2 * int64_t(half);
    e = f = -1;
  };
  for (const TArraySpecItem& item : items) {
    switch (item.kind) {
      case TArraySpecItem::kBar:
        f = f == -1 ? g : f + step;
        break;
      case TArraySpecItem::kAt: {
        // A repeated expression is one node: laid out once, so that
        // templates repeated inside its arrays are not laid out once per
        // repetition at every level.
        auto [known, added] = widths.try_emplace(item.node, 0);
        if (added) known->second = item.node->ComputeExtent(ctx)->width;
        const int w = known->second;
        e = e == -1 ? w : e + w;
        break;
      }
      case TArraySpecItem::kLetter:
      case TArraySpecItem::kPEntry:
        close();
        break;
      default:
        break;
    }
  }
  close();
  return closed;
}

int TArrayLayout::MulticolumnPadding(TFmtNode* node, bool reachesLast) {
  std::vector<TArraySpecItem> items;
  CollectMulticolumnSpec(node, items);
  if (items.empty()) return 0;
  int64_t sum = 0;
  for (int gap : WalkSeparations(items, u / 2, [reachesLast](int) { return reachesLast; })) sum += gap;
  return Clamp(sum);
}

int TArrayLayout::SpanWidth(int m, int s) {
  int64_t w = m == 0 ? a->Separation(0) : 0;
  for (int j = m; j < m + s; ++j) w += int64_t(a->ColumnWidth(j)) + a->Separation(j + 1);
  return Clamp(w);
}

// A span past the last column ends at the last column.
int TArrayLayout::Span(TFmtNode* multicolumn, int m) {
  return std::min(MulticolumnSpan(multicolumn), std::max(a->ColumnCount() - m, 1));
}

TFmtNode* TArrayLayout::WrapParagraph(int k, int n, const TArraySpecItem& entry) {
  TFmtNode* cell = cells[size_t(k)][size_t(n)];
  if (CheckedCast<TFmtParagraphNode>(cell)) return cell;
  auto* unit = static_cast<TFmtUnitNode*>(entry.node);
  auto* paragraph = new TFmtParagraphNode(TFmtParagraphNode::kPositionTop,
                                          unit->GetNumerator() != 0 ? TFmtUnitNode::Copy(unit) : nullptr);
  TFmtNode* old = a->SetCell(k, n, paragraph);
  paragraph->AppendContent(old);
  cells[size_t(k)][size_t(n)] = paragraph;
  return paragraph;
}

void TArrayLayout::Pass(int pass) {
  const int columns = a->ColumnCount();
  for (size_t k = 0; k < cells.size(); ++k) {
    const int row = int(k);
    int m = 0, n = 0, skip = 0;
    for (const TArraySpecItem& entry : spec) {
      if (!entry.IsColumnEntry()) continue;
      if (skip > 0) {
        ++m, --skip;
        continue;
      }
      if (m >= columns || n >= int(cells[k].size())) break;
      TFmtNode* cell = cells[k][size_t(n)];
      TFmtNode* multicolumn = FindMulticolumn(cell);
      if (multicolumn && MulticolumnSpan(multicolumn) > 0) {
        const int s = Span(multicolumn, m);
        if (pass == 2) {
          const TFmtExtent content = *multicolumn->ComputeExtent(ctx);
          if (cell != multicolumn) cell->ComputeExtent(ctx);
          const int64_t need = int64_t(content.width) + MulticolumnPadding(multicolumn, m + s == columns);
          const int64_t have = SpanWidth(m, s);
          if (have < need) {
            const int64_t deficit = need - have;
            for (int j = 0; j < s; ++j) a->AddColumnWidth(m + j, Clamp(deficit / s + (j < deficit % s ? 1 : 0)));
          }
          a->GrowRowHeight(row, content.height);
          a->GrowRowDepth(row, content.depth);
        }
        // The cell covers its own column and s - 1 more.
        ++m, ++n;
        skip = s - 1;
        continue;
      }
      TFmtExtent candidate;
      if (entry.kind == TArraySpecItem::kPEntry) {
        auto* paragraph = static_cast<TFmtParagraphNode*>(WrapParagraph(row, n, entry));
        auto* unit = static_cast<TFmtUnitNode*>(entry.node);
        if (pass == 1 && unit->GetNumerator() == 0) {
          unsized.push_back(paragraph);
          paragraph->GetExtent() = TFmtExtent();
        } else {
          candidate = *paragraph->ComputeExtent(ctx);
        }
      } else {
        candidate = pass == 1 && !a->m_cellsLaidOut ? *cell->ComputeExtent(ctx) : cell->GetExtent();
      }
      a->GrowRowHeight(row, candidate.height);
      a->GrowRowDepth(row, candidate.depth);
      a->GrowColumnWidth(m, candidate.width);
      ++m, ++n;
    }
  }
}

void TArrayLayout::FinishPass(int pass) {
  int64_t width = 0;
  for (int j = 0; j < a->ColumnCount(); ++j) width += a->ColumnWidth(j);
  for (int k = 0; k <= a->ColumnCount(); ++k) width += a->Separation(k);
  totalWidth = width;
  const int rows = a->RowCount();
  int64_t v = 0;
  for (int i = 0; i < rows; ++i) v += int64_t(a->RowHeight(i)) + a->RowDepth(i);
  for (int k = 0; k <= rows; ++k) {
    const int r = a->RuleCount(k);
    if (k > 0 && k < rows)
      v += 2 * int64_t(c);
    else if (r > 0)
      v += c;
    if (r > 1) v += int64_t(r - 1) * step;
  }
  const int axis = MathAxis(ctx);
  int64_t depth = v / 2 - axis;
  int64_t height = v - depth;
  if (pass == 1 && !unsized.empty()) ShareFreeWidth();
  if (pass != 2) return;
  if (a->m_form == TFmtArrayNode::kFormShortstack) {
    height = v;
    depth = 0;
  }
  TFmtExtent extent;
  extent.height = Clamp(height);
  extent.depth = Clamp(depth);
  extent.width = Clamp(width);
  for (TFmtElementNode* column : a->m_columns) {
    column->GetExtent().height = extent.height;
    column->GetExtent().depth = extent.depth;
  }
  for (TFmtElementNode* row : a->m_rows) row->GetExtent().width = extent.width;
  a->GetExtent() = extent;
}

// The paragraphs of p{} columns without a width share what is left of the
// line: each column gets an equal part, the first ones a unit more.
void TArrayLayout::ShareFreeWidth() {
  const int64_t rows = std::max(a->RowCount(), 1);
  const int64_t perRow = std::max<int64_t>(int64_t(unsized.size()) / rows, 1);
  const int left = a->GetX() != 0 ? a->GetX() : ctx->GetLeftMargin();
  // An array wider than the line leaves nothing to share.
  const int64_t free = std::max<int64_t>(int64_t(ctx->GetRightMargin()) - totalWidth - left, 0);
  int64_t remainder = free % perRow;
  for (TFmtParagraphNode* paragraph : unsized) {
    int64_t width = free / perRow;
    if (remainder > 0) ++width, --remainder;
    paragraph->SetWidth(new TFmtUnitNode(Clamp(width), 1, 0));
  }
  unsized.clear();
}

void TArrayLayout::ComputeExtent() {
  a->GetExtent() = TFmtExtent();
  if (a->IsEmpty()) return;
  a->EnsureRuleSlots();
  a->RebuildBarSlots();
  a->FreeSeparations();
  a->AllocateSeparations();
  // Columns added by the template's letters have cells now.
  for (size_t i = 0; i < cells.size(); ++i) a->CollectRowCells(int(i), cells[i]);
  const int columns = a->ColumnCount();
  const std::vector<int> gaps = WalkSeparations(spec, c, [columns](int closed) { return closed == columns; });
  for (size_t k = 0; k < gaps.size() && k < a->m_separations.size(); ++k) a->m_separations[k] = gaps[k];
  for (int pass = 1; pass <= 2; ++pass) {
    Pass(pass);
    FinishPass(pass);
  }
}

// ----- Drawing -----

// The items a row is drawn by: the entries of the columns a \multicolumn
// covers, with the bars and @-expressions among and after them up to the
// next column entry, give way to the \multicolumn's own column template (in
// the first column its left bars too).
void TArrayLayout::RowDrawSpec(int i, std::vector<TArraySpecItem>& list) {
  list.clear();
  const std::vector<TFmtNode*>& row = cells[size_t(i)];
  // Entries still covered by the last \multicolumn, its own included.
  int covering = 0;
  int n = 0, m = 0;
  for (const TArraySpecItem& entry : spec) {
    if (!entry.IsColumnEntry()) {
      if (covering == 0) list.push_back(entry);
      continue;
    }
    if (covering > 1) {
      --covering;
      continue;
    }
    covering = 0;
    TFmtNode* multicolumn = n < int(row.size()) ? FindMulticolumn(row[size_t(n)]) : nullptr;
    ++n;
    if (!multicolumn || MulticolumnSpan(multicolumn) == 0) {
      list.push_back(entry);
      ++m;
      continue;
    }
    if (n == 1) list.clear();
    covering = Span(multicolumn, m);
    m += covering;
    std::vector<TArraySpecItem> own;
    CollectMulticolumnSpec(multicolumn, own);
    // One letter stands for the cell; without one it is set flush left.
    bool lettered = false;
    for (const TArraySpecItem& item : own) {
      if (item.IsColumnEntry()) {
        if (lettered) continue;
        lettered = true;
      }
      list.push_back(item);
    }
    if (!lettered) {
      TArraySpecItem letter;
      letter.kind = TArraySpecItem::kLetter;
      letter.letter = 'l';
      list.push_back(letter);
    }
  }
}

void TArrayLayout::DrawRuleRun(int y, int count, int direction, bool) {
  int x1 = a->GetX();
  int x2 = Clamp(int64_t(a->GetX()) + a->GetExtent().width);
  const int lastBars = a->BarCount(a->ColumnCount());
  if (lastBars > 0) x2 -= t;
  for (int r = 0; r < count; ++r) {
    ctx->MoveTo(x1, y);
    ctx->LineTo(x2, y);
    if (r == 0) {
      const int firstBars = a->BarCount(0);
      if (firstBars > 1) x1 += (firstBars - 1) * step;
      if (lastBars > 1) x2 -= (lastBars - 1) * step;
    }
    y += direction * step;
  }
}

void TArrayLayout::DrawFrameRules() {
  const TFmtExtent& e = a->GetExtent();
  DrawRuleRun(Clamp(int64_t(a->GetY()) + e.height), a->RuleCount(0), -1, false);
  DrawRuleRun(Clamp(int64_t(a->GetY()) - e.depth), a->RuleCount(a->RowCount()), 1, false);
}

void TArrayLayout::DrawRow(int i, int& y) {
  const int h = a->RowHeight(i), d = a->RowDepth(i);
  const int columns = a->ColumnCount();
  if (i > 0) {
    const int r = a->RuleCount(i);
    if (r > 0) {
      // Inner rules run between the outer bars; the first one full width.
      int x1 = a->GetX();
      int x2 = Clamp(int64_t(a->GetX()) + a->GetExtent().width);
      const int firstBars = a->BarCount(0), lastBars = a->BarCount(columns);
      if (lastBars > 0) x2 -= t;
      if (firstBars > 1) x1 += (firstBars - 1) * step;
      if (lastBars > 1) x2 -= (lastBars - 1) * step;
      for (int k = 0; k < r; ++k) {
        if (k > 0) y -= step;
        ctx->MoveTo(x1, y);
        ctx->LineTo(x2, y);
      }
    }
    y -= c;
  }
  const int baseline = y - h;
  TFmtElementNode* rowElement = a->RowAt(i);
  rowElement->SetPosition(a->GetX(), baseline);
  std::vector<TArraySpecItem> list;
  RowDrawSpec(i, list);
  const std::vector<TFmtNode*>& row = cells[size_t(i)];
  int64_t x = a->GetX();
  int gap = c;
  int m = 0, n = 0;
  for (const TArraySpecItem& item : list) {
    if (item.kind == TArraySpecItem::kBar) {
      const int b = Clamp(m == 0 ? x : m >= columns ? x + c - t : x + c);
      // A bar reaches half a gap past its row, but never out of the
      // array's box (the first and last rows without rules have no gap
      // beyond them).
      const int top = Clamp(std::min<int64_t>(int64_t(y) + c, int64_t(a->GetY()) + a->GetExtent().height));
      const int bottom = Clamp(std::max<int64_t>(int64_t(y) - d - h - c, int64_t(a->GetY()) - a->GetExtent().depth));
      ctx->MoveTo(b, top);
      ctx->LineTo(b, bottom);
      gap = (m == 0 ? c : 2 * c) - step;
      x += step;
    } else if (item.kind == TArraySpecItem::kAt) {
      item.node->SetPosition(Clamp(x), baseline);
      item.node->Draw(ctx);
      gap = 0;
      x += item.node->GetExtent().width;
    } else if (item.IsColumnEntry()) {
      if (n >= int(row.size()) || m >= columns) break;
      TFmtNode* cell = row[size_t(n)];
      TFmtNode* multicolumn = FindMulticolumn(cell);
      int64_t left = x + gap;
      int64_t advance = a->ColumnWidth(m);
      int span = 1;
      if (multicolumn && MulticolumnSpan(multicolumn) > 0) {
        span = Span(multicolumn, m);
        const int64_t w = SpanWidth(m, span);
        const int64_t pad = MulticolumnPadding(multicolumn, m + span == columns);
        const int64_t own = multicolumn->GetExtent().width;
        if (pad + own < w) left += MulticolumnAlignment(multicolumn) * (w - pad - own) / 2;
        // X moves on as over the spanned columns and the gaps between
        // them, so the bars and cells after the span stand where they
        // stand in the other rows.
        advance = w - a->Separation(m + span) - (m == 0 ? a->Separation(0) : 0);
      } else {
        const int64_t spare = int64_t(a->ColumnWidth(m)) - cell->GetExtent().width;
        if (item.letter == 'c') left += spare / 2;
        if (item.letter == 'r') left += spare;
      }
      cell->SetPosition(Clamp(left), baseline);
      if (cell != multicolumn && multicolumn) multicolumn->SetPosition(Clamp(left), baseline);
      cell->Draw(ctx);
      x += advance + gap;
      ++n;
      m += span;
      gap = m >= columns ? c : 2 * c;
    }
  }
  y -= d + h + c;
}

void TArrayLayout::Draw() {
  const TFmtExtent& e = a->GetExtent();
  int y = Clamp(int64_t(a->GetY()) + e.height);
  const int r0 = a->RuleCount(0);
  if (r0 > 0) y -= (r0 - 1) * step + c;
  for (int i = 0; i < a->RowCount(); ++i) DrawRow(i, y);
}

// ----- The node's operations -----

TFmtExtent* TFmtArrayNode::ComputeExtent(TFmtContext* context) {
  TArrayLayout layout(this, context);
  layout.ComputeExtent();
  return &GetExtent();
}

void TFmtArrayNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  if (!m_hasSeparations) ComputeExtent(context);
  if (IsEmpty()) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  {
    std::unique_ptr<CPen> pen = CreateGeometricPen(GetMathMetrics().t, GetLineColor());
    CPen* previous = context->SelectPen(pen.get());
    TArrayLayout layout(this, context);
    layout.DrawFrameRules();
    layout.Draw();
    context->SelectPen(previous);
  }
}

void TFmtArrayNode::DrawArrayFrameRules(TFmtContext* context) {
  TArrayLayout layout(this, context);
  layout.DrawFrameRules();
}
