/*
 * Keeps a link's two owned sides, display and target, and turns an activation into scrolling or
 * navigation. The base link hands layout, drawing and text to its display, while the derived links
 * read the target to decide what activation does and how the link is written back as LaTeX. Both
 * side pointers are dereferenced without null checks, so code that empties a slot has to refill it
 * at once, which SetSlot does with an empty list. Activation calls back into the view through
 * IFmtLinkView, and the returned code tells the view what happened. SplitLinkContent works on a
 * complete link and consumes it when it splits.
 */
#include "format/TFmtLinkNode.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "core/DOMException.h"
#include "core/HostServices.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/FormulaWords.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtSequenceNode.h"

IMPLEMENT_XTYPE(TFmtLinkNode)
IMPLEMENT_XTYPE(TFmtSimpleLabelLinkNode)
IMPLEMENT_XTYPE(TFmtDocumentLinkNode)

namespace {

TFmtCompoundNode* AsList(TFmtNode* node) { return node ? CheckedCast<TFmtCompoundNode>(node) : nullptr; }

// Writes the name between the delimiters, so that it reads back as the
// same name where LINK stands (in a formula the reader drops white space);
// nothing for null.
void WriteDelimited(TFmtNode* link, const char* open, const char* name, const char* close, CString& text,
                    int& column) {
  // A missing name writes no delimiters at all, so an absent optional argument differs from an
  // empty one.
  if (!name) return;
  const CString written = TeXTextArgumentWhere(link, name, *open == '[');
  text += open;
  text += written;
  text += close;
  // The 2 stands for the delimiters, so open and close must be one character each. The length is
  // that of the converted name, which may be longer than the name passed in.
  column += 2 + written.GetLength();
}

}  // namespace

// ----- TFmtLinkNode -----

void TFmtLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtLinkNode", "link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtLinkNode>, &xdom::ToOwnInterface<TFmtLinkNode>, &xdom::FromOwnInterface});
}

TFmtLinkNode::TFmtLinkNode() : m_sourceUrl(ReadingRightsUrl()) {
  // Passing null makes SetSlot create an empty list, so both slots are filled before any other
  // method can run.
  SetSlot(m_display, nullptr);
  SetSlot(m_target, nullptr);
}

// Delegating first fills both slots with empty lists; a node that is given then replaces its list,
// and a null argument simply leaves it there.
TFmtLinkNode::TFmtLinkNode(TFmtNode* display, TFmtNode* target) : TFmtLinkNode() {
  if (display) SetSlot(m_display, display);
  if (target) SetSlot(m_target, target);
}

void TFmtLinkNode::SetDisplayAndTarget(TFmtNode* display, TFmtNode* target) {
  SetSlot(m_display, display);
  SetSlot(m_target, target);
}

// Only the pointers change places. Both nodes already belong to this link, so nothing is detached
// or deleted; going through SetSlot would delete the old occupants.
void TFmtLinkNode::SwapDisplayAndTarget() { std::swap(m_display, m_target); }

namespace {

// Whether the side writes its own braces: a plain group, or a list framed
// by the group markers (a braced argument of several items).
bool WritesBraces(TFmtNode* side) {
  if (side->WritesOwnDelimiters() || side->IsPlainGroup()) return true;
  if (side->GetType() != &TFmtCompoundNode::classType) return false;
  auto* list = static_cast<TFmtCompoundNode*>(side);
  TFmtNode* first = list->GetFirstItem();
  TFmtNode* last = list->GetLastItem();
  // Requiring two distinct items keeps a list holding a single marker from counting as framed.
  // Only the outermost items are looked at; markers between them are not matched up.
  return first && last && first != last && first->IsControlSequence(InternSymbol("_BEGINGROUP")) &&
         last->IsControlSequence(InternSymbol("_ENDGROUP"));
}

}  // namespace

// Adding braces around a side that brings its own would nest one level deeper with each write and
// read, {ab} becoming {{ab}}.
void TFmtLinkNode::WriteSide(TFmtNode* side, CString& text, int& column) {
  if (WritesBraces(side))
    side->WriteLaTeX(text, column);
  else
    side->WriteLaTeXGroup(text, column);
}

