/*
 * Drives edit, button and static controls with messages and posted input, then checks the text,
 * scroll position, check state, notifications and pixels that result. Controls are children of one
 * parent per test, made on first use. Posted keys and characters take effect when qv::PumpMessages
 * runs, whereas SendMessage has done its work on return, so a check after posting needs the pump
 * first. The clipboard test is one long sequence in which later checks rely on what earlier steps
 * left on the clipboard.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Clipboard.h"
#include "platform/wingdi.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

class ControlsTest : public WindowTest {
 protected:
  // Makes a visible child of the shared parent. The rectangle gives edges, which are turned into
  // width and height here; the id travels in the menu argument, as it does for child windows, and
  // comes back in the low word of WM_COMMAND.
  HWND Control(const char* cls, const char* text, DWORD style, int id, RECT r = {0, 0, 200, 40}) {
    if (!parent_) parent_ = Make("parent", nullptr, 0, {0, 0, 400, 300});
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent_, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  }
  static std::string Text(HWND h) {
    // Room for 255 characters and the zero; the longest text read through here is 200 characters,
    // and a longer one would come back cut.
    char buffer[256];
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
  }
  // Null until the first Control call, so anything that uses the parent directly must come after
  // one.
  HWND parent_ = nullptr;
};

TEST_F(ControlsTest, MultiLineEditBreaksLinesAtCrLfOnly) {
  // A line's index counts both bytes of each "\r\n": "one" takes 0 to 2 and its break 3 and 4, so
  // the next line starts at 5. That line is 13 characters long with its lone "\n", its break is at
  // 18 and 19, and the third starts at 20.
  HWND edit = Control("Edit", "one\r\ntwo\nstill two\r\n\r\n\r\nfive", ES_MULTILINE, 1);
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 5);
  struct Row {
    int line;
    LRESULT index;
    const char* text;
  } rows[] = {{0, 0, "one"}, {1, 5, "two\nstill two"}, {2, 20, ""}, {3, 22, ""}, {4, 24, "five"}};
  for (const Row& r : rows) {
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, WPARAM(r.line), 0), r.index) << r.line;
    char buffer[64] = {};
    // EM_GETLINE reads the buffer's capacity from its first WORD, and adds no terminating zero, so
    // the text is built from the returned length.
    WORD size = sizeof buffer - 1;
    std::memcpy(buffer, &size, sizeof size);
    LRESULT n = SendMessage(edit, EM_GETLINE, WPARAM(r.line), reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::string(buffer, size_t(n)), r.text) << r.line;
    // EM_LINELENGTH takes a character index, not a line number, hence r.index here.
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, WPARAM(r.index), 0), LRESULT(strlen(r.text))) << r.line;
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, WPARAM(r.index), 0), r.line) << r.line;
  }
  // Lines count from 0, so with five lines the last is 4 and 5 is out of range.
  EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 5, 0), -1);
  // A single-line edit keeps everything on one line.
  HWND single = Control("Edit", "a\r\nb", 0, 2);
  EXPECT_EQ(SendMessage(single, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(ControlsTest, EditTypingSelectionAndNotifications) {
  HWND edit = Control("Edit", "", ES_MULTILINE | ES_WANTRETURN, 7);
  SetFocus(edit);
  Log().clear();
  qv::PostChars("ab");
  qv::PostKey(VK_RETURN);  // a multi-line edit outside a dialog takes Return
  qv::PostChars("\rc");
  qv::PumpMessages();
  EXPECT_EQ(Text(edit), "ab\r\n\r\nc");
  // Backspace and Delete take "\r\n" as one character.
  SendMessage(edit, EM_SETSEL, 4, 4);
  // The caret stands after the first "\r\n" of "ab\r\n\r\nc", so one backspace must remove
  // positions 2 and 3 together; taking only the "\n" would leave a stray "\r".
  SendMessage(edit, WM_CHAR, '\b', 1);
  EXPECT_EQ(Text(edit), "ab\r\nc");
  SendMessage(edit, EM_SETSEL, 2, 2);
  SendMessage(edit, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(Text(edit), "abc");
  // An end of -1 means the end of the text, so this selects "bc", and the replacement leaves the
  // caret after "XY", at 3.
  SendMessage(edit, EM_SETSEL, 1, -1);
  SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
  EXPECT_EQ(Text(edit), "aXY");
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 3u);
  EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
  SendMessage(edit, EM_LIMITTEXT, 4, 0);
  // The text already has three characters, so a limit of 4 leaves room for the "1" alone; the rest
  // of the insertion is cut off, not the whole of it refused.
  SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("123"));
  EXPECT_EQ(Text(edit), "aXY1");
  SendMessage(edit, EM_SETREADONLY, TRUE, 0);
  SendMessage(edit, WM_CHAR, 'z', 1);
  EXPECT_EQ(Text(edit), "aXY1");
  // Setting the text from the program also clears the modified flag that the earlier edits had
  // set.
  SetWindowText(edit, "reset");
  EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, EditScrollsByLinesAndPagesWithinItsText) {
  std::string text;
  // Thirty lines that each end in "\r\n" make 31 lines, the last one, index 30, being empty.
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  // 65 pixels high: five lines of 13 pixels show at once.
  HWND edit = Control("Edit", text.c_str(), ES_MULTILINE, 3, {0, 0, 200, 65});
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(LOWORD(SendMessage(edit, EM_SCROLL, SB_PAGEDOWN, 0)), 5);
  SendMessage(edit, EM_LINESCROLL, 0, 3);
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 8);
  // Scrolling too far stops with the last line at the top, not with a full last page.
  SendMessage(edit, EM_LINESCROLL, 0, 100);
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 30);  // the empty last line
  SendMessage(edit, EM_SCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Moving the caret to the end brings it into view.
  SendMessage(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 26);
}

TEST_F(ControlsTest, AutoScrollingEditKeepsTheCaretInSight) {
  HWND edit = Control("Edit", "", ES_AUTOHSCROLL, 4, {0, 0, 60, 20});
  // GET_X_LPARAM keeps the sign, which matters because a character scrolled off to the left has a
  // negative x.
  auto x = [&](int index) { return GET_X_LPARAM(SendMessage(edit, EM_POSFROMCHAR, WPARAM(index), 0)); };
  SetFocus(edit);
  qv::PostChars(std::string(40, 'w').c_str());
  qv::PumpMessages();
  EXPECT_LT(x(0), 0);
  EXPECT_GT(x(39), 0);
  EXPECT_LT(x(39), 60);
  SendMessage(edit, WM_KEYDOWN, VK_HOME, 1);
  // Home scrolls back fully, and the first character then sits 2 pixels in from the edge.
  EXPECT_EQ(x(0), 2);
  // Index 40 is just past the last of the 40 characters, so it has no position.
  EXPECT_EQ(SendMessage(edit, EM_POSFROMCHAR, 40, 0), -1);
}

// The clipboard's text, or "(none)".
std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return "(closed)";
  HANDLE block = GetClipboardData(CF_TEXT);
  auto* p = static_cast<const char*>(GlobalLock(block));
  // The block need not end in a zero, so its size bounds the search. The text is copied before the
  // clipboard closes, because the block belongs to the clipboard.
  std::string text = p ? std::string(p, strnlen(p, GlobalSize(block))) : "(none)";
  GlobalUnlock(block);
  CloseClipboard();
  return text;
}

// Puts exactly these bytes on the clipboard (no zero at the end unless given).
void PutOnClipboard(std::string_view bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // From here the clipboard owns the block, so it is not freed here.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

TEST_F(ControlsTest, EditCutsCopiesAndPastesThroughTheClipboard) {
  HWND edit = Control("Edit", "alpha beta", ES_MULTILINE, 8);
  SetFocus(edit);
  // Keys with Ctrl, as the keyboard gives them.
  SendMessage(edit, EM_SETSEL, 0, 5);
  qv::PostKey('C', MK_CONTROL);
  qv::PumpMessages();
  EXPECT_EQ(ClipboardText(), "alpha");
  EXPECT_EQ(Text(edit), "alpha beta");
  SendMessage(edit, EM_SETSEL, 5, 10);
  qv::PostKey('X', MK_CONTROL);
  qv::PumpMessages();
  EXPECT_EQ(ClipboardText(), " beta");
  EXPECT_EQ(Text(edit), "alpha");
  SendMessage(edit, EM_SETSEL, 0, 0);
  qv::PostKey('V', MK_CONTROL);
  qv::PostKey('V', MK_CONTROL);
  qv::PumpMessages();
  // The first paste leaves the caret after the inserted text, so the second lands between it and
  // "alpha".
  EXPECT_EQ(Text(edit), " beta betaalpha");
  // Other Ctrl letters type nothing; an empty selection copies nothing.
  qv::PostKey('A', MK_CONTROL);
  qv::PostKey('Q', MK_CONTROL);
  qv::PumpMessages();
  EXPECT_EQ(Text(edit), " beta betaalpha");
  SendMessage(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), " beta");

  // The messages; lines stay whole in a multi-line edit, a single-line edit
  // takes the first.
  PutOnClipboard(std::string("one\r\ntwo\0three", 14));
  SetWindowText(edit, "");
  SendMessage(edit, WM_PASTE, 0, 0);
  // The 14 bytes include a zero after "two"; the paste stops there and "three" is not taken.
  EXPECT_EQ(Text(edit), "one\r\ntwo");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  HWND single = Control("Edit", "[]", 0, 9);
  SendMessage(single, EM_SETSEL, 1, 1);
  SendMessage(single, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(single), "[one]");
  SendMessage(single, EM_SETSEL, 0, 1);
  SendMessage(single, WM_CLEAR, 0, 0);
  // WM_CLEAR deletes the selected "[" without copying it, so the clipboard still has its earlier
  // text.
  EXPECT_EQ(Text(single), "one]");
  EXPECT_EQ(ClipboardText(), "one\r\ntwo");

  // A block without a zero is read within its size.
  PutOnClipboard(std::string(200, 'q'));
  SetWindowText(edit, "");
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), std::string(200, 'q'));

  // A read-only edit copies but neither cuts nor pastes.
  SetWindowText(single, "fixed");
  SendMessage(single, EM_SETREADONLY, TRUE, 0);
  SendMessage(single, EM_SETSEL, 0, 3);
  SendMessage(single, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), std::string(200, 'q'));
  EXPECT_EQ(Text(single), "fixed");
  // 0x03 is the control character that Ctrl+C produces, and it copies the selected "fix" even
  // though the edit is read-only.
  SendMessage(single, WM_CHAR, 0x03, 1);
  EXPECT_EQ(ClipboardText(), "fix");
  SendMessage(single, WM_PASTE, 0, 0);
  SendMessage(single, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(single), "fixed");

  // While another window holds the clipboard open nothing is cut.
  SendMessage(edit, EM_SETSEL, 0, 2);
  ASSERT_TRUE(OpenClipboard(parent_));
  // The edit cannot open the clipboard while the parent has it, and the text must survive:
  // deleting it without a copy would lose it.
  SendMessage(edit, WM_CUT, 0, 0);
  CloseClipboard();
  EXPECT_EQ(Text(edit), std::string(200, 'q'));
  EXPECT_EQ(ClipboardText(), "fix");
}

// Logs each WM_COMMAND as the control's id and then its notification code, so "command 10 0" is
// BN_CLICKED from control 10.
LRESULT RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    WindowTest::Log().push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, ButtonsClickCheckAndGroupRadios) {
  HWND push = Control("Button", "Push", BS_PUSHBUTTON, 10);
  HWND check = Control("Button", "Check", BS_AUTOCHECKBOX, 11);
  HWND r1 = Control("Button", "One", BS_AUTORADIOBUTTON | WS_GROUP, 12);
  HWND r2 = Control("Button", "Two", BS_AUTORADIOBUTTON, 13);
  HWND r3 = Control("Button", "Three", BS_AUTORADIOBUTTON, 14);
  HWND other = Control("Button", "Other group", BS_AUTORADIOBUTTON | WS_GROUP, 15);
  // The replacement comes after the controls are made, since the first of them creates the parent;
  // the log is then cleared so that only the clicks below are counted.
  SetWindowLong(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCommands));
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  Log().clear();
  SendMessage(push, BM_CLICK, 0, 0);
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessage(r1, BM_CLICK, 0, 0);
  // A group runs from a WS_GROUP control up to the next one, so 12 to 14 belong together and 15
  // begins another. Checking 14 therefore clears 12 and leaves 15 alone.
  SendMessage(r3, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
  EXPECT_EQ(Log(), (Lines{"command 10 0", "command 11 0", "command 11 0", "command 12 0", "command 14 0"}));
  // A disabled button does not click; a press released outside does not.
  EnableWindow(push, FALSE);
  SendMessage(push, BM_CLICK, 0, 0);
  EnableWindow(push, TRUE);
  SendMessage(push, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  // x is 500 in a button 200 pixels wide, so the release is outside it and the log stays at the
  // five clicks above.
  SendMessage(push, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(Log().size(), 5u);
  // A push button has no check state.
  SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ControlsTest, StaticAndButtonTextAndDialogCodes) {
  HWND label = Control("Static", "Label", SS_LEFT, 20);
  HWND def = Control("Button", "OK", BS_DEFPUSHBUTTON, 21);
  HWND edit = Control("Edit", "", ES_MULTILINE, 22);
  SetWindowText(label, "Changed");
  EXPECT_EQ(Text(label), "Changed");
  EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // The message is passed along because an edit can answer differently for each key; Escape must
  // stay unclaimed so that a dialog can act on it.
  MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_FALSE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTALLKEYS);
  EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
}

// What a label draws, pixel for pixel, against the expected text drawn
// plainly in the same font, colours and place, with the mnemonic's letter
// underlined one pixel below the baseline.
TEST_F(ControlsTest, LabelsDrawTheirMnemonicsAsAPersonReadsThem) {
  struct Row {
    const char* text;
    DWORD style;
    const char* drawn;
    int underlined;  // the index in `drawn` of the underlined letter, -1 for none
  } rows[] = {
      {"&from:", 0, "from:", 0},
      {"Fi&nd what:", 0, "Find what:", 2},
      {"A&&B", 0, "A&B", -1},
      {"A&B", SS_NOPREFIX, "A&B", -1},
      {"&&&x", 0, "&x", 1},
      {"end&", 0, "end", -1},
  };
  // A negative height asks for the size of the characters themselves, without the internal
  // leading.
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  const RECT area{0, 0, 120, 20};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    HWND label = Control("Static", row.text, SS_LEFT | row.style, 30, area);
    // Inside the loop because the parent does not exist until the first label has been made.
    ShowWindow(parent_, SW_SHOW);
    SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // WM_SETFONT was sent with no request to redraw, so the label is invalidated and then painted
    // at once, before its pixels are read.
    InvalidateRect(label, nullptr, TRUE);
    UpdateWindow(label);
    HDC shown = GetDC(label);
    // Taken from the far corner, which the short texts do not reach, so the expected picture needs
    // no assumption about the label's colour.
    const COLORREF background = GetPixel(shown, area.right - 1, area.bottom - 1);
    HDC screen = GetDC(nullptr);
    HDC expected = CreateCompatibleDC(screen);
    // Made to match the screen, not the new memory DC, whose initial bitmap is monochrome and
    // would give a monochrome one.
    HBITMAP bits = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ oldBits = SelectObject(expected, bits);
    HGDIOBJ oldFont = SelectObject(expected, font);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(expected, &area, fill);
    DeleteObject(fill);
    SetBkMode(expected, TRANSPARENT);
    SetTextColor(expected, RGB(0, 0, 0));
    TextOutA(expected, 0, 0, row.drawn, int(std::strlen(row.drawn)));
    if (row.underlined >= 0) {
      SIZE before{}, letter{};
      // The width of the text before the letter gives the bar's left edge: for "Find what:" and
      // index 2, "Fi" is measured first and then "n".
      GetTextExtentPoint32A(expected, row.drawn, row.underlined, &before);
      GetTextExtentPoint32A(expected, row.drawn + row.underlined, 1, &letter);
      TEXTMETRICA tm{};
      GetTextMetricsA(expected, &tm);
      RECT bar{before.cx, tm.tmAscent + 1, before.cx + letter.cx, tm.tmAscent + 2};
      FillRect(expected, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    int differing = 0;
    POINT first{-1, -1};
    for (int y = 0; y < area.bottom; ++y)
      for (int x = 0; x < area.right; ++x)
        if (GetPixel(shown, x, y) != GetPixel(expected, x, y) && differing++ == 0) first = {x, y};
    EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y;
    // The old font and bitmap go back first, since a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(expected, oldFont);
    SelectObject(expected, oldBits);
    DeleteObject(bits);
    DeleteDC(expected);
    ReleaseDC(nullptr, screen);
    ReleaseDC(label, shown);
    DestroyWindow(label);
  }
  // Deleted after the loop because each label draws with this font until it is destroyed.
  DeleteObject(font);
}

}  // namespace
}  // namespace qvtest
