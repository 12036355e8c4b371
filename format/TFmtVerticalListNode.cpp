#include "format/TFmtVerticalListNode.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FormatMessages.h"
#include "format/LayoutMode.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtVerticalListNode)
IMPLEMENT_XTYPE(TFmtMiniPageNode)

namespace {

TFmtNode* At(const XObList& list, POSITION pos) { return static_cast<TFmtNode*>(static_cast<const CObList&>(list).GetAt(pos)); }

bool HasNameFlag(const char* name, const char* key) {
  auto* flag = name ? dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, key)) : nullptr;
  return flag && flag->m_flag;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

int UnitsPerPointOfPreferences() {
  TFontPreferences* prefs = GetFontPreferences();
  return prefs ? prefs->GetUnitsPerPoint() : UnitsPerPoint();
}

}  // namespace

void RegisterParagraphNameTables() {
  static const char* const kVertical[] = {"algemorLink", "hrule", "maketitle"};
  static const char* const kStarters[] = {"bibitem", "indent", "item", "noindent", "paragraph", "subparagraph"};
  static const char* const kEnders[] = {
      "begincenter",     "endcenter",     "begindescription", "enddescription",       "beginenumerate",
      "endenumerate",    "beginflushleft", "endflushleft",    "beginflushright",      "endflushright",
      "beginitemize",    "enditemize",    "beginlist",        "endlist",              "beginoutline",
      "endoutline",      "beginquotation", "endquotation",    "beginquote",           "endquote",
      "beginsloppypar",  "endsloppypar",  "begintabbing",     "beginthebibliography", "endthebibliography",
      "bigbreak",        "bigskip",       "goodbreak",        "hrule",                "maketitle",
      "medbreak",        "medskip",       "smallbreak",       "smallskip",            "vskip",
      "vspace",          "vspace*"};
  static const char* const kAnywhere[] = {
      "aboveTopic", "aboveTopicUnparsed", "addtolength", "alias", "author", "backgroundcolor", "backgroundimage",
      "backgroundsound", "bf", "bibfile", "caption", "centering", "color", "date", "em", "expandalias",
      "footnotesize", "hbox", "huge", "Huge", "includeaudio", "includegraphics", "index", "it", "label", "LARGE",
      "Large", "large", "let", "linkTarget", "mit", "newlength", "newmenu", "newQuorvexPrimitive", "newtheorem",
      "nextTopic", "nextTopicUnparsed", "nocaret", "normalsize", "pagecolor", "previousTopic",
      "previousTopicUnparsed", "ProvidesFeature", "raggedleft", "raggedright", "relax", "RequiresFeature", "rm",
      "sc", "scriptscriptsize", "scriptsize", "setcounter", "setlength", "sf", "sl", "small", "special", "tiny",
      "title", "TrueTypeTextFont", "tt", "usecounter", "usemenu", "windowTitle"};
  for (const char* name : kVertical) SetSymbolFlag(InternSymbol(name), g_symVERTICALLIST);
  for (const char* name : kStarters) SetSymbolFlag(InternSymbol(name), g_symPARAGRAPHSTARTER);
  for (const char* name : kEnders) SetSymbolFlag(InternSymbol(name), g_symPARAGRAPHENDER);
  for (const char* name : kAnywhere) SetSymbolFlag(InternSymbol(name), g_symGOESANYWHERE);
}

// ---------------------------------------------------------------------------
// Vertical lists

void TFmtVerticalListNode::RegisterType(XType& t) {
  t.Describe({"TFmtVerticalListNode", "vertical-list", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCompoundNode::classType,
              [](const void*) -> XObject* { return new TFmtVerticalListNode; },
              &xdom::ToOwnInterface<TFmtVerticalListNode>, &xdom::FromOwnInterface});
}

TFmtVerticalListNode::TFmtVerticalListNode() = default;

TFmtVerticalListNode::TFmtVerticalListNode(int position) : m_position(position) {}

