/*
 * Checks the dialog text format, then runs dialogs and message boxes with nobody at the keyboard.
 * The first two tests only parse template text and register it under a file name. The CDialogTest
 * tests mostly open kForm through FormDialog and take the answer from a queued ScriptedDialogs
 * script or, without one, from the default button. What was shown is read afterwards through
 * qv::ShownDialogs(), which gains an entry per dialog or message box, in order. A script has to be
 * queued before DoModal or MessageBox, since these return only once the box is answered.
 */
#include <gtest/gtest.h>

#include "platform/CDialog.h"
#include "platform/DialogDriver.h"
#include "platform/DialogTemplate.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

TEST(DialogTemplate, ParsesTheTextFormAndRejectsWhatItCannotRead) {
  std::vector<qv::DialogTemplate> d;
  std::string error;
  // The raw string passes \r\n, \t and the doubled quotes on undecoded, so the expected texts
  // below test the parser's own unescaping.
  ASSERT_TRUE(qv::ParseDialogTemplates(R"(# two dialogs
DIALOG 1 0 0 10 20
STYLE DS_MODALFRAME WS_POPUP WS_EX_CLIENTEDGE
CAPTION "Say ""hi""\r\n"
FONT 8 "MS Sans Serif"
CONTROL "a\tb" 0x10 EDIT 1 2 3 4 ES_MULTILINE
DIALOG 2 5 6 7 8
)",
                                       &d, &error))
      << error;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].caption, "Say \"hi\"\r\n");
  EXPECT_EQ(d[0].fontName, "MS Sans Serif");
  EXPECT_EQ(d[0].pointSize, 8);
  // DS_SETFONT comes from the FONT line, not from STYLE. The WS_EX_ word stands on the same STYLE
  // line but has to land in exStyle.
  EXPECT_EQ(d[0].style, DWORD(DS_MODALFRAME | WS_POPUP | DS_SETFONT));
  EXPECT_EQ(d[0].exStyle, DWORD(WS_EX_CLIENTEDGE));
  ASSERT_EQ(d[0].items.size(), 1u);
  EXPECT_EQ(d[0].items[0].className, "Edit");
  EXPECT_EQ(d[0].items[0].id, 16);
  EXPECT_EQ(d[0].items[0].text, "a\tb");
  // The CONTROL line names only ES_MULTILINE; the parser adds WS_CHILD and WS_VISIBLE itself.
  EXPECT_EQ(d[0].items[0].style, DWORD(WS_CHILD | WS_VISIBLE | ES_MULTILINE));
  EXPECT_EQ(d[1].cy, 8);

  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"", "line 0: no DIALOG line"},
      {"CAPTION \"x\"", "line 1: CAPTION before DIALOG"},
      {"DIALOG 1 0 0 10", "line 1: DIALOG wants an id and four numbers"},
      {"DIALOG 1 0 0 10 x", "line 1: DIALOG wants an id and four numbers"},
      {"DIALOG 1 0 0 1 1\nSTYLE WS_NOPE", "line 2: unknown style WS_NOPE"},
      {"DIALOG 1 0 0 1 1\nCAPTION \"open", "line 2: unterminated text"},
      {"DIALOG 1 0 0 1 1\nCONTROL x 1 EDIT 1 2 3 4", "line 2: CONTROL wants a text, an id, a class and four numbers"},
      {"DIALOG 1 0 0 1 1\nMENU 5", "line 2: unknown keyword MENU"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(qv::ParseDialogTemplates(b.text, &d, &error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
}

TEST(DialogTemplate, FilesAreReplacedByNameAndNumbersAreNotShared) {
  std::string error;
  ASSERT_TRUE(qv::AddDialogTemplates("a.dlg", "DIALOG 9101 0 0 1 1\nCAPTION \"one\""));
  EXPECT_FALSE(qv::AddDialogTemplates("b.dlg", "DIALOG 9101 0 0 1 1", &error));
  EXPECT_EQ(error, "b.dlg: dialog 9101 is already in a.dlg");
  EXPECT_FALSE(qv::AddDialogTemplates("a.dlg", "DIALOG 9101 0 0 1 1\nBAD", &error));
  EXPECT_EQ(error, "a.dlg:2: unknown keyword BAD");
  ASSERT_TRUE(qv::AddDialogTemplates("a.dlg", "DIALOG 9101 0 0 1 1\nCAPTION \"two\""));
  qv::DialogTemplate t;
  ASSERT_TRUE(qv::LoadDialogTemplate(9101, &t));
  EXPECT_EQ(t.caption, "two");
  EXPECT_FALSE(qv::LoadDialogTemplate(9102, &t));
}

// The order of the CONTROL lines gives the tab order 100, 101, 102, 103 that the keyboard cases
// count on. Button 101 alone has BS_DEFPUSHBUTTON, which makes it the default answer.
const char kForm[] = R"(
DIALOG 9201 0 0 322 81
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CAPTION "Form"
FONT 8 "MS Sans Serif"
CONTROL "" 100 EDIT 5 5 310 56 ES_MULTILINE ES_AUTOHSCROLL WS_VSCROLL WS_BORDER WS_TABSTOP
CONTROL "Go" 101 BUTTON 9 64 95 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL "Other" 102 BUTTON 113 64 95 14 WS_TABSTOP
CONTROL "Check" 103 BUTTON 217 64 40 14 BS_AUTOCHECKBOX WS_TABSTOP
)";

// A dialog of the class library with a member exchanged with the edit.
class FormDialog : public CDialog {
 public:
  FormDialog() : CDialog(9201) {}
  CString text = "initial";
  int check = 1;
  int pressed = 0;
  std::string events;

 protected:
  BOOL OnInitDialog() override {
    events += "init;";
    // The base class runs the first data exchange here, which copies text and check into the
    // controls.
    return CDialog::OnInitDialog();
  }
  // The direction lies in dx: the same two calls fill the controls at the start and read them back
  // on UpdateData(TRUE).
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 100, text);
    DDX_Check(dx, 103, check);
  }
  // Both push buttons end the dialog with their own id, which becomes DoModal's result. The
  // controls are read back first, while their windows still exist. Other commands, such as the
  // check box or IDCANCEL, go to the base class, so a click on 103 leaves the dialog open.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 101 || LOWORD(wParam) == 102) {
      pressed = LOWORD(wParam);
      events += "pressed;";
      UpdateData(TRUE);
      EndDialog(int(LOWORD(wParam)));
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
};

class CDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Runs before each test of the fixture; adding form.dlg again replaces the earlier copy, so
    // 9201 does not clash with itself.
    ASSERT_TRUE(qv::AddDialogTemplates("form.dlg", kForm));
  }
};

TEST_F(CDialogTest, DialogUnitsMapWithFixedBaseUnits) {
  FormDialog dlg;
  dlg.DoModal();
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  const qv::ShownDialog& shown = qv::ShownDialogs()[0];
  EXPECT_EQ(shown.client.right, 483);   // MulDiv(322, 6, 4)
  EXPECT_EQ(shown.client.bottom, 132);  // MulDiv(81, 13, 8), rounded half up
  const qv::ShownControl* go = shown.Control(101);
  ASSERT_NE(go, nullptr);
  // 9 * 6 / 4 is 13.5 and rounds up to 14. The width has to be mapped from 95 units directly
  // (142.5, so 143); subtracting mapped edges would give 156 - 14 = 142.
  EXPECT_EQ(go->rect.left, 14);
  EXPECT_EQ(go->rect.top, 104);
  EXPECT_EQ(go->rect.right - go->rect.left, 143);  // width maps on its own
  EXPECT_EQ(go->rect.bottom - go->rect.top, 23);
}

// With no script queued, the dialog is answered by its default button, and that press takes the
// same path through OnCommand as a real one.
TEST_F(CDialogTest, DefaultAnswerPressesTheDefaultButtonAfterDataExchange) {
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), 101);
  EXPECT_EQ(dlg.events, "init;pressed;");
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  const qv::ShownDialog& shown = qv::ShownDialogs()[0];
  EXPECT_TRUE(shown.answeredByDefault);
  EXPECT_EQ(shown.defaultPressed, 101);
  EXPECT_EQ(shown.Control(100)->text, "initial");  // members went to the controls
  EXPECT_EQ(shown.Control(103)->check, UINT(BST_CHECKED));
  EXPECT_EQ(shown.result, 101);
}

TEST_F(CDialogTest, ScriptSetsControlsAndPressesAButton) {
  ScriptedDialogs script;
  // The box starts checked because check is 1, so one click turns it off. Press(102) must come
  // last, as it ends the dialog and reads the controls back.
  script.Next().SetText(100, "typed\r\nlines").Press(103).Press(102);
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), 102);
  EXPECT_EQ(dlg.text, "typed\r\nlines");
  EXPECT_EQ(dlg.check, 0);  // the click unchecked the automatic box
  EXPECT_FALSE(qv::ShownDialogs()[0].answeredByDefault);
}