namespace {

// Text TeX reads back as the same characters: printable ASCII without the
// special characters, without a blank at either end or after a blank.
bool ReadsAsItself(const CString& text) {
  // The empty text is rejected here too, which also keeps the two index accesses within the
  // string.
  if (text.IsEmpty() || text[0] == ' ' || text[text.GetLength() - 1] == ' ') return false;
  char previous = 0;
  for (const char* p = text; *p; previous = *p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The cast to unsigned makes bytes from 0x80 up fail the upper bound instead of turning
    // negative. For example, "a b" passes, while "a  b" fails on its second blank and "a_b" on the
    // underscore.
    if (c < 0x20 || c >= 0x7F || std::strchr("\\{}$&#^_%~", c) || (c == ' ' && previous == ' ')) return false;
  }
  return true;
}

}  // namespace

void TFmtLinkNode::WriteTarget(CString& text, int& column) {
  CString plain;
  m_target->GetText(plain);
  CString latex;
  // The LaTeX goes to a scratch buffer with its own column, so nothing has to be taken back from
  // the output when the verbatim form is chosen instead.
  int latexColumn = 0;
  m_target->WriteLaTeX(latex, latexColumn);
  text += "{";
  column += 1;
  // Both tests are needed: equality shows that the target's own LaTeX adds no markup, and
  // ReadsAsItself that TeX would not reinterpret the characters. A target "paper.tex" whose LaTeX
  // is the same becomes {paper.tex}, while "my_file" goes to WriteVerbatim.
  if (latex == plain && ReadsAsItself(plain)) {
    text += latex;
    column += latex.GetLength();
  } else {
    WriteVerbatim(plain.Trim(), text, column, FALSE);
  }
  text += "}";
  column += 1;
}

// The source address is copied rather than asked of ReadingRightsUrl again, because a copy may be
// made when another source, or none, is being read. The source's slots must be filled, since both
// are duplicated without a check.
TFmtLinkNode::TFmtLinkNode(const TFmtLinkNode& source)
    : TFmtFixedSlots(source), m_enabled(source.m_enabled), m_sourceUrl(source.m_sourceUrl) {
  SetSlot(m_display, source.m_display->Duplicate());
  SetSlot(m_target, source.m_target->Duplicate());
}

TFmtLinkNode::~TFmtLinkNode() {
  m_enabled = FALSE;
  TFmtNode::DeleteNode(m_display);
  TFmtNode::DeleteNode(m_target);
}

XObject* TFmtLinkNode::Clone() const { return new TFmtLinkNode(*this); }

TFmtLinkNode* TFmtLinkNode::Duplicate() { return static_cast<TFmtLinkNode*>(Clone()); }

TFmtNode* TFmtLinkNode::DetachDisplay() {
  TFmtNode* display = m_display;
  DetachChildNode(display);
  // The slot is cleared before SetSlot refills it; otherwise the replacement would treat the
  // display now owned by the caller as the old child and delete it.
  m_display = nullptr;
  SetSlot(m_display, nullptr);
  return display;
}

