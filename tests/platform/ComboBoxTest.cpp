#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CControls.h"
#include "platform/ComboBox.h"
#include "platform/DialogTemplate.h"
#include "platform/WindowLayer.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

class ComboBoxTest : public WindowTest {
 protected:
  HWND Combo(DWORD style, int id = 40) {
    if (!parent_) parent_ = Make("parent", nullptr, 0, {0, 0, 400, 300});
    return CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | style, 10, 10, 150, 24,
                          parent_, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  }
  static std::vector<std::string> Entries(HWND combo) {
    std::vector<std::string> out;
    int n = int(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[64] = {};
      LRESULT len = SendMessage(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      EXPECT_EQ(len, LRESULT(strlen(buffer)));
      out.push_back(buffer);
    }
    return out;
  }
  static LRESULT Add(HWND combo, const char* text) {
    return SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  static std::string Text(HWND h) {
    char buffer[64] = "unchanged";
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
  }
  HWND parent_ = nullptr;
};

TEST_F(ComboBoxTest, SortedListOrdersWithoutRegardToCaseOrAccent) {
  HWND sorted = Combo(CBS_SORT);
  // "Ceará" sorts with the plain letters, not after "z" as its byte would.
  for (const char* t : {"banana", "Apple", "\xC9" "clair", "cherry", "apple", "Cear\xE1", "Zebra", "eagle"}) Add(sorted, t);
  EXPECT_EQ(Entries(sorted), (std::vector<std::string>{"Apple", "apple", "banana", "Cear\xE1", "cherry", "eagle",
                                                       "\xC9" "clair", "Zebra"}));
  // Without CBS_SORT entries stay in the order they came.
  HWND plain = Combo(0, 41);
  for (const char* t : {"b", "A", "c"}) Add(plain, t);
  EXPECT_EQ(Entries(plain), (std::vector<std::string>{"b", "A", "c"}));

  struct Row {
    const char* a;
    const char* b;
    int sign;
  } rows[] = {
      {"a", "B", -1},           {"B", "a", 1},          {"abc", "ABC", 0},  {"\xE9t\xE9", "ETE", 1},
      {"\xE6ra", "aes", -1},    {"Stra\xDF" "e", "Strasse", 1}, {"\x8A" "a", "sb", -1}, {"", "a", -1},
      {"same", "same", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(qv::CompareComboTexts(r.a, r.b), r.sign) << r.a << " " << r.b;
}

TEST_F(ComboBoxTest, InsertGoesWhereToldAndIndexesAreChecked) {
  HWND combo = Combo(CBS_SORT);
  Add(combo, "m");
  EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z")), 0);
  EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("a")), 2);
  EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("q")), CB_ERR);
  EXPECT_EQ(Entries(combo), (std::vector<std::string>{"z", "m", "a"}));
  // Adding to a sorted list after an insertion places the entry among
  // the entries as they stand.
  EXPECT_EQ(Add(combo, "b"), 0);

  EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 1, 77), TRUE);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 0);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 4, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 4, 1), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 4, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, WPARAM(-1), 0), CB_ERR);

  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Text(combo), "m");
  EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);  // the selection follows its entry
  EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(combo), "");
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, SelectStringFindsThePrefixFromTheTopIgnoringCase) {
  HWND combo = Combo(0);
  for (const char* t : {"Mr.", "Ms.", "Mrs.", "Miss", "Dr.", "\xC9" "mile"}) Add(combo, t);
  struct Row {
    WPARAM after;
    const char* text;
    LRESULT found;
  } rows[] = {
      {WPARAM(-1), "mr", 0},   {WPARAM(-1), "MRS", 2}, {0, "mr", 2},         {2, "mr", 0},  // wraps round
      {WPARAM(-1), "mi", 3},   {WPARAM(-1), "x", CB_ERR}, {WPARAM(-1), "", CB_ERR},
      {WPARAM(-1), "\xE9m", 5}, {99, "Dr", 4},
  };
  for (const Row& r : rows) {
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, r.after, reinterpret_cast<LPARAM>(r.text)), r.found) << r.text;
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), r.found == CB_ERR ? 1 : r.found) << r.text;
  }
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("mrs.")), 2);
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("mrs")), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("m")), 0);
  // A drop-down list's text is its selected entry; setting it does nothing.
  SendMessage(combo, CB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessage(combo, WM_GETTEXTLENGTH, 0, 0), 4);
  EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Dr.")), CB_ERR);
  EXPECT_EQ(Text(combo), "Miss");
}

