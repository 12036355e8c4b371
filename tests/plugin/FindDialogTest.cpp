// The Find dialog over the plug-in's view, answered by dialog scripts as a
// person would: Find All, Find First and Find Next with the questions at
// either end of the document, what opening the dialog takes from the
// selection, its buttons, the cursor between searches, and, over a read
// document, the scrolling to hits and their highlight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "format/NodePath.h"
#include "format/TFmtSequenceNode.h"
#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/StringTable.h"
#include "plugin/view/FindDialog.h"
#include "plugin/view/TextFinder.h"
#include "tests/plugin/FindTestSupport.h"
#include "tests/plugin/ViewTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

// The plug-in's string table, which the application adds as it starts.
bool QvAddStringTables_qvplugin();

namespace qvtest {
namespace {

class FindDialogTest : public PlugInViewTest {
 protected:
  void SetUp() override {
    PlugInViewTest::SetUp();
    ASSERT_TRUE(QvAddStringTables_qvplugin());
  }
  // Opens the dialog with the command of the document's menu and answers
  // it and its boxes from the script; the texts of the boxes shown, one a
  // line.
  std::string Run(const char* script) {
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    EXPECT_TRUE(qv::ParseDialogScript(script, &blocks, &error)) << error;
    std::string failure;
    qv::SetScriptFailureHandler([&failure](const std::string& message) { failure = message; });
    const size_t before = qv::ShownDialogs().size();
    {
      qv::DialogScript answers(std::move(blocks));
      view_->SendMessage(WM_COMMAND, ID_DOCUMENT_FIND, 0);
      EXPECT_EQ(answers.RemainingBlocks(), 0u);
    }
    qv::SetScriptFailureHandler(nullptr);
    EXPECT_EQ(failure, "");
    std::string boxes;
    for (size_t i = before; i < qv::ShownDialogs().size(); ++i) {
      const qv::ShownDialog& shown = qv::ShownDialogs()[i];
      if (!shown.messageBox) continue;
      for (const qv::ShownControl& c : shown.controls)
        if (c.className == "Static" && !c.text.empty()) boxes += c.text + "\n";
    }
    return boxes;
  }
  static std::string Text(UINT id) { return std::string(qv::FindString(id)) + "\n"; }
  TFmtNode* Caret() { return view_->GetCaretPath()->Leaf(); }
  TFmtNode* Leaf(int i) { return Tree().Body()->ItemAt(i); }
};

TEST_F(FindDialogTest, FindAllMarksEveryHitAndTheDialogStaysOpen) {
  Load("abcabc");
  EXPECT_EQ(Run("window 24539\ntext 24511 B\npress 24653\npress 2\n"), "");
  EXPECT_EQ(Selected(), "bb");
  EXPECT_EQ(Ranges(), "b b");
  ASSERT_FALSE(qv::ShownDialogs().empty());
  EXPECT_EQ(qv::ShownDialogs().back().result, IDCANCEL);
  // Nothing found: the selection is empty and the box says so.
  EXPECT_EQ(Run("window 24539\ntext 24511 z\npress 24653\nwindow box\npress ok\nwindow 24539\npress 2\n"),
            Text(42111));
  EXPECT_TRUE(Selection().IsEmpty());
}

// The dialog's mnemonics by keys: Alt+C ticks "Match case" (it used to
// type a "c" into the text to find) and Alt+A presses Find All.
TEST_F(FindDialogTest, AltWithAMnemonicTicksMatchCaseAndPressesFindAll) {
  Load("abcabc");
  EXPECT_EQ(Run("window 24539\ntext 24511 b\nkey alt+c\nkey alt+a\npress 2\n"), "");
  // Had "c" gone into the text, the hits would be "bc".
  EXPECT_EQ(Selected(), "bb");
  // Matching case, "B" is nowhere.
  EXPECT_EQ(Run("window 24539\ntext 24511 B\nkey alt+c\nkey alt+a\nwindow box\npress ok\nwindow 24539\npress 2\n"),
            Text(42111));
}

struct NextRow {
  const char* script;
  const char* boxes;  // the strings of the boxes shown, by number
  int caret;          // the leaf the caret ends at; -1 for the document node
  const char* selected;
};

// Find Next from the caret, down or up: at the end the box asks 42113 (at
// the beginning 42114); Yes searches once more from the other end, No
// stops. With no match anywhere the second failure says 42111 once, and
// the run ends.
TEST_F(FindDialogTest, FindNextAsksAtEitherEndAndStopsAfterOneRoundTrip) {
  const NextRow rows[] = {
      {"window 24539\ntext 24511 b\npress 24655\npress 24655\npress 2\n", "", 4, "b"},
      {"window 24539\ntext 24511 b\npress 24655\npress 24655\npress 24655\nwindow box\npress yes\n"
       "window 24539\npress 2\n",
       "42113", 1, "b"},
      {"window 24539\ntext 24511 b\npress 24655\npress 24655\npress 24655\nwindow box\npress no\n"
       "window 24539\npress 2\n",
       "42113", 4, ""},
      {"window 24539\ntext 24511 b\ncheck 24656 1\npress 24655\npress 24655\npress 24655\nwindow box\npress yes\n"
       "window 24539\npress 2\n",
       "42114", 4, "b"},
      {"window 24539\ntext 24511 z\npress 24655\nwindow box\npress yes\nwindow box\npress ok\n"
       "window 24539\npress 2\n",
       "42113 42111", -1, ""},
      {"window 24539\ntext 24511 z\ncheck 24656 1\npress 24655\nwindow box\npress yes\nwindow box\npress ok\n"
       "window 24539\npress 2\n",
       "42114 42111", -1, ""},
      // Find First starts from the top whatever came before.
      {"window 24539\ntext 24511 b\npress 24655\npress 24655\npress 24657\npress 2\n", "", 1, "b"},
  };
  Load("abcabc");
  for (const NextRow& row : rows) {
    SCOPED_TRACE(row.script);
    view_->ClearSelection();
    view_->GetCaretPath()->TruncateTo(nullptr);
    std::string expected;
    for (const char* p = row.boxes; *p;) {
      expected += Text(UINT(std::strtoul(p, const_cast<char**>(&p), 10)));
      while (*p == ' ') ++p;
    }
    EXPECT_EQ(Run(row.script), expected);
    EXPECT_EQ(Caret(), row.caret < 0 ? static_cast<TFmtNode*>(Tree().Document()) : Leaf(row.caret));
    EXPECT_EQ(Selected(), row.selected);
  }
}

// Find All and Find First start the cursor afresh, Find Next goes on where
// the last search stopped, Cancel forgets it.
TEST_F(FindDialogTest, TheCursorLivesBetweenFindNextsUntilCancel) {
  Load("abab");
  CTextCursor* cursor = view_->GetFinder()->GetCursor();
  ScriptedDialogs dialogs;
  std::vector<bool> held;
  auto hold = [&](HWND) { held.push_back(cursor->HasText()); };
  dialogs.Next().SetText(CFindDialog::kText, "a").Press(CFindDialog::kFindNext).Do(hold).Press(CFindDialog::kFindNext)
      .Do(hold).Press(CFindDialog::kFindAll).Do(hold).Press(CFindDialog::kFindFirst).Do(hold).Press(IDCANCEL);
  view_->SendMessage(WM_COMMAND, ID_DOCUMENT_FIND, 0);
  // Find All reads to the end, which leaves nothing to go on with.
  EXPECT_EQ(held, (std::vector<bool>{true, true, false, true}));
  EXPECT_FALSE(cursor->HasText());
  EXPECT_EQ(Caret(), Leaf(0));
}

// Opening takes the selection's text; a symbol in it checks Match symbol.
// Blanks alone keep the three buttons disabled.
TEST_F(FindDialogTest, OpeningTakesTheSelectionAndBlanksFindNothing) {
  Load("abc");
  Tree().Body()->AppendItem(new TWord("alpha", true));
  Tree().SetRecomposeMode(3);
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
  Settle();
  Click(At(3));
  ASSERT_EQ(Selection().GetCount(), 1);
  ScriptedDialogs dialogs;
  std::vector<std::string> seen;
  auto look = [&](HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, CFindDialog::kText, text, sizeof text);
    std::string state = text;
    state += IsDlgButtonChecked(dialog, CFindDialog::kSymbol) ? " symbol" : "";
    state += IsDlgButtonChecked(dialog, CFindDialog::kDown) ? " down" : "";
    for (int id : {CFindDialog::kFindAll, CFindDialog::kFindFirst, CFindDialog::kFindNext})
      state += IsWindowEnabled(GetDlgItem(dialog, id)) ? " on" : " off";
    seen.push_back(state);
  };
  dialogs.Next().Do(look).SetText(CFindDialog::kText, "   ").Do(look).SetText(CFindDialog::kText, " x ").Do(look)
      .Press(IDCANCEL);
  view_->SendMessage(WM_COMMAND, ID_DOCUMENT_FIND, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"alpha symbol down on on on", "    symbol down off off off",
                                           " x  symbol down on on on"}));
  // Without a selection the dialog opens empty with the buttons disabled.
  view_->ClearSelection();
  seen.clear();
  dialogs.Next().Do(look).Press(IDCANCEL);
  view_->SendMessage(WM_COMMAND, ID_DOCUMENT_FIND, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{" down off off off"}));
}