// Takes over the link only when it really splits it; a caller must go on with the returned node
// and not with the pointer it passed. Null gives null.
TFmtNode* SplitLinkContent(TFmtLinkNode* link) {
  if (!link) return nullptr;
  TFmtNode* display = link->GetDisplay();
  // The type is compared exactly, so classes derived from the compound node are not split even if
  // they hold several items.
  if (display->GetType() != &TFmtCompoundNode::classType || static_cast<TFmtCompoundNode*>(display)->GetItemCount() < 2)
    return link;
  // Detaching the display first leaves an empty list in the link, so the later Duplicate calls
  // copy the target and the subclass fields but not the whole display.
  auto* aside = static_cast<TFmtCompoundNode*>(link->DetachDisplay());
  const char* beginGroup = InternSymbol("_BEGINGROUP");
  const char* endGroup = InternSymbol("_ENDGROUP");
  // What a piece copies: the link without its display, and the colour.
  // The copies may come to kSplitCopyFactor times the link's own nodes;
  // counting stops past that.
  const long long linkNodes = link->CountSubtreeNodes();
  // With 1000 link nodes and 200 display nodes the allowance is 64 * 1200 = 76800. Without
  // colours, the 76th linked item brings the copies to 76000 and still gets its own piece; the
  // 77th reaches 77000 and takes the rest of the display with it.
  const long long allowance = kSplitCopyFactor * (linkNodes + aside->CountSubtreeNodes());
  long long copied = 0;
  long long colourNodes = 0;  // of the last colour command; none before it
  bool first = true;
  auto* result = new TFmtCompoundNode;
  TFmtNode* colour = nullptr;  // the last colour command, owned
  while (TFmtNode* item = aside->DetachFirstItem()) {
    const char* command = item->GetCommandName();
    const bool isColour = command && std::strcmp(command, "color") == 0;
    if (isColour) {
      TFmtNode::DeleteNode(colour);
      // A duplicate is kept because the command itself moves into the result below. Only the
      // latest one is remembered, so a later colour replaces an earlier one.
      colour = item->Duplicate();
      colourNodes = colour->CountSubtreeNodes(allowance);
    }
    if (isColour || item->IsDiscardableSpace() || item->IsControlSequence(beginGroup) ||
        item->IsControlSequence(endGroup)) {
      result->InsertLastItem(item);
      continue;
    }
    // The cost is added before the test, so the piece about to be made is already counted. The
    // items themselves are moved, not copied, and cost nothing here.
    copied += linkNodes + colourNodes;
    const bool whole = !first && copied > allowance;
    first = false;
    TFmtLinkNode* piece = link->Duplicate();
    piece->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
    TFmtNode* closing = nullptr;
    if (colour || whole) {
      auto* coloured = new TFmtCompoundNode;
      // The colour has to precede the item in the piece's list so that it takes effect on that
      // item.
      if (colour) coloured->InsertLastItem(colour->Duplicate());
      coloured->InsertLastItem(item);
      if (whole) {
        // The rest of the display in this piece; the group marker that
        // closes the display stays outside, as it would after a split.
        while (TFmtNode* rest = aside->DetachFirstItem()) coloured->InsertLastItem(rest);
        TFmtNode* last = coloured->GetLastItem();
        // The closing marker is inserted after the piece, which keeps it at the same level as the
        // opening marker that went straight into the result.
        if (last != item && last->IsControlSequence(endGroup)) closing = coloured->DetachLastItem();
      }
      piece->SetDisplay(coloured);
    } else {
      piece->SetDisplay(item);
    }
    result->InsertLastItem(piece);
    if (closing) result->InsertLastItem(closing);
  }
  TFmtNode::DeleteNode(colour);
  // The emptied list goes back into the link so that deleting the link frees it as well.
  link->SetDisplay(aside);
  TFmtNode::DeleteNode(link);
  return result;
}

// Keeps the rule that a slot is never left null: a null node is turned into a new empty list. The
// link owns whatever is stored here.
void TFmtLinkNode::SetSlot(TFmtNode*& slot, TFmtNode* node) {
  ReplaceOwnedChild(slot, node ? node : new TFmtCompoundNode);
}

XDomNode* TFmtLinkNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  return ReplaceSlotChild(
      newChild, oldChild, {2},
      [this](int slot, TFmtNode* node) {
        TFmtCompoundNode* list = AsList(node);
        // A node that is already a list is stored as it is, any other is wrapped, and null leaves
        // the new list empty. A target that was a sequence node therefore turns into a list, which
        // is why GetLabelName has two ways to read it.
        if (!list) {
          list = new TFmtCompoundNode;
          if (node) list->AppendItem(node);
        }
        ReplaceOwnedChild(slot == 0 ? m_display : m_target, static_cast<TFmtNode*>(list));
      },
      m_display, m_target);
}