// Focus starts in edit 100. Return there reaches default button 101, since the edit lacks
// ES_WANTRETURN. Two Tabs go 100, 101, 102; two Shift+Tabs wrap from 100 to 103 and then reach
// 102. A focused push button takes Return in place of the default one.
TEST_F(CDialogTest, EscapeCloseBoxAndReturnAnswerAsThePlatformDoes) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDialogs&)> script;
    INT_PTR result;
  } cases[] = {
      {"Escape", [](ScriptedDialogs& s) { s.Next().Key(VK_ESCAPE); }, IDCANCEL},
      {"close box", [](ScriptedDialogs& s) { s.Next().Close(); }, IDCANCEL},
      {"Return in the multi-line edit", [](ScriptedDialogs& s) { s.Next().Key(VK_RETURN); }, 101},
      {"Return on a focused button",
       [](ScriptedDialogs& s) { s.Next().Do([](HWND d) { SetFocus(GetDlgItem(d, 102)); }).Key(VK_RETURN); }, 102},
      {"Tab then Return", [](ScriptedDialogs& s) { s.Next().Key(VK_TAB).Key(VK_TAB).Key(VK_RETURN); }, 102},
      {"Shift+Tab goes back round",
       [](ScriptedDialogs& s) { s.Next().Key(VK_TAB, MK_SHIFT).Key(VK_TAB, MK_SHIFT).Key(VK_RETURN); }, 102},
      {"a click on the close box",
       [](ScriptedDialogs& s) {
         // GetWindowRect gives screen coordinates, so the click is posted with no window; 10
         // pixels in from the top right corner lies on the close box.
         s.Next().Do([](HWND d) {
           RECT r{};
           GetWindowRect(d, &r);
           qv::PostClick(nullptr, {r.right - 10, r.top + 10});
         });
       },
       IDCANCEL},
      {"a click on a button",
       [](ScriptedDialogs& s) { s.Next().Do([](HWND d) {
                                  qv::PostClick(GetDlgItem(d, 102), {3, 3});
                                }); }, 102},
  };
  for (Case& c : cases) {
    ScriptedDialogs script;
    c.script(script);
    FormDialog dlg;
    EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
    // The list grows with each pass of the loop, so the dialog just closed is the last entry.
    EXPECT_FALSE(qv::ShownDialogs().back().answeredByDefault) << c.name;
  }
}

TEST_F(CDialogTest, InitialFocusIsTheFirstTabStopWithItsTextSelected) {
  ScriptedDialogs script;
  script.Next().Do([](HWND d) {
    HWND edit = GetDlgItem(d, 100);
    EXPECT_EQ(GetFocus(), edit);
    // Starting values that differ from the expected 0 and 7 show that EM_GETSEL wrote both; 7 is
    // the length of "initial".
    DWORD start = 1, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 7u);
    // Typing replaces the selection.
    qv::PostChars("new");
  });
  FormDialog dlg;
  dlg.DoModal();
  // The script presses no button, yet the typed word arrives in the member: once the steps run
  // out, the dialog is still answered with a data exchange.
  EXPECT_EQ(dlg.text, "new");
}

TEST_F(CDialogTest, MessageBoxesAnswerByTheirButtonsAndAreRecorded) {
  EXPECT_EQ(MessageBox(nullptr, "Line one\nline two", "Title", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Sure?", "Title", MB_YESNO | MB_DEFBUTTON2), IDNO);
  {
    // Each Next() serves one box, in the order in which the boxes open.
    ScriptedDialogs script;
    script.Next().Key(VK_ESCAPE);               // OK only: Escape answers OK
    script.Next().Key(VK_ESCAPE).Press(IDYES);  // Yes/No: Escape does nothing
    script.Next().Close();                      // OK/Cancel: the close box cancels
    EXPECT_EQ(MessageBox(nullptr, "a", nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "b", nullptr, MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "c", nullptr, MB_OKCANCEL), IDCANCEL);
  }
  AfxSetAppName("quorvex");
  EXPECT_EQ(AfxMessageBox("Done."), IDOK);
  const auto& shown = qv::ShownDialogs();
  // Two boxes answered by default, three by script and one from AfxMessageBox, at indexes 0 to 5.
  // Index 3 is the Yes/No box with a null title, which gets the caption "Error"; AfxMessageBox
  // uses the application name.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].caption, "Title");
  EXPECT_EQ(shown[0].Control(0xFFFF)->text, "Line one\nline two");
  EXPECT_EQ(shown[1].defaultPressed, IDNO);
  EXPECT_EQ(shown[3].caption, "Error");
  EXPECT_EQ(shown[5].caption, "quorvex");
  EXPECT_EQ(shown[5].Control(0xFFFF)->text, "Done.");
}

TEST_F(CDialogTest, SubclassedControlObjectSeesItsMessages) {
  // A control object attached to a dialog's edit control sees its
  // messages first and passes the rest on to the edit's own procedure.
  struct UpperEdit : CWnd {
    // Only the character changes, 'a' (97) to 'A' (65); DefWindowProc then lets the edit's own
    // procedure insert it.
    void OnChar(UINT ch, UINT, UINT) override {
      if (ch >= 'a' && ch <= 'z') ch -= 32;
      DefWindowProc(WM_CHAR, ch, 1);
    }
  };
  struct Host : FormDialog {
    UpperEdit edit;
    BOOL OnInitDialog() override {
      // The edit's window already exists when OnInitDialog runs, so the object can attach before
      // any typing arrives.
      edit.SubclassDlgItem(100, this);
      return FormDialog::OnInitDialog();
    }
  };
  ScriptedDialogs script;
  script.Next().Do([](HWND) { qv::PostChars("abc"); });
  Host dlg;
  dlg.DoModal();
  EXPECT_EQ(dlg.text, "ABC");
  EXPECT_EQ(dlg.edit.m_hWnd, nullptr);  // detached when the dialog went
}

}  // namespace
}  // namespace qvtest