TEST_F(ComboBoxTest, ArrowKeysAndTypingChooseAndNotify) {
  HWND combo = Combo(0, 42);
  for (const char* t : {"one", "two", "three"}) Add(combo, t);
  SetFocus(combo);
  Log().clear();
  std::vector<int> changes;
  // The parent's log shows no WM_COMMAND, so watch them through a subclass.
  static std::vector<int>* seen;
  seen = &changes;
  static WNDPROC old;
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && HIWORD(w) == CBN_SELCHANGE) seen->push_back(LOWORD(w));
        return CallWindowProc(old, h, m, w, l);
      })));
  qv::PostKey(VK_DOWN);  // none selected: the first
  qv::PostKey(VK_DOWN);
  qv::PostKey(VK_UP);
  qv::PostKey(VK_UP);  // already at the top: no change
  qv::PostKey(VK_END);
  qv::PostChars("t");  // after "three": wraps to "two"
  qv::PumpMessages();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(changes, (std::vector<int>{42, 42, 42, 42, 42}));
  // Choosing by message is not the person's choice: no notification.
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(changes.size(), 5u);
  EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, LRESULT(DLGC_WANTARROWS));
}

TEST_F(ComboBoxTest, DrawnClosedWithTheSelectedEntry) {
  HWND combo = Combo(0);
  Add(combo, "Canada");
  Settle();
  RECT r{};
  GetWindowRect(combo, &r);
  HDC dc = GetDC(parent_);
  // The box is white inside its edge, the drop button grey at the right.
  EXPECT_EQ(GetPixel(dc, 10 + 4, 10 + 12), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 10 + 150 - 6, 10 + 4), RGB(192, 192, 192));
  ReleaseDC(parent_, dc);
  auto darkIn = [&](int x0, int x1) {
    HDC d = GetDC(parent_);
    int dark = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 14; y < 30; ++y) {
        COLORREF c = GetPixel(d, x, y);
        dark += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
      }
    ReleaseDC(parent_, d);
    return dark;
  };
  EXPECT_EQ(darkIn(14, 120), 0);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  Settle();
  EXPECT_GT(darkIn(14, 120), 20);  // the text of "Canada"
}