int TFmtLinkNode::Activate(TFmtNode*, IFmtDocument*, IFmtLinkView*, CDC*, UINT) {
  return m_enabled ? kActivationHandled : kActivationNotHandled;
}

const char* TFmtLinkNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

TFmtNode* TFmtLinkNode::NextChild(TFmtNode* child) { return ChildAfter({m_display, m_target}, child); }

// The same helper serves both directions: with the order reversed, the child after a given one is
// the one before it. The two lists must stay mirror images.
TFmtNode* TFmtLinkNode::PreviousChild(TFmtNode* child) { return ChildAfter({m_target, m_display}, child); }

TFmtCompoundNode* TFmtLinkNode::GetContentList() { return AsList(m_display); }

BOOL TFmtLinkNode::NoBreakAfter() { return m_display->NoBreakAfter(); }

BOOL TFmtLinkNode::NoBreakBefore() { return m_display->NoBreakBefore(); }

CString& TFmtLinkNode::GetDescription(CString& text) {
  text = "link";
  return text;
}

BOOL TFmtLinkNode::GetStatusText(CString& text) {
  GetDescription(text);
  return TRUE;
}

BOOL TFmtLinkNode::GetTooltip(CString& text) {
  GetDescription(text);
  return TRUE;
}

BOOL TFmtLinkNode::HitTest(POINT point) {
  TFmtCompoundNode* list = AsList(m_display);
  if (!list) return TFmtEltNode::HitTest(point);
  // The qualified call bypasses any override of NextChild, so the walk covers the plain item chain
  // of the list. An empty list is never hit.
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->TFmtCompoundNode::NextChild(item))
    if (item->HitTest(point)) return TRUE;
  return FALSE;
}

void TFmtLinkNode::GetText(CString& text) { m_display->GetText(text); }

void TFmtLinkNode::WriteMathML(CString& text, int indent) { m_display->WriteMathML(text, indent); }

TFmtExtent* TFmtLinkNode::ComputeExtent(TFmtContext* context) {
  // The display is placed at the link's own position before it is measured, and its extent is
  // copied, so the link's box matches that of its display.
  m_display->SetPosition(GetX(), GetY());
  GetExtent() = *m_display->ComputeExtent(context);
  return &GetExtent();
}

int TFmtLinkNode::GetLinkColorIndex() { return kAutoLinks; }

void TFmtLinkNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const BOOL colours = GetColorSwitch();
  COLORREF previousColour = 0;
  int previousLocked = 0;
  if (colours) {
    // The previous lock value is saved and put back rather than cleared, so a link drawn inside
    // another locked context leaves that context locked.
    previousColour = GetCurrentTextColor(context);
    previousLocked = context->GetColorLocked();
    SetCurrentTextColor(context, GetAutoColor(GetLinkColorIndex()));
    context->SetColorLocked(1);
  }
  // The position is set again because the link may have moved since ComputeExtent last placed the
  // display.
  m_display->SetPosition(GetX(), GetY());
  m_display->Draw(context);
  if (colours) {
    SetCurrentTextColor(context, previousColour);
    context->SetColorLocked(previousLocked);
  }
}

// ----- TFmtSimpleLabelLinkNode -----

void TFmtSimpleLabelLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtSimpleLabelLinkNode", "simple-label-link", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtLinkNode::classType, &XType::CreateObject<TFmtSimpleLabelLinkNode>,
              &xdom::ToOwnInterface<TFmtSimpleLabelLinkNode>, &xdom::FromOwnInterface});
}

XObject* TFmtSimpleLabelLinkNode::Clone() const { return new TFmtSimpleLabelLinkNode(*this); }

TFmtSimpleLabelLinkNode* TFmtSimpleLabelLinkNode::Duplicate() {
  return static_cast<TFmtSimpleLabelLinkNode*>(Clone());
}

CString TFmtSimpleLabelLinkNode::GetLabelName() {
  // The sequence text may be null, which becomes an empty name, so callers can use the result
  // without a check.
  if (auto* label = CheckedCast<TFmtSequenceNode>(GetTarget()))
    return CString(label->GetSequenceText() ? label->GetSequenceText() : "");
  // A DOM edit of the target leaves a list holding what was put there.
  CString text;
  GetTarget()->GetText(text);
  return text.Trim();
}

