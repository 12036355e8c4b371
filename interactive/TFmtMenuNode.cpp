/*
 * Shows a body unchanged while tying it to a menu that is defined elsewhere by name. The parser
 * makes a node from a name and a body, and layout, drawing and text pass through to that body.
 * GetContextMenu looks the name up in the document and builds a popup through Walk; FindMenuLink
 * later walks the same definition to turn a chosen number back into its link. The two walks must
 * count entries alike, so a change to one has to be made in the other.
 */
#include "interactive/TFmtMenuNode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ContextMenuInfo.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtRuleNode.h"
#include "platform/CMenu.h"
#include "platform/Menu.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtMenuNode)

namespace {

constexpr char kMenuNameAttribute[] = "menu-name";

// The definition \newmenu stored under the name: in the document's table
// (which falls back to the global one), or the global table without a
// document. Null when there is none.
TFmtNode* MenuDefinition(IFmtDocument* document, const char* name) {
  if (!name) return nullptr;
  TProperty* property =
      document ? document->GetSymbolProperty(name, g_symMENU) : GetSymbolProperty(name, g_symMENU);
  auto* holder = dynamic_cast<TNodeProperty*>(property);
  return holder ? dynamic_cast<TFmtNode*>(holder->m_node) : nullptr;
}

// Calls visit(entry) for each entry of a definition, the items of a plain
// list or the single node, until visit answers false.
template <class Visit>
void ForEachEntry(TFmtNode* definition, Visit visit) {
  // The test is for the exact class: a node merely derived from the list class is handed over
  // whole as one entry.
  if (!IsExactFmtClass(definition, "TFmtCompoundNode")) {
    visit(definition);
    return;
  }
  auto* list = static_cast<TFmtCompoundNode*>(definition);
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item))
    if (!visit(item)) return;
}

CString PlainText(TFmtNode* node) {
  CString text;
  node->GetText(text);
  return text;
}

}  // namespace

// One walk over a menu's definition and its submenus, shared by building
// the popup and finding a chosen entry, so both number the entries alike.
// The chain holds the menus being walked, outermost first: a menu on it
// is not entered again, and no menu is entered below 64 of them.
class TFmtMenuNode::Walk {
 public:
  Walk(IFmtDocument* document, int& counter) : document_(document), counter_(counter) {}

  // Links take numbers in the order they are met, with submenus counted where they stand: link A,
  // a rule, a submenu holding B and C, then link D give A to D the commands 32000 to 32003. The
  // recursion shares the counter, the budget and the chain.
  CMenu* Build(TFmtMenuNode* menu) {
    TFmtNode* definition = Enter(menu);
    if (!definition) return nullptr;
    auto popup = std::make_unique<CMenu>();
    popup->CreatePopupMenu();
    ForEachEntry(definition, [&](TFmtNode* entry) {
      // Once the limit or the budget is used up it stays so, and each enclosing level stops at its
      // next entry too.
      if (counter_ >= kMenuLinkLimit || !Spend()) return false;
      if (auto* link = dynamic_cast<TFmtLinkNode*>(entry)) {
        // A link with an empty target is greyed but still takes a number, because Find counts it
        // as well.
        const UINT state = link->GetTarget()->IsEmpty() ? MF_GRAYED : MF_ENABLED;
        popup->AppendMenu(MF_STRING | state, kFirstMenuLinkCommand + counter_, PlainText(link->GetDisplay()));
        ++counter_;
      } else if (dynamic_cast<TFmtRuleNode*>(entry)) {
        popup->AppendMenu(MF_SEPARATOR);
      } else if (auto* submenu = dynamic_cast<TFmtMenuNode*>(entry)) {
        // Detach passes the menu handle to the parent popup, so the wrapper deleted here no longer
        // destroys it. A submenu that yields no popup is left out but has still cost one entry of
        // the budget.
        std::unique_ptr<CMenu> inner(Build(submenu));
        if (inner) popup->AppendMenu(MF_POPUP, UINT_PTR(inner->Detach()), PlainText(submenu->GetBody()));
      }
      return true;
    });
    Leave();
    return popup.release();
  }

  // Mirrors Build without making menus: links advance the counter, rules only spend budget, and
  // submenus are searched in place.
  TFmtLinkNode* Find(TFmtMenuNode* menu, int item) {
    TFmtNode* definition = Enter(menu);
    if (!definition) return nullptr;
    TFmtLinkNode* found = nullptr;
    ForEachEntry(definition, [&](TFmtNode* entry) {
      if (counter_ > item || !Spend()) return false;
      if (auto* link = dynamic_cast<TFmtLinkNode*>(entry)) {
        if (counter_ == item) found = link;
        ++counter_;
      } else if (auto* submenu = dynamic_cast<TFmtMenuNode*>(entry)) {
        found = Find(submenu, item);
      }
      return found == nullptr;
    });
    // Taking the menu off the chain lets the same menu appear again as a sibling; just a menu
    // inside itself is refused.
    Leave();
    return found;
  }

 private:
  // The menu's definition, the menu now on the chain; null (and nothing on
  // the chain) for a menu without one, one already on it, or one too deep.
  TFmtNode* Enter(TFmtMenuNode* menu) {
    const char* name = menu->GetMenuName();
    // Names are compared as pointers, which works because equal names are interned to one address.
    // The outermost menu counts towards the depth limit.
    if (chain_.size() >= size_t(kMenuDepthLimit) || std::find(chain_.begin(), chain_.end(), name) != chain_.end())
      return nullptr;
    TFmtNode* definition = MenuDefinition(document_, name);
    // Only a menu with a definition is pushed, so callers that get null must return without
    // calling Leave.
    if (definition) chain_.push_back(name);
    return definition;
  }
  void Leave() { chain_.pop_back(); }
  bool Spend() { return budget_-- > 0; }

