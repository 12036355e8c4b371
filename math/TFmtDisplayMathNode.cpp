/*
 * Reads, lays out, draws and writes back a displayed formula with an optional equation number. The
 * content lives in the inherited item list and the number in a separate owned list, so the walks
 * and DOM calls join the two into one child sequence. Parse fills both lists; ComputeExtent then
 * derives the formula's offset and width and the number's position, which Draw, hit testing and
 * the caret rely on, so layout has to come first. The node's own x leaves the offset out, and it
 * is added wherever the formula itself is meant.
 */
#include "math/TFmtDisplayMathNode.h"

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/FormatterSettings.h"
#include "format/LayoutMode.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/CDC.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"
#include "core/IFmtDocument.h"

IMPLEMENT_XTYPE(TFmtDisplayMathNode)

namespace {

bool IsWhiteCharacter(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The tokens that end a display (and, with NUMBERS, the ones that end the
// formula and begin its number).
TTokenHandlers DisplayHandlers(bool numbers) {
  // Answer 1 marks a token that ends the list. That token is still unread when ParseTokens
  // returns, so Parse fetches it to learn which one it was. Ordinary tokens answer 2.
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource* s) {
    const char c = token->GetCharacter();
    // A stray closing brace is reported and then answered like white space, so it does not end the
    // display.
    if (c == '}') {
      s->ReportErrorId(kMsgUnmatchedBraceInMath);
      return 3;
    }
    return IsWhiteCharacter(c) ? 3 : 2;
  };
  handlers.controlCharacter = [](TTexToken* token, TTexTokenSource*) {
    return token->GetControlCharacter() == ']' ? 1 : 2;
  };
  handlers.sequence = [](TTexToken* token, TTexTokenSource*) { return token->IsSequence(g_symTwoDollars) ? 1 : 2; };
  const char* endDisplayMath = InternSymbol("enddisplaymath");
  const char* endEquation = InternSymbol("endequation");
  const char* eqno = InternSymbol("eqno");
  const char* leqno = InternSymbol("leqno");
  // The captures are copies because the handlers are returned and outlive these locals. Without
  // numbers, an \eqno met inside a number answers 2 and does not begin a second one.
  handlers.controlSequence = [=](TTexToken* token, TTexTokenSource*) {
    if (token->IsControlSequence(endDisplayMath) || token->IsControlSequence(endEquation)) return 1;
    if (numbers && (token->IsControlSequence(eqno) || token->IsControlSequence(leqno))) return 1;
    return 2;
  };
  return handlers;
}

// Zero without a current font, which makes the space above and below a display zero as well.
int FontHeight() {
  TSizedFont* font = GetCurrentSizedFont();
  return font ? font->GetHeight() : 0;
}

TFmtNode* ParseDisplayMathEnvironment(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtDisplayMathNode(TFmtDisplayMathNode::kDisplayMath), source);
}

}  // namespace

void TFmtDisplayMathNode::RegisterType(XType& t) {
  t.Describe({"TFmtDisplayMathNode", "display-math", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtMathNode::classType,
              // The factory's argument is a name (an element's name when the
              // DOM makes the node): "\\[" makes the display of \[, whose
              // maker lives in a library below this one; any other a $$ one.
              [](const void* name) -> XObject* {
                // This compares addresses, not text, so the name must come from InternSymbol; the
                // same characters stored elsewhere would make a $$ display.
                const bool bracket = name && static_cast<const char*>(name) == InternSymbol("\\[");
                return new TFmtDisplayMathNode(bracket ? kLBracket : kDollarDollar);
              },
              &xdom::ToOwnInterface<TFmtDisplayMathNode>, &xdom::FromOwnInterface, XType::kTakesName});
}

void RegisterDisplayMathPrimitives() {
  RegisterPrimitive("begindisplaymath", &ParseDisplayMathEnvironment);
  RegisterPrimitive("beginequation", &ParseDisplayMathEnvironment);
}

TFmtDisplayMathNode::TFmtDisplayMathNode(int kind) : m_kind(kind) {}

// The side and inline flags are masked out of the source and the changed flag is added: 0x05
// becomes 0x07. The copied content width matters when the next layout skips the content, since it
// is then used as it stands.
TFmtDisplayMathNode::TFmtDisplayMathNode(const TFmtDisplayMathNode& source)
    : TFmtMathNode(source),
      m_kind(source.m_kind),
      m_displayFlags(uint8_t((source.m_displayFlags & (kNumberLeft | kInline)) | kChanged)),
      m_numberX(source.m_numberX),
      m_indent(source.m_indent),
      m_contentWidth(source.m_contentWidth) {
  if (source.m_number) ReplaceOwnedChild(m_number, source.m_number->Duplicate());
}

