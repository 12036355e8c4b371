/*
 * Keeps the popup to track beside the loaded or built menu that owns it, and reads the version
 * number off the document node.
 */
#include "format/ContextMenuInfo.h"

#include <memory>

#include "core/IFmtDocument.h"
#include "format/TFmtNode.h"
#include "platform/CMenu.h"

CContextMenuInfo::~CContextMenuInfo() {
  m_node = nullptr;
  m_popup = nullptr;
  delete m_ownedMenu;
}

void CContextMenuInfo::Clear() {
  m_node = nullptr;
  m_popup = nullptr;
  m_ownedMenu = nullptr;
}

void CContextMenuInfo::SetMenu(CMenu* menu) {
  // Setting the menu already owned must not delete it, since it is kept.
  if (menu != m_ownedMenu) delete m_ownedMenu;
  m_popup = menu;
  m_ownedMenu = menu;
}

BOOL CContextMenuInfo::LoadMenu(UINT id) {
  auto menu = std::make_unique<CMenu>();
  if (!menu->LoadMenu(id)) return 0;
  CMenu* popup = menu->GetSubMenu(0);
  if (!popup) return 0;
  // The old menu goes only after both tests pass; on failure the unique_ptr frees the new one.
  delete m_ownedMenu;
  m_popup = popup;
  m_ownedMenu = menu.release();
  return 1;
}

CString CContextMenuInfo::GetDocumentVersion() const {
  if (!IsDocumentNode(m_node)) return CString();
  auto* document = dynamic_cast<IFmtDocument*>(m_node);
  CString text = document->GetVersionText();
  int length = 0;
  while (length < text.GetLength() && ((text[length] >= '0' && text[length] <= '9') || text[length] == '.')) ++length;
  return text.Left(length);
}