// WS_VSCROLL and WS_HSCROLL of a combo box are its drop-down list's: the
// closed box keeps its whole width and height, shows no scroll bar beside
// its arrow and takes a press at its right edge itself.
TEST_F(ComboBoxTest, ScrollBarStylesGiveTheClosedBoxNoScrollBar) {
  for (DWORD style : {DWORD(0), WS_VSCROLL, WS_HSCROLL, WS_VSCROLL | WS_HSCROLL}) {
    SCOPED_TRACE(style);
    HWND combo = Combo(style | CBS_SORT);
    RECT window{}, client{};
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_EQ(client.bottom, window.bottom - window.top);
    EXPECT_EQ(SendMessage(combo, WM_NCHITTEST, 0, MAKELPARAM(window.right - 3, window.top + 3)), LRESULT(HTCLIENT));
    EXPECT_EQ(GetWindowLongPtr(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    EXPECT_TRUE(GetWindowLongPtr(combo, GWL_STYLE) & CBS_SORT);
    DestroyWindow(combo);
  }
}

TEST_F(ComboBoxTest, DataExchangeSelectsByPrefixAndReadsTheSelection) {
  ASSERT_TRUE(qv::AddDialogTemplates("combo-test.dlg", R"(DIALOG 9300 0 0 200 80
STYLE WS_POPUP WS_CAPTION DS_MODALFRAME
CAPTION "Combo"
CONTROL "" 10 COMBOBOX 5 5 100 60 CBS_DROPDOWNLIST CBS_SORT WS_TABSTOP
CONTROL "" 11 EDIT 5 25 100 12 WS_TABSTOP
CONTROL "OK" 1 BUTTON 5 45 40 14 BS_DEFPUSHBUTTON WS_TABSTOP
)"));
  struct Dialog : CDialog {
    Dialog() : CDialog(9300) {}
    BOOL OnInitDialog() override {
      DDX_Control(&dx_, 10, list);
      for (const char* t : {"Mrs.", "Mr.", "Dr."}) list.AddString(t);
      return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
      DDX_CBString(dx, 10, choice);
      DDX_CBIndex(dx, 10, index);
      DDX_Text(dx, 11, name);
      DDV_MaxChars(dx, name, 5);
    }
    CDataExchange dx_{this, FALSE};
    CComboBox list;
    CString choice = "mr", name;
    int index = -2;
  };
  {
    Dialog d;
    ScriptedDialogs script;
    script.Next().Do([](HWND h) {
      // DDX_CBIndex ran after DDX_CBString: its -2 cleared the selection.
      EXPECT_EQ(SendDlgItemMessage(h, 10, CB_GETCURSEL, 0, 0), CB_ERR);
      SendDlgItemMessage(h, 10, CB_SETCURSEL, 0, 0);
    });
    script.SetText(11, "Ann").Press(IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.choice, "Dr.");
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.name, "Ann");
  }
  {
    // A text longer than the limit is refused with a message; OK fails.
    Dialog d;
    ScriptedDialogs script;
    script.SetText(11, "Annabel").Press(IDOK);
    // The message boxes get the default answer; the dialog, after its
    // default button failed too, ends as cancelled.
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.name, "Annabel");  // exchanged before the check refused it
    bool sawMessage = false;
    for (const qv::ShownDialog& s : qv::ShownDialogs())
      if (s.messageBox && s.Control(0xFFFF) && s.Control(0xFFFF)->text == "Please enter no more than 5 characters.")
        sawMessage = true;
    EXPECT_TRUE(sawMessage);
  }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Random messages with random indexes: the selection always names an
// entry or none, and the text is the selected entry's.
TEST_F(ComboBoxTest, RandomMessagesKeepTheSelectionAnEntry) {
  HWND combo = Combo(CBS_SORT);
  std::mt19937 random(43);
  const char* texts[] = {"a", "B", "\xE9", "", "ab", "AB", "z", "\x9F"};
  for (int i = 0; i < 3000; ++i) {
    WPARAM index = WPARAM(intptr_t(int(random() % 12) - 2));
    const char* t = texts[random() % std::size(texts)];
    switch (random() % 9) {
      case 0: Add(combo, t); break;
      case 1: SendMessage(combo, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(t)); break;
      case 2: SendMessage(combo, CB_DELETESTRING, index, 0); break;
      case 3: SendMessage(combo, CB_SETCURSEL, index, 0); break;
      case 4: SendMessage(combo, CB_SELECTSTRING, index, reinterpret_cast<LPARAM>(t)); break;
      case 5: SendMessage(combo, CB_SETITEMDATA, index, LPARAM(i)); break;
      case 6: SendMessage(combo, WM_KEYDOWN, random() % 2 ? VK_DOWN : VK_END, 0); break;
      case 7: SendMessage(combo, WM_CHAR, WPARAM(t[0]), 0); break;
      case 8: if (random() % 50 == 0) SendMessage(combo, CB_RESETCONTENT, 0, 0); break;
    }
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    ASSERT_TRUE(sel == CB_ERR || (sel >= 0 && sel < n)) << i;
    char shown[64] = {}, entry[64] = {};
    GetWindowText(combo, shown, sizeof shown);
    if (sel != CB_ERR) SendMessage(combo, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(entry));
    ASSERT_STREQ(shown, entry) << i;
  }
  // Whatever came, the sorted list is in order for the entries CB_ADDSTRING placed.
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 200; ++i) Add(combo, texts[random() % std::size(texts)]);
  std::vector<std::string> entries = Entries(combo);
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_LE(qv::CompareComboTexts(entries[i - 1].c_str(), entries[i].c_str()), 0) << i;
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// An editable drop-down box keeps a text of its own: set, typed (with
// CBN_EDITCHANGE) or taken from the entry chosen; a drop-down list refuses
// a text that is not an entry.
TEST_F(ComboBoxTest, AnEditableBoxKeepsTheTextTypedOrChosen) {
  HWND list = Combo(0, 43);
  EXPECT_EQ(SendMessage(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Legal")), CB_ERR);
  EXPECT_EQ(Text(list), "");
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 10, 40, 150, 24,
                              parent_, reinterpret_cast<HMENU>(uintptr_t(44)), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  for (const char* t : {"Letter", "A4"}) Add(combo, t);
  EXPECT_TRUE(SetWindowText(combo, "Tabloid"));
  EXPECT_EQ(Text(combo), "Tabloid");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessage(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("let"));
  EXPECT_EQ(Text(combo), "Letter");
  static std::vector<int>* seen;
  std::vector<int> edits;
  seen = &edits;
  static WNDPROC old;
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && HIWORD(w) == CBN_EDITCHANGE) seen->push_back(LOWORD(w));
        return CallWindowProc(old, h, m, w, l);
      })));
  SetFocus(combo);
  qv::PostChars("s");
  qv::PostKey(VK_BACK);
  qv::PostChars("!");
  qv::PumpMessages();
  EXPECT_EQ(Text(combo), "Letter!");
  EXPECT_EQ(edits, (std::vector<int>{44, 44, 44}));
  EXPECT_EQ(SendMessage(combo, WM_GETTEXTLENGTH, 0, 0), 7);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(combo), "A4");
}

}  // namespace
}  // namespace qvtest
