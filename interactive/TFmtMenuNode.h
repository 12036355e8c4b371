// Document menus: \usemenu{name}{content} shows its content unchanged and
// makes it a context-menu scope: a right-click on it shows the menu that
// \newmenu{name}{items} defined, whose items are links (entries),
// rules (separators) and nested \usemenu scopes (submenus). Entries are
// numbered depth first across submenus from command 32000, at most 200 in
// one popup; the view hands a chosen number back to FindMenuLink, which
// walks the definition in the same order to the entry's link.
//
// A menu that names itself again, directly or through other menus, adds
// nothing and is not searched at the place it recurs, and nesting deeper
// than 64 menus adds nothing below: a hostile definition cannot recurse
// until the stack ends.
#pragma once

#include "format/TFmtEltNode.h"

class CMenu;
class IFmtDocument;
class TFmtControlSequenceNode;
class TFmtLinkNode;
class TTexTokenSource;

// The first command number of menu entries, and how many one popup holds.
constexpr UINT kFirstMenuLinkCommand = 32000;
constexpr int kMenuLinkLimit = 200;
// Menus nested deeper than this add nothing.
constexpr int kMenuDepthLimit = 64;
// The entries one walk of a definition looks at, submenus' included: a
// definition whose submenus name the same menus many times over (each
// level doubling the entries) stops here instead of growing without end.
constexpr int kMenuEntryBudget = 20000;

class TFmtMenuNode : public TFmtFixedSlots<TFmtEltNode> {
  DECLARE_XTYPE(TFmtMenuNode)
 public:
  // No name, an empty list as body.
  TFmtMenuNode();
  // The name is interned; the node takes the body over (null: an empty
  // list).
  TFmtMenuNode(const char* name, TFmtNode* body);
  TFmtMenuNode(const TFmtMenuNode& source);
  ~TFmtMenuNode() override;
  TFmtMenuNode& operator=(const TFmtMenuNode&) = delete;

  XObject* Clone() const override;
  TFmtMenuNode* Duplicate() override;

  const char* GetMenuName() const { return m_name; }
  TFmtNode* GetBody() const { return m_body; }

  // The popup of the menu's definition in the document (the global table
  // when the document has none), entries numbered from the counter on; null
  // when the menu is not defined. The caller owns the menu.
  CMenu* BuildPopupMenu(IFmtDocument* document, int& counter);
  // The link of entry number item (command - 32000), counting from the
  // counter on; null when there is none.
  TFmtLinkNode* FindMenuLink(IFmtDocument* document, int item, int& counter);

  // The popup built for the document the holder names.
  BOOL GetContextMenu(CContextMenuInfo* menu) override;

  // The body is the one child, a fixed slot: replacing it puts the new node
  // there (removing it, an empty list).
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  // "menu-name" reads and sets the name; "mod-type" is "replace-only".
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  // Layout, drawing, spacing, text and block level are the body's.
  int GetSpaceBelow() override;
  int GetSpaceAbove() override;
  BOOL IsBlockLevel() override;
  void GetText(CString& text) override;
  CString& GetDescription(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  class Walk;

  const char* m_name = nullptr;  // interned
  TFmtNode* m_body = nullptr;
};

// \usemenu{name}{content}.
TFmtNode* ParseUseMenu(TFmtControlSequenceNode* node, TTexTokenSource* source);
void RegisterMenuPrimitives();
