// The holder that carries a context menu from the node that supplies it to
// the view that shows it: the view sets the document node and asks the
// node under the pointer (CNodePath::FindContextMenuNode), the node fills
// the holder (TFmtNode::GetContextMenu), and the view tracks the popup.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"

class CMenu;
class TFmtNode;

class CContextMenuInfo : public CObject {
 public:
  CContextMenuInfo() = default;
  CContextMenuInfo(const CContextMenuInfo&) = delete;
  CContextMenuInfo& operator=(const CContextMenuInfo&) = delete;
  // Deletes the owned menu.
  ~CContextMenuInfo() override;

  // The document node of the view that asks.
  TFmtNode* GetNode() const { return m_node; }
  void SetNode(TFmtNode* node) { m_node = node; }
  // The menu to track; it may be a submenu of the owned menu.
  CMenu* GetPopup() const { return m_popup; }
  CMenu* GetOwnedMenu() const { return m_ownedMenu; }

  // Forgets node, popup and owned menu without deleting anything.
  void Clear();
  // Takes a menu the caller built as both the popup and the owned menu (a
  // menu owned before is deleted).
  void SetMenu(CMenu* menu);
  // Loads the menu resource of the number from the plug-in's resources and
  // keeps its first submenu as the popup and the loaded menu as the owned
  // one (a menu owned before is deleted): 1. When there is no such
  // resource, or it has no submenu to show, 0 and nothing changes.
  BOOL LoadMenu(UINT id);
  // The leading digits and periods of the document's version text ("3.1"
  // of "3.1b2"); empty when the node is no document node or its version
  // starts otherwise.
  CString GetDocumentVersion() const;

 private:
  TFmtNode* m_node = nullptr;
  CMenu* m_popup = nullptr;
  CMenu* m_ownedMenu = nullptr;
};