namespace {

// The label's node becomes the view's scroll target, aligned to the top.
int ScrollToLabel(IFmtLinkView* view, const char* label) {
  // A missing view, an empty label and an unknown label all end in the same not-handled answer,
  // and the scroll target is left untouched.
  TFmtNode* node = view && label && *label ? view->FindLabel(label) : nullptr;
  if (!node) return TFmtLinkNode::kActivationNotHandled;
  view->SetScrollTarget(node, TRUE);
  return TFmtLinkNode::kActivationScrolled;
}

}  // namespace

int TFmtSimpleLabelLinkNode::Activate(TFmtNode*, IFmtDocument*, IFmtLinkView* view, CDC*, UINT) {
  // The temporary string lives until the call returns, so the pointer passed on stays valid for
  // the lookup.
  return ScrollToLabel(view, GetLabelName());
}

CString& TFmtSimpleLabelLinkNode::GetDescription(CString& text) {
  text = "#";
  text += GetLabelName();
  return text;
}

BOOL TFmtSimpleLabelLinkNode::GetTooltip(CString& text) {
  text = "Click to ensure that this is visible";
  return TRUE;
}

void TFmtSimpleLabelLinkNode::WriteLaTeX(CString& text, int& column) {
  CString label;
  GetTarget()->GetText(label);
  // A link read from a command writes only that command and its label, without the display. With
  // command "ref" and a label written as eq1 this gives \ref{eq1}: 4 columns for the command and 5
  // for the braced name. Without a command the display must follow, since it is part of the
  // \labelLink form.
  if (m_command) {
    text += "\\";
    text += m_command;
    column += 1 + int(std::strlen(m_command));
    WriteDelimited(this, "{", label, "}", text, column);
    return;
  }
  text += "\\labelLink";
  column += 10;
  WriteDelimited(this, "{", label, "}", text, column);
  WriteSide(GetDisplay(), text, column);
}

// ----- TFmtDocumentLinkNode -----

void TFmtDocumentLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtDocumentLinkNode", "document-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtDocumentLinkNode>, &xdom::ToOwnInterface<TFmtDocumentLinkNode>,
              &xdom::FromOwnInterface});
}

TFmtDocumentLinkNode::TFmtDocumentLinkNode(const TFmtDocumentLinkNode& source) : TFmtLinkNode(source) {
  // The base constructor copies the two sides; the names are rebuilt from their text, so each link
  // owns its own sequence nodes.
  SetFrameName(source.GetFrameName());
  SetLabel(source.GetLabel());
}

TFmtDocumentLinkNode::~TFmtDocumentLinkNode() {
  // These two nodes are released here because the base destructor frees only the display and the
  // target.
  TFmtNode::DeleteNode(m_frameName);
  TFmtNode::DeleteNode(m_label);
}

XObject* TFmtDocumentLinkNode::Clone() const { return new TFmtDocumentLinkNode(*this); }

TFmtDocumentLinkNode* TFmtDocumentLinkNode::Duplicate() { return static_cast<TFmtDocumentLinkNode*>(Clone()); }

void TFmtDocumentLinkNode::SetName(TFmtSequenceNode*& slot, const char* text) {
  // Empty text is stored as no node, so the getters return null for it and WriteLaTeX leaves the
  // brackets out. Interning gives the node text that does not depend on the caller's buffer.
  ReplaceOwnedChild(slot, text && *text ? new TFmtSequenceNode(InternSymbol(text)) : nullptr);
}

void TFmtDocumentLinkNode::SetLabel(const char* text) { SetName(m_label, text); }

void TFmtDocumentLinkNode::SetFrameName(const char* text) { SetName(m_frameName, text); }

const char* TFmtDocumentLinkNode::GetLabel() const { return m_label ? m_label->GetSequenceText() : nullptr; }

