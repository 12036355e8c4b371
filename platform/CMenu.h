// The class library's menu object: one HMENU (Menu.h) attached to it. The
// object destroys the menu attached to it when it is destroyed; Detach
// hands the menu on first (a submenu appended to another menu belongs to
// that menu from then on).
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Menu.h"

class CWnd;

class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }

  // The object attached to the menu, or a temporary one that lives as long
  // as the menu (never delete it); null for a bad handle.
  static CMenu* FromHandle(HMENU menu);

  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // The menu resource of the number from the current resource module.
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();

  CMenu* GetSubMenu(int position) const;
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};