TFmtVerticalListNode::TFmtVerticalListNode(const TFmtVerticalListNode& source)
    : TFmtCompoundNode(source),
      m_position(source.m_position),
      m_listFlags(uint8_t(source.m_listFlags & (kVerbatim | kBody))),
      m_baselineOffset(source.m_baselineOffset),
      m_boxCommand(source.m_boxCommand),
      m_writer(source.m_writer) {}

XObject* TFmtVerticalListNode::Clone() const { return new TFmtVerticalListNode(*this); }

TFmtVerticalListNode* TFmtVerticalListNode::Duplicate() { return static_cast<TFmtVerticalListNode*>(Clone()); }

BOOL TFmtVerticalListNode::IsEmpty() {
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos; items.GetNext(pos))
    if (!At(items, pos)->IsEmpty()) return FALSE;
  return TRUE;
}

// The list remembers where the last answer stood: a walk costs one step a child.
TFmtNode* TFmtVerticalListNode::NextChild(TFmtNode* child) { return static_cast<TFmtNode*>(ItemList().Step(child, true)); }

TFmtNode* TFmtVerticalListNode::PreviousChild(TFmtNode* child) {
  return static_cast<TFmtNode*>(ItemList().Step(child, false));
}

void TFmtVerticalListNode::AdoptItem(TFmtNode* item) {
  m_listFlags = uint8_t(m_listFlags & ~kStacked);
  TFmtCompoundNode::AdoptItem(item);
}

// Each child's band, from its depth below to its height above its
// baseline, lies at or below the band of the child before it. Every hit
// test of a child lies within its band, so only the children whose bands
// hold a point can answer it, and they stand next to one another.
void TFmtVerticalListNode::SetStacked() {
  m_listFlags = ChildrenStacked() ? uint8_t(m_listFlags | kStacked) : uint8_t(m_listFlags & ~kStacked);
}

bool TFmtVerticalListNode::ChildrenStacked() {
  int64_t above = INT64_MAX;
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* item = At(items, pos);
    items.GetNext(pos);
    const TFmtExtent& e = item->GetExtent();
    if (e.height < 0 || e.depth < 0) return false;
    const int64_t top = int64_t(item->GetY()) + e.height;
    if (top > above) return false;
    above = int64_t(item->GetY()) - e.depth;
  }
  return true;
}

TFmtNode* TFmtVerticalListNode::ChildAtPoint(POINT point) {
  if (!(m_listFlags & kStacked)) return TFmtCompoundNode::ChildAtPoint(point);
  XObList& items = ItemList();
  POSITION pos = items.RememberedPosition();
  if (!pos) pos = items.GetHeadPosition();
  if (!pos) return nullptr;
  auto top = [&](POSITION at) { return int64_t(At(items, at)->GetY()) + At(items, at)->GetExtent().height; };
  auto bottom = [&](POSITION at) { return int64_t(At(items, at)->GetY()) - At(items, at)->GetExtent().depth; };
  const int64_t y = point.y;
  // Up while the child's band lies wholly below the point; up again while
  // the child before holds the point too; then down past bands wholly
  // above it. The children whose bands hold the point follow from there.
  for (POSITION previous = pos; top(pos) < y;) {
    items.GetPrev(previous);
    if (!previous) break;
    pos = previous;
  }
  for (POSITION previous = pos;;) {
    items.GetPrev(previous);
    if (!previous || bottom(previous) > y) break;
    pos = previous;
  }
  while (pos && bottom(pos) > y) items.GetNext(pos);
  for (; pos && top(pos) >= y && bottom(pos) <= y; items.GetNext(pos)) {
    if (At(items, pos)->HitTest(point)) {
      items.Remember(pos);
      return At(items, pos);
    }
  }
  return nullptr;
}

TFmtNode* TFmtVerticalListNode::ChildAtY(POINT point) {
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos; items.GetNext(pos)) {
    TFmtNode* child = At(items, pos);
    if (child->GetY() - child->GetExtent().depth <= point.y) return child;
  }
  return nullptr;
}