const char* TFmtDocumentLinkNode::GetFrameName() const {
  return m_frameName ? m_frameName->GetSequenceText() : nullptr;
}

int TFmtDocumentLinkNode::Activate(TFmtNode*, IFmtDocument*, IFmtLinkView* view, CDC*, UINT) {
  CString target;
  GetTarget()->GetText(target);
  target.Trim();
  if (target.IsEmpty() || !view) return kActivationNotHandled;
  // A link read from another source than its document opens only what a
  // document of that source could: no local file, however spelled, and no
  // script address, which would run in the page's origin.
  if (const CString& source = GetSourceUrl(); !source.IsEmpty() && !IsLocalFileUrl(source)) {
    // The target is tested both as written and resolved, because a relative address shows its
    // scheme only after resolution. A link with an empty source address, or one from a local file,
    // skips this test.
    if (IsFileUrl(target) || IsFileUrl(view->ResolveLinkUrl(target)) || UrlScheme(target) == "javascript")
      return kActivationNotHandled;
  }
  const char* label = GetLabel();
  const CString own = view->GetDocumentUrl();
  // Resolved addresses are compared, so a relative spelling of the current document counts as the
  // same document. A view without a URL cannot make that comparison and always asks the host,
  // which receives the address as written.
  if (own.IsEmpty() || view->ResolveLinkUrl(target) != own)
    return view->NavigateToLink(target, label, GetFrameName()) ? kActivationHandled : kActivationNotHandled;
  return label ? ScrollToLabel(view, label) : kActivationHandled;
}

TFmtNode* TFmtDocumentLinkNode::NextChild(TFmtNode* child) {
  // The frame name and label are children too and come after the two base slots; PreviousChild
  // must list all four in exactly the reverse order.
  return ChildAfter({GetDisplay(), GetTarget(), m_frameName, m_label}, child);
}

TFmtNode* TFmtDocumentLinkNode::PreviousChild(TFmtNode* child) {
  return ChildAfter({m_label, m_frameName, GetTarget(), GetDisplay()}, child);
}

CString& TFmtDocumentLinkNode::GetDescription(CString& text) {
  // The caller's text is cleared first because everything below appends. Frame Help, address a.tex
  // and label s1 give "[Help] a.tex#s1".
  text.Empty();
  if (const char* frame = GetFrameName()) {
    text += "[";
    text += frame;
    text += "] ";
  }
  CString url;
  GetTarget()->GetText(url);
  text += url;
  if (const char* label = GetLabel()) {
    text += "#";
    text += label;
  }
  return text;
}

BOOL TFmtDocumentLinkNode::GetTooltip(CString& text) {
  text.Empty();
  const char* frame = GetFrameName();
  if (!frame) {
    CString url;
    GetTarget()->GetText(url);
    // The mail prefix is matched without regard to case, and only when no frame is named; a given
    // frame decides the tip alone.
    if (url.GetLength() >= 7 && strncasecmp(url, "mailto:", 7) == 0) text = "Send email";
  } else {
    struct FrameTip {
      const char* frame;
      const char* tip;
    };
    constexpr FrameTip kTips[] = {{"Glossary", "Click to see this term in the glossary"},
                                  {"Help", "Click for help"},
                                  {"Index", "Click to view the index"},
                                  {"TOC", "Click to view the table of contents"}};
    for (const FrameTip& row : kTips)
      if (std::strcmp(frame, row.frame) == 0) text = row.tip;
  }
  if (text.IsEmpty()) text = "Click to jump to another document";
  return TRUE;
}

void TFmtDocumentLinkNode::WriteLaTeX(CString& text, int& column) {
  text += "\\docLink";
  column += 8;
  // Both optional arguments use square brackets, so only their position tells them apart: the
  // frame stands before the target, the label after it. With all parts given the form is
  // \docLink[Help]{a.tex}[s1]{text}.
  WriteDelimited(this, "[", GetFrameName(), "]", text, column);
  WriteTarget(text, column);
  WriteDelimited(this, "[", GetLabel(), "]", text, column);
  WriteSide(GetDisplay(), text, column);
}