TFmtDisplayMathNode::~TFmtDisplayMathNode() { ReplaceOwnedChild<TFmtCompoundNode>(m_number, nullptr); }

XObject* TFmtDisplayMathNode::Clone() const { return new TFmtDisplayMathNode(*this); }

TFmtDisplayMathNode* TFmtDisplayMathNode::Duplicate() { return static_cast<TFmtDisplayMathNode*>(Clone()); }

// The changed flag is needed because recompose modes 0 and 1 otherwise keep the old content
// layout.
void TFmtDisplayMathNode::SetNumber(TFmtCompoundNode* number, bool left) {
  ReplaceOwnedChild(m_number, number);
  SetDisplayFlag(kNumberLeft, left);
  SetDisplayFlag(kChanged, true);
}

// An empty list, as an \eqno with nothing after it leaves, counts as no number for layout, drawing
// and writing, though the child walks below still hand it out.
bool TFmtDisplayMathNode::HasNumber() const { return m_number && !m_number->IsEmpty(); }

// TeX puts \abovedisplayskip (12pt plus 3pt minus 9pt at 10pt) above a
// display and \belowdisplayskip below; here the space above is a third of
// the font's height and the space below a sixth.
int TFmtDisplayMathNode::GetSpaceBelow() { return FontHeight() / 6; }

int TFmtDisplayMathNode::GetSpaceAbove() { return FontHeight() / 3; }

// The y axis points up, so the top adds the height and the bottom subtracts the depth. With x 100,
// offset 50 and content width 300 the box runs from 150 to 450. Height and depth may be the
// number's, since layout raises them to the larger of the two.
void TFmtDisplayMathNode::GetBoundingRect(RECT* rect) {
  const TFmtExtent& e = GetExtent();
  rect->left = SaturatedAdd(GetX(), m_indent);
  rect->top = SaturatedAdd(GetY(), e.height);
  rect->right = SaturatedAdd(rect->left, m_contentWidth);
  rect->bottom = SaturatedSubtract(GetY(), e.depth);
}

// The content's box, moved in by the offset and as wide as the content.
BOOL TFmtDisplayMathNode::HitTest(POINT point) {
  const TFmtExtent& e = GetExtent();
  // The stored extent's width also covers the offset and a number at the right, so a box with the
  // content's width alone is built for the test.
  const TFmtExtent content(e.height, e.depth, m_contentWidth);
  return content.ExtentContainsPoint(POINT{SaturatedAdd(GetX(), m_indent), GetY()}, point) != 0;
}

BOOL TFmtDisplayMathNode::GetCaretPoint(POINT* point) {
  const BOOL answer = TFmtNode::GetCaretPoint(point);
  point->x = SaturatedAdd(point->x, m_indent);
  return answer;
}

// The number is not in the inherited list, so it is recognised first and ends the walk. With empty
// content the walk starts at the number; without a number the null pointer ends it.
TFmtNode* TFmtDisplayMathNode::NextChild(TFmtNode* child) {
  if (child && child == m_number) return nullptr;
  TFmtNode* next = TFmtCompoundNode::NextChild(child);
  return next ? next : m_number;
}

// Null asks for the last child, which is the number if there is one. Stepping back from the number
// asks the base for its own last item.
TFmtNode* TFmtDisplayMathNode::PreviousChild(TFmtNode* child) {
  if (!child && m_number) return m_number;
  if (child && child == m_number) return TFmtCompoundNode::PreviousChild(nullptr);
  return TFmtCompoundNode::PreviousChild(child);
}

bool TFmtDisplayMathNode::IsNumber(XDomNode* child) const {
  return m_number && child && ToFmtNode(GetOuterOf(child)) == m_number;
}

XDomNode* TFmtDisplayMathNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  // The base list does not contain the number, so it cannot serve as a reference there; null
  // appends at the end of the content, just in front of the number.
  return TFmtCompoundNode::InsertBeforeImpl(newChild, IsNumber(refChild) ? nullptr : refChild);
}

// A node that replaces the number joins the end of the content and does not become the new number,
// so the display is left unnumbered.
XDomNode* TFmtDisplayMathNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  if (!IsNumber(oldChild)) return TFmtCompoundNode::ReplaceChildImpl(newChild, oldChild);
  TFmtCompoundNode::InsertBeforeImpl(newChild, nullptr);
  return RemoveChildImpl(oldChild);
}