namespace {

// A box shows its material in the line (\LaTeX is one): where no paragraph
// is open it begins one, as a letter would, so that the text after it
// stays in its line.
bool IsInlineBox(TFmtNode* node) { return node->GetCommandName() == InternSymbol("hbox"); }

// A blank read where no paragraph is open (after an environment's end, or
// after a group at the start of a paragraph) starts none: TeX drops spaces
// in vertical mode.
bool IsBlankOutsideParagraph(TFmtNode* node) {
  if (node->IsDiscardableSpace()) return true;
  return node->GetType() == &TFmtGlueNode::classType && static_cast<TFmtGlueNode*>(node)->GetKind() == kGlueTextSpace;
}

}  // namespace

// Each run of inline material becomes a paragraph. Groups and plain lists
// are dissolved, so that block material inside them reaches this list; the
// group markers keep a group's scope and travel with their neighbours.
void TFmtVerticalListNode::BuildParagraphs(TFmtCompoundNode* list) {
  DeleteItems();
  if (!list) return;
  TFmtCompoundNode* cur = new TFmtCompoundNode;
  bool par = false;
  // Whether the paragraph holds anything but commands that show nothing
  // (an unknown command, a group's end): until it does, TeX is still
  // between paragraphs and drops blanks.
  bool material = false;
  auto flush = [&] {
    if (cur->IsEmpty())
      TFmtNode::DeleteNode(cur);
    else
      InsertLastItem(cur);
    cur = nullptr;
  };
  auto keepInPlace = [&](TFmtNode* q) {
    if (!cur->IsEmpty())
      cur->InsertLastItem(q);
    else
      InsertLastItem(q);
  };
  auto startParagraph = [&] {
    flush();
    cur = new TFmtParagraphNode;
    par = true;
    material = false;
  };
  auto startPlain = [&] {
    flush();
    cur = new TFmtCompoundNode;
    par = false;
    material = false;
  };
  while (TFmtNode* q = list->DetachFirstItem()) {
    const char* name = q->GetCommandName();
    if (q->IsControlSequence(g_sym_par) || q->IsControlSequence(g_sym_endgraf)) {
      startParagraph();
      TFmtNode::DeleteNode(q);
    } else if (HasNameFlag(name, g_symPARAGRAPHSTARTER)) {
      startParagraph();
      cur->AppendItem(q);
      material = true;
    } else if (HasNameFlag(name, g_symPARAGRAPHENDER)) {
      keepInPlace(q);
      startPlain();
    } else if (q->IsBlockLevel()) {
      startPlain();
      AppendItem(q);
    } else if (q->GoesAnywhere() && !IsInlineBox(q)) {
      keepInPlace(q);
    } else if (!material && IsBlankOutsideParagraph(q)) {
      TFmtNode::DeleteNode(q);
    } else if (q->GetType() == &TFmtCompoundNode::classType || q->IsPlainGroup()) {
      // A plain list (known by its class record) or a group gives up its items.
      const bool group = q->IsPlainGroup();
      auto* inner = static_cast<TFmtCompoundNode*>(q);
      if (group) list->InsertFirstItem(new TFmtControlSequenceNode(g_symENDGROUP));
      while (TFmtNode* item = inner->DetachLastItem()) list->PrependItem(item);
      if (group) list->InsertFirstItem(new TFmtControlSequenceNode(g_symBEGINGROUP));
      TFmtNode::DeleteNode(q);
    } else {
      if (!par) startParagraph();
      cur->AppendItem(q);
      if (q->GetType() != &TFmtControlSequenceNode::classType) material = true;
    }
  }
  flush();
  TFmtNode::DeleteNode(list);
}

void TFmtVerticalListNode::DropAfterEnddocument() {
  const char* enddocument = InternSymbol("enddocument");
  XObList& items = ItemList();
  POSITION pos = items.GetHeadPosition();
  while (pos && !At(items, pos)->IsControlSequence(enddocument)) items.GetNext(pos);
  if (!pos) return;
  TFmtNode* end = At(items, pos);
  while (GetLastItem() != end) DeleteChildNode(RemoveLastItem());
}