// The document's menu offers Find and it opens the dialog.
TEST_F(FindDialogTest, TheDocumentsMenuOpensFind) {
  Load("abc");
  ScriptedDialogs dialogs;
  dialogs.ChooseMenu(ID_DOCUMENT_FIND);
  dialogs.Next().SetText(CFindDialog::kText, "c").Press(CFindDialog::kFindAll).Press(IDCANCEL);
  RightClick(POINT{300, 200});
  EXPECT_EQ(Selected(), "c");
  ASSERT_FALSE(qv::ShownMenus().empty());
  const qv::ShownMenuItem* find = qv::ShownMenus().back().Find(ID_DOCUMENT_FIND);
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->Enabled());
  EXPECT_EQ(find->text, "&Find");
}

// A document read from TeX: hits far down are scrolled into view, the
// first hit of Find All to the top; the highlight covers the matched
// characters of a word only.
class FindInDocument : public PlugInViewTest {
 protected:
  bool UsesTestTree() const override { return false; }
};

TEST_F(FindInDocument, HitsBelowTheWindowAreScrolledIntoViewAndHighlightedByCharacter) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Paragraph " + std::to_string(i) + " holds some words.\\par ";
  text += "Hello there.";
  Load(text.c_str());
  TFmtNode* document = view_->GetDocumentNode();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(view_->GetScrollPosition().y, 0);
  ASSERT_TRUE(view_->FindAll(document, "ELL", FALSE, FALSE, FALSE));
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
  Settle();
  const int scrolled = view_->GetScrollPosition().y;
  EXPECT_NE(scrolled, 0);
  CSelection* selection = view_->GetSelection();
  ASSERT_EQ(selection->GetCount(), 1);
  auto* hello = dynamic_cast<TFmtSequenceNode*>(selection->LastRange()->FirstItem());
  ASSERT_NE(hello, nullptr);
  EXPECT_STREQ(hello->GetSequenceText(), "Hello");
  EXPECT_TRUE(hello->IsSelected());
  ASSERT_EQ(hello->GetHighlightRanges().size(), 1u);
  const TFmtSequenceNode::HighlightRange& range = hello->GetHighlightRanges()[0];
  EXPECT_EQ(range.start, 1);
  EXPECT_EQ(range.end, 3);
  EXPECT_GT(range.x, hello->GetX());
  EXPECT_GT(range.extent.width, 0);
  EXPECT_LT(range.extent.width, hello->GetExtent().width);
  // Back at the top, Find Next from the document node finds the word in
  // the first line and scrolls there; the next one down scrolls again.
  view_->ScrollToDevicePosition(POINT{0, 0});
  ASSERT_TRUE(view_->FindFromNode(document, "paragraph", FALSE, TRUE, FALSE, TRUE));
  EXPECT_STREQ(dynamic_cast<TFmtSequenceNode*>(view_->GetCaretPath()->Leaf())->GetSequenceText(), "Paragraph");
  ASSERT_TRUE(view_->FindFromNode(document, "there", FALSE, FALSE, FALSE, TRUE));
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
  Settle();
  EXPECT_GT(view_->GetScrollPosition().y, 0);
}

}  // namespace
}  // namespace qvtest