  IFmtDocument* document_;
  int& counter_;
  int budget_ = kMenuEntryBudget;
  std::vector<const char*> chain_;  // interned names, at most kMenuDepthLimit
};

void TFmtMenuNode::RegisterType(XType& t) {
  t.Describe({"TFmtMenuNode", "menu", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtMenuNode>, &xdom::ToOwnInterface<TFmtMenuNode>, &xdom::FromOwnInterface});
}

TFmtMenuNode::TFmtMenuNode() { ReplaceOwnedChild(m_body, static_cast<TFmtNode*>(new TFmtCompoundNode)); }

TFmtMenuNode::TFmtMenuNode(const char* name, TFmtNode* body) : m_name(name ? InternSymbol(name) : nullptr) {
  ReplaceOwnedChild(m_body, body ? body : new TFmtCompoundNode);
}

// The interned name can be shared by both nodes, while the body is duplicated because each node
// deletes its own.
TFmtMenuNode::TFmtMenuNode(const TFmtMenuNode& source) : TFmtFixedSlots(source), m_name(source.m_name) {
  ReplaceOwnedChild(m_body, source.m_body->Duplicate());
}

TFmtMenuNode::~TFmtMenuNode() { TFmtNode::DeleteNode(m_body); }

XObject* TFmtMenuNode::Clone() const { return new TFmtMenuNode(*this); }

TFmtMenuNode* TFmtMenuNode::Duplicate() { return static_cast<TFmtMenuNode*>(Clone()); }

CMenu* TFmtMenuNode::BuildPopupMenu(IFmtDocument* document, int& counter) { return Walk(document, counter).Build(this); }

TFmtLinkNode* TFmtMenuNode::FindMenuLink(IFmtDocument* document, int item, int& counter) {
  // Build hands out no number at or beyond the limit, so such an item has no link.
  if (item < 0 || item >= kMenuLinkLimit) return nullptr;
  return Walk(document, counter).Find(this, item);
}

BOOL TFmtMenuNode::GetContextMenu(CContextMenuInfo* menu) {
  if (!menu) return FALSE;
  int counter = 0;
  // A holder whose node is not a document gives null here, and the lookup then uses the global
  // table alone.
  CMenu* popup = BuildPopupMenu(dynamic_cast<IFmtDocument*>(menu->GetNode()), counter);
  if (!popup) return FALSE;
  menu->SetMenu(popup);
  return TRUE;
}

XDomNode* TFmtMenuNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  // The body is never left null, since the layout and text methods use it unchecked.
  return ReplaceSlotChild(
      newChild, oldChild, {1},
      [this](int, TFmtNode* node) { ReplaceOwnedChild(m_body, node ? node : new TFmtCompoundNode); }, m_body);
}

TFmtNode* TFmtMenuNode::NextChild(TFmtNode* child) { return ChildAfter({m_body}, child); }

TFmtNode* TFmtMenuNode::PreviousChild(TFmtNode* child) { return ChildAfter({m_body}, child); }

TFmtCompoundNode* TFmtMenuNode::GetContentList() { return CheckedCast<TFmtCompoundNode>(m_body); }

const char* TFmtMenuNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, kMenuNameAttribute) == 0) return m_name ? m_name : InternSymbol("");
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtMenuNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, kMenuNameAttribute) == 0) {
    m_name = InternSymbol(value ? value : "");
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtMenuNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute(kMenuNameAttribute));
}

int TFmtMenuNode::GetSpaceBelow() { return m_body->GetSpaceBelow(); }

int TFmtMenuNode::GetSpaceAbove() { return m_body->GetSpaceAbove(); }

BOOL TFmtMenuNode::IsBlockLevel() { return m_body->IsBlockLevel(); }

void TFmtMenuNode::GetText(CString& text) { m_body->GetText(text); }

CString& TFmtMenuNode::GetDescription(CString& text) {
  text = "context menu scope";
  return text;
}

TFmtExtent* TFmtMenuNode::ComputeExtent(TFmtContext* context) {
  m_body->SetPosition(GetX(), GetY());
  GetExtent() = *m_body->ComputeExtent(context);
  return &GetExtent();
}

void TFmtMenuNode::Draw(TFmtContext* context) {
  m_body->SetPosition(GetX(), GetY());
  m_body->Draw(context);
}

void TFmtMenuNode::WriteLaTeX(CString& text, int& column) {
  // The percent sign makes TeX skip the line end, so the break adds no space to the text.
  text += "%\n\\usemenu{";
  CString name;
  // The name gets a throwaway column, because the line break written after it sets the real one to
  // 0.
  int nameColumn = 0;
  WriteVerbatim(m_name ? m_name : "", name, nameColumn, FALSE);
  text += name;
  text += "}{%\n";
  column = 0;
  m_body->WriteLaTeX(text, column);
  text += "}";
  column += 1;
}

TFmtNode* ParseUseMenu(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> nameNode(ReadArgument(source, TRUE));
  TFmtNode* body = ReadArgument(source, TRUE);
  CString name;
  nameNode->GetText(name);
  // An empty name is reported and then replaced by a substitute, so the content still shows.
  if (name.IsEmpty()) {
    source->ReportErrorId(kMsgEmptyMenuName);
    name = kEmptyMenuName;
  }
  return new TFmtMenuNode(name, body);
}

void RegisterMenuPrimitives() { RegisterPrimitive("usemenu", ParseUseMenu); }