TFmtExtent* TFmtVerticalListNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& own = GetExtent();
  own.Set(0, 0, 0);
  if (IsEmpty()) return &own;
  const int savedLeft = context->GetLeftMargin();
  const int left = GetX();
  context->SetLeftMargin(left);
  TFmtGroupScope group(context);
  IFmtDocument* document = context->GetDocument();
  const bool printing = context->IsPrinting() && document;
  const bool body = (m_listFlags & kBody) != 0;
  int top = GetY();
  if (m_listFlags & kVerbatim) {
    own.depth += 3 * UnitsPerPointOfPreferences();
    top -= 3 * UnitsPerPointOfPreferences();
  }
  if (body) {
    DropAfterEnddocument();
    if (printing) document->AppendFootnotes();
  }
  const char* label = InternSymbol("label");
  int pending = 0;
  bool spaced = false;
  int page = 1;
  TFmtNode* last = nullptr;
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    TFmtNode* q = At(items, pos);
    items.GetNext(pos);
    last = q;
    if (body && q->GetCommandName() != label) context->SetLabelTarget(q);
    if (spaced) pending = SaturatedAdd(pending, q->GetSpaceAbove());
    TFmtPageBreakNode* pageBreak = nullptr;
    if (printing) {
      q->SetPosition(left, SaturatedToInt(int64_t(top) - q->GetExtent().height - pending));
      pageBreak = context->CreatePageBreakAfter(q);
    }
    q->SetPosition(left, SaturatedSubtract(top, pending));
    const TFmtExtent r = *q->ComputeExtent(context);
    if (printing && CheckedCast<TFmtPageBreakNode>(q)) {
      document->AddPageStart(q);
      ++page;
    }
    own.GrowWidth(r.width);
    q->SetY(SaturatedToInt(int64_t(top) - pending - r.height));
    pending = SaturatedToInt(int64_t(pending) + r.height + r.depth);
    if (printing && !document->IsWithinPage(page, SaturatedSubtract(top, pending))) ++page;
    if (pending > 0) {
      own.depth = SaturatedAdd(own.depth, pending);
      top = SaturatedSubtract(top, pending);
      pending = 0;
      spaced = true;
    }
    if (!body) pending = SaturatedAdd(pending, q->GetSpaceBelow());
    if (pageBreak) {
      if (document->GetPageCount() < page) {
        document->AddPageStart(pageBreak);
        // The item keeps its place while it is laid out.
        if (q->GetParent() == this) {
          static_cast<CObList&>(items).InsertBefore(here, pageBreak);
          AdoptItem(pageBreak);
        } else {
          InsertItemBefore(q, pageBreak);
        }
      } else {
        TFmtNode::DeleteNode(pageBreak);
      }
    }
    if (printing && !document->IsWithinPage(page, SaturatedSubtract(top, pending))) ++page;
  }
  // Items as tall as the int range (a rule of 10^20 points) stack up to
  // the range's edge: the sums saturate.
  int e = 0;
  if (m_position == kPositionBottom && last)
    e = SaturatedSubtract(own.depth, last->GetExtent().depth);
  else if (m_position == kPositionCenter)
    e = SaturatedToInt((int64_t(own.depth) - own.height) / 2);
  m_baselineOffset = e;
  own.Set(SaturatedAdd(own.height, e), SaturatedSubtract(own.depth, e), own.width);
  SetStacked();
  context->SetLeftMargin(savedLeft);
  return &own;
}

void TFmtVerticalListNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context) || IsEmpty()) return;
  const int savedLeft = context->GetLeftMargin();
  context->SetLeftMargin(GetX());
  TFmtGroupScope group(context);
  IFmtDocument* document = context->GetDocument();
  const bool body = (m_listFlags & kBody) != 0;
  int b = m_baselineOffset;
  int top = SaturatedAdd(GetY(), b);
  if (m_listFlags & kVerbatim) top -= 3 * UnitsPerPointOfPreferences();
  TFmtNode* first = nullptr;
  TFmtNode* last = nullptr;
  const int page = context->GetCurrentPage();
  const bool printing = context->IsPrinting() && document;
  if (printing) {
    first = context->NodeBelowOnPage(this, page);
    last = context->NodeBelowOnPage(this, page + 1);
    if (first && page >= 2) context->RestoreStateForPage(page);
    if (body && page >= 2) b = SaturatedToInt(int64_t(b) + document->GetPageTop(1) - document->GetPageTop(page));
  }
  const char* label = InternSymbol("label");
  int pending = 0;
  bool spaced = false;
  bool drawing = first == nullptr;
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    TFmtNode* s = At(items, pos);
    items.GetNext(pos);
    if (s == first) drawing = true;
    if (!drawing) continue;
    if (body && s->GetCommandName() != label) context->SetLabelTarget(s);
    if (spaced) pending = SaturatedAdd(pending, s->GetSpaceAbove());
    const TFmtExtent& e = s->GetExtent();
    if (body) {
      if (!CheckedCast<TFmtPageBreakNode>(s)) {
        const int y = s->GetY();
        s->SetY(SaturatedAdd(y, b));
        s->Draw(context);
        s->SetY(y);
      }
    } else {
      s->SetY(SaturatedToInt(int64_t(top) - pending - e.height));
      s->Draw(context);
    }
    const int f = SaturatedToInt(int64_t(e.height) + pending + e.depth);
    if (f > 0) {
      top = SaturatedSubtract(top, f);
      pending = 0;
    } else {
      pending = f;
    }
    if (!body) pending = SaturatedAdd(pending, s->GetSpaceBelow());
    spaced = spaced || f > 0;
    if (s == last) break;
  }
  if (printing && body && page > 1) context->RestoreStateForPage(1);
  // Drawing places the children of a list that is not the body.
  if (!body) SetStacked();
  context->SetLeftMargin(savedLeft);
}

void TBlockText::Add(TFmtNode* block) {
  if (!block) return;
  // The line end goes in before the block writes into the text itself (no
  // copy of its text per level of nesting) and comes out again when the
  // block showed nothing.
  const bool separate = m_shown && m_text.GetLength() > 0 && m_text[m_text.GetLength() - 1] != '\n';
  if (separate) m_text += '\n';
  const int before = m_text.GetLength();
  block->GetText(m_text);
  if (m_text.GetLength() > before)
    m_shown = true;
  else if (separate)
    m_text.Delete(before - 1);
}

void TFmtVerticalListNode::GetText(CString& text) {
  TBlockText blocks(text);
  XObList& items = ItemList();
  for (POSITION pos = items.GetHeadPosition(); pos; items.GetNext(pos)) blocks.Add(At(items, pos));
}

// A command kept between two paragraphs (one that shows nothing, read
// after a blank line) would join the paragraph before it when read again:
// a \par ends that paragraph first.
void TFmtVerticalListNode::WriteItemsLaTeX(CString& text, int& column) {
  bool afterParagraph = false;
  for (POSITION pos = ItemList().GetHeadPosition(); pos;) {
    TFmtNode* item = At(ItemList(), pos);
    ItemList().GetNext(pos);
    const bool paragraph = item->GetType() == &TFmtParagraphNode::classType;
    if (afterParagraph && !paragraph && !item->IsBlockLevel()) {
      EnsureLineStartUnread(text, column);
      text += "\\par\n";
      column = 0;
    }
    item->WriteLaTeX(text, column);
    afterParagraph = paragraph;
  }
}

