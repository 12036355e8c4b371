// The combo box ("ComboBox"): a drop-down list of entries, each with a
// number of item data, one of them selected. The layer draws it closed:
// its box shows the selected entry, and the arrow keys move the selection.
// With CBS_DROPDOWN the box is an edit field of its own: its text is typed
// or set (WM_SETTEXT, CBN_EDITCHANGE as it is typed) and choosing an entry
// puts the entry's text there.
// CBS_SORT keeps the entries added by CB_ADDSTRING in alphabetical order
// without regard to case (Windows-1252 letters fold to their base letter);
// CB_INSERTSTRING always puts an entry where it is told.
#pragma once

#include "platform/CDialog.h"
#include "platform/CWnd.h"

constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;

constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;

class CComboBox : public CWnd {
 public:
  int AddString(LPCSTR text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int InsertString(int index, LPCSTR text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(int index) { return int(SendMessage(CB_DELETESTRING, WPARAM(index))); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  int SelectString(int startAfter, LPCSTR text) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
  }
  int FindString(int startAfter, LPCSTR text) const {
    return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
  }
  int FindStringExact(int startAfter, LPCSTR text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
  }
  int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
  // The entry's text; empty for an index that names none.
  void GetLBText(int index, CString& text) const;
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  void LimitText(int limit) { SendMessage(CB_LIMITTEXT, WPARAM(limit)); }
};

// Loading selects the first entry that begins with the text, case
// ignored, as CB_SELECTSTRING does from the top (an empty text selects
// nothing); saving takes the selected entry's text.
void DDX_CBString(CDataExchange* dx, int id, CString& value);
// The selected entry's index, -1 for none.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

namespace qv {
// Compares two texts as a sorted combo box orders its entries: letters
// without regard to accent (Windows-1252 letters fold to their base
// letters, ligatures are spelled out), then with accents; case never
// counts. Negative, zero or positive; an entry equal to others goes after
// them.
int CompareComboTexts(const char* a, const char* b);
}  // namespace qv
