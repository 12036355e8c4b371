/*
 * Lays out, copies and walks a link whose display pairs a button with an input box. The two lists
 * are owned and exist from construction to destruction, while the button pointer merely refers to
 * an item of the display. Because of that, copying has to find the button again in the new
 * display, and destruction forgets it without deleting it. The edit box is not stored but looked
 * up in the display at each request, so focus follows the display's current content.
 */
#include "interactive/TFmtInputAreaLinkNode.h"

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "interactive/TFmtEditNode.h"

IMPLEMENT_XTYPE(TFmtInputAreaLinkNode)

namespace {

bool IsInputBox(TFmtNode* node) { return node && node->IsKindOf(&TFmtEditNode::classType); }

// Keeps empty nodes out of child walks, such as the two lists as the constructor leaves them.
bool IsThere(TFmtNode* node) { return node && !node->IsEmpty(); }

}  // namespace

void TFmtInputAreaLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtInputAreaLinkNode", "input-area-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtInputAreaLinkNode>, &xdom::ToOwnInterface<TFmtInputAreaLinkNode>,
              &xdom::FromOwnInterface});
}

TFmtInputAreaLinkNode::TFmtInputAreaLinkNode() {
  ReplaceOwnedChild(m_first, new TFmtCompoundNode);
  ReplaceOwnedChild(m_second, new TFmtCompoundNode);
}

// The flag keeps only its lowest bit in the copy.
TFmtInputAreaLinkNode::TFmtInputAreaLinkNode(const TFmtInputAreaLinkNode& source)
    : TFmtLinkNode(source), m_flag(BYTE(source.m_flag & 1)) {
  // Searches this copy's display, not the source's, so the button never points into another link's
  // tree.
  TFmtCompoundNode* display = GetContentList();
  TFmtNode* first = display ? display->GetFirstItem() : nullptr;
  if (first && first->IsKindOf(&TFmtGenericArgumentedNode::classType))
    m_button = static_cast<TFmtGenericArgumentedNode*>(first);
  ReplaceOwnedChild(m_first, source.m_first->Duplicate());
  ReplaceOwnedChild(m_second, source.m_second->Duplicate());
}

TFmtInputAreaLinkNode::~TFmtInputAreaLinkNode() {
  // Not owned here: the display holds the button, so deleting it as well would free it twice.
  m_button = nullptr;
  ReplaceOwnedChild(m_first, static_cast<TFmtCompoundNode*>(nullptr));
  ReplaceOwnedChild(m_second, static_cast<TFmtCompoundNode*>(nullptr));
}

XObject* TFmtInputAreaLinkNode::Clone() const { return new TFmtInputAreaLinkNode(*this); }

// The cast holds because Clone makes this very class; a subclass must override Clone to keep it
// true.
TFmtInputAreaLinkNode* TFmtInputAreaLinkNode::Duplicate() { return static_cast<TFmtInputAreaLinkNode*>(Clone()); }

TFmtGenericArgumentedNode* TFmtInputAreaLinkNode::BuildButton() {
  auto* phantom = new TFmtGenericArgumentedNode(InternSymbol("phantom"));
  // The phantom takes the room of a "g", descender included, but draws nothing.
  phantom->AddArgument(new TFmtCharacterNode('g'));
  m_button = new TFmtGenericArgumentedNode(InternSymbol("buttonbox"));
  m_button->AddArgument(phantom);
  return m_button;
}

TFmtNode* TFmtInputAreaLinkNode::GetEditNode() const {
  TFmtCompoundNode* display = const_cast<TFmtInputAreaLinkNode*>(this)->GetContentList();
  // Without a content list, the display itself is the candidate.
  TFmtNode* last = display ? display->GetLastItem() : GetDisplay();
  return IsInputBox(last) ? last : nullptr;
}

// Half the current font's height, the larger half of an odd one.
int TFmtInputAreaLinkNode::GetSpaceAbove() {
  TSizedFont* font = GetCurrentSizedFont();
  // A height of 13 gives 7, 12 gives 6; without a font there is no space.
  return font ? (font->GetHeight() + 1) / 2 : 0;
}

int TFmtInputAreaLinkNode::GetSpaceBelow() { return GetSpaceAbove(); }

CString& TFmtInputAreaLinkNode::GetDescription(CString& text) {
  text = "Input area link";
  return text;
}

void TFmtInputAreaLinkNode::SetFocus(CWnd* window) {
  if (TFmtNode* edit = GetEditNode()) edit->SetFocus(window);
}

TFmtNode* TFmtInputAreaLinkNode::NextChild(TFmtNode* child) {
  TFmtNode* display = IsThere(GetDisplay()) ? GetDisplay() : nullptr;
  TFmtNode* target = IsThere(GetTarget()) ? GetTarget() : nullptr;
  return ChildAfter({display, target, IsThere(m_first) ? m_first : nullptr, IsThere(m_second) ? m_second : nullptr},
                    child);
}

TFmtNode* TFmtInputAreaLinkNode::PreviousChild(TFmtNode* child) {
  TFmtNode* display = IsThere(GetDisplay()) ? GetDisplay() : nullptr;
  TFmtNode* target = IsThere(GetTarget()) ? GetTarget() : nullptr;
  // The order of NextChild reversed, so the same helper steps backwards; change both lists
  // together.
  return ChildAfter({IsThere(m_second) ? m_second : nullptr, IsThere(m_first) ? m_first : nullptr, target, display},
                    child);
}