void TFmtVerticalListNode::WriteLaTeX(CString& text, int& column) {
  if (m_writer && m_writer(this, text, column)) return;
  if (!(m_listFlags & kVerbatim)) {
    if (m_boxCommand) {
      Append(text, column, "\\");
      Append(text, column, m_boxCommand);
      Append(text, column, "{");
    }
    WriteItemsLaTeX(text, column);
    if (m_boxCommand) Append(text, column, "}");
    return;
  }
  XObList& items = ItemList();
  if (items.IsEmpty()) return;
  std::vector<CString> lines;
  for (POSITION pos = items.GetHeadPosition(); pos; items.GetNext(pos)) {
    if (auto* line = CheckedCast<TFmtCompoundNode>(At(items, pos))) {
      // The list's own plain text of the line: a verbatim line's text
      // would end with a line break of its own.
      lines.emplace_back();
      line->TFmtCompoundNode::GetText(lines.back());
    }
  }
  // The reader makes a line of every source line before the end line, so a
  // blank line before it would come back as one more line at each reading.
  WriteVerbatimLines(lines, text, column);
}

// ---------------------------------------------------------------------------
// Minipages

void TFmtMiniPageNode::RegisterType(XType& t) {
  t.Describe({"TFmtMiniPageNode", "minipage", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtVerticalListNode::classType,
              [](const void*) -> XObject* { return new TFmtMiniPageNode; },
              &xdom::ToOwnInterface<TFmtMiniPageNode>, &xdom::FromOwnInterface});
}

TFmtMiniPageNode::TFmtMiniPageNode() : TFmtMiniPageNode(nullptr, kPositionTop) {}

TFmtMiniPageNode::TFmtMiniPageNode(TFmtUnitNode* width, int position)
    : TFmtVerticalListNode(position), m_width(width ? width : new TFmtUnitNode(1, 1, TFmtUnitNode::kIn)) {
  AdoptChildNode(m_width);
}

TFmtMiniPageNode::TFmtMiniPageNode(const TFmtMiniPageNode& source)
    : TFmtVerticalListNode(source), m_width(source.m_width->Duplicate()) {
  AdoptChildNode(m_width);
}

TFmtMiniPageNode::~TFmtMiniPageNode() {
  DeleteChildNode(m_width);
  m_width = nullptr;
}

XObject* TFmtMiniPageNode::Clone() const { return new TFmtMiniPageNode(*this); }

TFmtMiniPageNode* TFmtMiniPageNode::Duplicate() { return static_cast<TFmtMiniPageNode*>(Clone()); }

namespace {

// The margins of the minipage, text mode and, inside mathematics, the
// roman text family, for its layout and its drawing alike.
class TMiniPageScope {
 public:
  TMiniPageScope(TFmtMiniPageNode* node, int width, TFmtContext* context)
      : m_context(context), m_left(context->GetLeftMargin()), m_right(context->GetRightMargin()),
        m_inMath(IsMathLayout()), m_mode(kLayoutBoxText) {
    context->SetLeftMargin(node->GetX());
    context->SetRightMargin(SaturatedAdd(node->GetX(), width));
    m_group.emplace(context);
    if (m_inMath)
      if (TFontFamily* table = GetFontTable())
        if (TFontFamily* roman = table->FontForSlot(kSlotRoman)) roman->MakeCurrent(context);
  }
  ~TMiniPageScope() {
    m_group.reset();
    m_context->SetLeftMargin(m_left);
    m_context->SetRightMargin(m_right);
  }
  TMiniPageScope(const TMiniPageScope&) = delete;
  TMiniPageScope& operator=(const TMiniPageScope&) = delete;

 private:
  TFmtContext* m_context;
  int m_left;
  int m_right;
  bool m_inMath;
  TLayoutModeScope m_mode;
  std::optional<TFmtGroupScope> m_group;
};

}  // namespace