XDomNode* TFmtDisplayMathNode::RemoveChildImpl(XDomNode* oldChild) {
  if (!IsNumber(oldChild)) return TFmtCompoundNode::RemoveChildImpl(oldChild);
  DetachChildNode(m_number);
  // Cleared directly after detaching, so the destructor no longer releases a node that the caller
  // still holds through oldChild.
  m_number = nullptr;
  SetDisplayFlag(kChanged, true);
  return oldChild;
}

TFmtNode* TFmtDisplayMathNode::Parse(TTexTokenSource* source) {
  // The math flag comes back also when an \input that has not arrived
  // unwinds the reading.
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() {
      source->SetMath(previous);
      // Back in text the scanner continues in mid-line, where a line end counts as a blank;
      // WriteLaTeX hides the one after its closer for this reason.
      if (!previous) source->SetScanState(kScanMidLine);
    }
  } restore{source, source->IsMath()};
  source->SetMath(TRUE);
  const TTokenHandlers content = DisplayHandlers(true);
  int stop = 0;
  ParseTokens(source, &stop, &content);
  if (stop != kListEndedByHandler) return this;
  // Takes the token that stopped the list. A real closer finishes the display here; only \eqno or
  // \leqno leads on to a number. In "$$x \eqno 1$$" the first list stops at \eqno and the second
  // at the closing $$.
  TTexTokenPtr closer = source->GetToken(TRUE, TRUE);
  const bool left = closer && closer->IsControlSequence(InternSymbol("leqno"));
  if (!closer || !(left || closer->IsControlSequence(InternSymbol("eqno")))) return this;
  closer.reset();
  auto* number = new TFmtCompoundNode;
  // Attached before it is read, so the display already owns the number if the reading unwinds.
  SetNumber(number, left);
  const TTokenHandlers numberHandlers = DisplayHandlers(false);
  number->ParseTokens(source, &stop, &numberHandlers);
  if (stop == kListEndedByHandler) source->GetToken(TRUE, TRUE);
  return this;
}

// Shared by layout and drawing so that both use the same style and font. Both callers open a group
// scope first. If the math italic slot has no font, the current one stays.
void TFmtDisplayMathNode::EnterDisplay(TFmtContext* context) {
  context->SetCaseMode(kCaseNone);
  context->SetMathStyle(kStyleDisplay);
  TFontFamily* table = GetFontTable();
  if (TFontFamily* mathItalic = table ? table->FontForSlot(kSlotMathItalic) : nullptr) mathItalic->MakeCurrent(context);
}

// Recompose mode 2 (skipped) keeps the content's layout; modes 0 (up to
// date) and 1 lay out again only a display marked changed, as a new one is.
bool TFmtDisplayMathNode::ContentNeedsLayout(TFmtContext* context) const {
  IFmtDocument* document = context->GetDocument();
  // Without a document the mode counts as 3, which lays the content out every time.
  const int mode = document ? document->GetRecomposeMode() : 3;
  if (mode == 2) return false;
  if (mode == 0 || mode == 1) return (m_displayFlags & kChanged) != 0;
  return true;
}

TFmtExtent* TFmtDisplayMathNode::ComputeExtent(TFmtContext* context) {
  if (IsInline()) {
    TFmtMathNode::ComputeExtent(context);
    m_numberX = m_indent = 0;
    m_contentWidth = GetExtent().width;
    return &GetExtent();
  }
  TLayoutModeScope mode(kLayoutDisplayMath);
  TFmtGroupScope group(context);
  EnterDisplay(context);
  TFmtExtent& extent = GetExtent();
  if (ContentNeedsLayout(context)) {
    TFmtCompoundNode::ComputeExtent(context);
    // Kept apart because extent.width is overwritten below with a total that includes the offset
    // and number; a later pass that skips the content starts from this value.
    m_contentWidth = extent.width;
  }
  SetDisplayFlag(kChanged, false);
  m_numberX = 0;
  m_indent = 0;
  const int available = context->GetRightMargin() - context->GetLeftMargin();
  // With 5000 available and a formula 2000 wide the offset is 1500; a formula wider than the line
  // starts at 0.
  if (GetCenterMathDisplays()) m_indent = MaxInt(0, (available - m_contentWidth) / 2);
  if (HasNumber()) {
    const TFmtExtent* n = context->IsRecompositionSkipped() ? &m_number->GetExtent() : m_number->ComputeExtent(context);
    const int gap = context->Quads(2);
    if (m_displayFlags & kNumberLeft) {
      // The number stands at x 0, so the formula begins no closer than the number's width plus the
      // gap. Centring wins when it already leaves more room.
      m_indent = MaxInt(m_indent, SaturatedAdd(n->width, gap));
    } else {
      // First the nearest allowed place, then a push to the right margin. With 5000 available,
      // offset 1500, width 2000, gap 240 and a number 400 wide this gives 3740; the spare 860
      // moves it to 4600, ending at 5000. Without spare room it stays put and may pass the margin.
      m_numberX = SaturatedAdd(SaturatedAdd(m_indent, gap), m_contentWidth);
      const int spare = available - m_numberX - n->width;
      if (spare > 0) m_numberX += spare;
    }
    if (n->height > extent.height) extent.height = n->height;
    if (n->depth > extent.depth) extent.depth = n->depth;
    extent.width = m_numberX > 0 ? SaturatedAdd(m_numberX, n->width) : SaturatedAdd(m_contentWidth, m_indent);
  } else {
    extent.width = SaturatedAdd(m_contentWidth, m_indent);
  }
  return &extent;
}