TFmtExtent* TFmtMiniPageNode::ComputeExtent(TFmtContext* context) {
  const int width = TFmtUnitNode::DeviceValue(m_width, context);
  {
    TMiniPageScope scope(this, width, context);
    TFmtVerticalListNode::ComputeExtent(context);
  }
  TFmtExtent& own = GetExtent();
  own.width = width;
  // A tabbing that is narrower than the minipage sets its width.
  auto* first = CheckedCast<TFmtParagraphNode>(GetFirstItem());
  if (first && !first->IsEmpty() && first->GetFirstItem()->SetsMiniPageWidth()) {
    const int tabbing = first->GetFirstItem()->GetExtent().width;
    if (tabbing < width) own.width = tabbing;
  }
  return &own;
}

void TFmtMiniPageNode::Draw(TFmtContext* context) {
  TMiniPageScope scope(this, TFmtUnitNode::DeviceValue(m_width, context), context);
  TFmtVerticalListNode::Draw(context);
}

// A minipage is a box in its line: the line ends around it are hidden, as
// TeX would read them as blanks beside it.
void TFmtMiniPageNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStartUnread(text, column);
  Append(text, column, "\\begin{minipage}");
  if (GetPosition() == kPositionTop) Append(text, column, "[t]");
  if (GetPosition() == kPositionBottom) Append(text, column, "[b]");
  Append(text, column, "{");
  m_width->WriteLaTeX(text, column);
  text += "}\n";
  column = 0;
  WriteItemsLaTeX(text, column);
  EnsureLineStart(text, column);
  Append(text, column, "\\end{minipage}");
  EnsureLineStartUnread(text, column);
}

TFmtNode* TFmtMiniPageNode::Parse(TTexTokenSource* source) {
  const char* endminipage = InternSymbol("endminipage");
  TTokenHandlers handlers;
  handlers.controlSequence = [endminipage](TTexToken* token, TTexTokenSource*) {
    return token->IsControlSequence(endminipage) ? 0 : 2;
  };
  const BOOL math = source->IsMath();
  source->SetMath(FALSE);
  auto* content = new TFmtCompoundNode;
  int stop = kListEndedWithInput;
  try {
    content->ParseTokens(source, &stop, &handlers);
  } catch (...) {
    source->SetMath(math);
    TFmtNode::DeleteNode(content);
    throw;
  }
  source->SetMath(math);
  if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndLookingForBrace);
  BuildParagraphs(content);
  return this;
}

// ---------------------------------------------------------------------------
// Primitives

namespace {

TFmtNode* ParseBox(TTexTokenSource* source, int position, const char* command) {
  TFmtNodePtr<TFmtVerticalListNode> list(new TFmtVerticalListNode(position));
  list->SetBoxCommand(command);
  TFmtNode* material = ReadArgument(source, TRUE);
  TFmtCompoundNode* content = nullptr;
  if (IsExactFmtClass(material, "TFmtCompoundNode")) {
    content = static_cast<TFmtCompoundNode*>(material);
  } else {
    content = new TFmtCompoundNode;
    content->InsertLastItem(material);
  }
  list->BuildParagraphs(content);
  return list.release();
}

TFmtNode* ParseVbox(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseBox(source, TFmtVerticalListNode::kPositionBottom, InternSymbol("vbox"));
}

TFmtNode* ParseVtop(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseBox(source, TFmtVerticalListNode::kPositionTop, InternSymbol("vtop"));
}

TFmtNode* ParseMinipage(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const int position = ReadBoxPosition(source, kMsgMinipagePosition);
  for (int i = 0; i < 2; ++i) TFmtNode::DeleteNode(ReadOptionalArgument(source, TRUE));
  auto* minipage = new TFmtMiniPageNode(ReadDimension(source), position);
  // Nested minipages count towards the reader's nesting bound; past it the
  // content is read by the enclosing list.
  TFmtNodePtr<> held(minipage);
  TFmtNode* result = ParseNested(minipage, source);
  held.release();
  return result;
}

}  // namespace

void RegisterVboxPrimitives() {
  RegisterPrimitive("vbox", &ParseVbox);
  RegisterPrimitive("vtop", &ParseVtop);
}

void RegisterMinipagePrimitive() { RegisterPrimitive("beginminipage", &ParseMinipage); }