void TFmtDisplayMathNode::Draw(TFmtContext* context) {
  if (IsInline()) {
    TFmtMathNode::Draw(context);
    return;
  }
  if (!NeedsDrawing(context)) return;
  TLayoutModeScope mode(kLayoutDisplayMath);
  TFmtGroupScope group(context);
  EnterDisplay(context);
  const TFmtExtent& e = GetExtent();
  if (GetColorSwitch() && !context->GetBackgroundSet() &&
      GetStyleBackground(kColorStandardMath) != GetStyleBackground(kColorStandard)) {
    // The display's background runs across the line, one point beyond its box.
    const int p = UnitsPerPoint();
    RECT rect{context->GetLeftMargin(), GetY() + e.height + p, context->GetRightMargin(), GetY() - e.depth - p};
    CBrush brush(GetStyleBackground(kColorStandardMath));
    context->FillRect(rect, &brush);
  }
  if (!context->GetColorLocked()) SetCurrentTextColor(context, GetStyleForeground(kColorStandardMath));
  if (HasNumber()) {
    // Placed from the unshifted x, because m_numberX already includes the offset for a number at
    // the right.
    m_number->SetPosition(SaturatedAdd(GetX(), m_numberX), GetY());
    m_number->Draw(context);
  }
  const int x = GetX();
  // The base draws from the node's x, so the offset is lent to it for this call only. Left in
  // place, it would be counted twice by the bounding box, hit test and caret, and would grow with
  // each redraw.
  SetX(SaturatedAdd(x, m_indent));
  TFmtCompoundNode::Draw(context);
  SetX(x);
}

void TFmtDisplayMathNode::GetText(CString& text) {
  if (!HasNumber()) {
    TFmtCompoundNode::GetText(text);
    return;
  }
  const bool left = (m_displayFlags & kNumberLeft) != 0;
  if (left) {
    m_number->GetText(text);
    text += ' ';
    TFmtCompoundNode::GetText(text);
  } else {
    TFmtCompoundNode::GetText(text);
    text += ' ';
    m_number->GetText(text);
  }
}

void TFmtDisplayMathNode::WriteLaTeX(CString& text, int& column) {
  switch (m_kind) {
    case kDollarDollar:
      text += "%\n$$\n";
      break;
    case kDisplayMath:
      text += "%\n\\begin{displaymath}\n";
      break;
    case kEquation:
      text += "%\n\\begin{equation}\n";
      break;
    case kLBracket:
      text += "%\n\\[\n";
      break;
    default:
      break;
  }
  column = 0;
  TFmtCompoundNode::WriteLaTeX(text, column);
  if (HasNumber()) {
    // An empty display's number stays off a line of its own: an empty line
    // would be read as a paragraph's end.
    EnsureLineStart(text, column);
    const char* keyword = (m_displayFlags & kNumberLeft) ? "\\leqno " : "\\eqno ";
    text += keyword;
    // The length of the keyword just written, its blank included, so that the number's writer
    // continues from the right column.
    column = (m_displayFlags & kNumberLeft) ? 7 : 6;
    m_number->WriteLaTeX(text, column);
  }
  EnsureLineStart(text, column);
  // The line end after the display is hidden: the reader would keep it
  // as a blank before what follows.
  switch (m_kind) {
    case kDollarDollar:
      text += "$$%\n";
      break;
    case kDisplayMath:
      text += "%\n\\end{displaymath}%\n";
      break;
    case kEquation:
      text += "%\n\\end{equation}%\n";
      break;
    case kLBracket:
      text += "\\]%\n";
      break;
    default:
      break;
  }
  column = 0;
}
