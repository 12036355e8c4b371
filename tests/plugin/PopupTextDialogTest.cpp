// The pop-up text window in the plug-in's view: a note's click and its
// "Show note" command open it titled "Note" with the whole content shown
// formatted in a view over a document of no instance; a footnote mark's
// click opens it with the footnote's text.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtLinkNode.h"
#include "platform/DialogScript.h"
#include "plugin/dialogs/DialogLinkDialogs.h"
#include "plugin/document/PlugInApp.h"
#include "tests/plugin/ViewTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtNoteNode.h"

namespace qvtest {
namespace {

class PopupTextDialogTest : public PlugInViewTest {
 protected:
  bool UsesTestTree() const override { return false; }

  // The first client point (scanning rows) whose node path holds a node
  // the test accepts.
  bool FindPoint(const std::function<bool(IDocumentTree*)>& accepts, POINT* at) {
    IDocumentTree* tree = view_->GetDocumentTree();
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 400; x += 2) {
        tree->SetCurrentPathAt(view_->PointToLogical(POINT{x, y}));
        if (accepts(tree)) {
          *at = POINT{x, y};
          return true;
        }
      }
    return false;
  }
  bool FindNote(POINT* at) {
    return FindPoint([](IDocumentTree* tree) { return CheckedCast<TFmtNoteNode>(tree->GetCurrentNode()) != nullptr; },
                     at);
  }

  // Runs the action; every pop-up window shown is looked into and closed
  // with OK. Answers the transcript of the windows; what the pop-up
  // windows showed goes to shown_.
  std::string Transcript(const std::function<void(ScriptedDialogs&)>& action) {
    const std::string path = ::testing::TempDir() + "popup-transcript.txt";
    EXPECT_TRUE(qv::StartDialogTranscript(path.c_str()));
    {
      ScriptedDialogs answers;
      for (int i = 0; i < 3; ++i) answers.Next().Do([this](HWND dialog) { LookInto(dialog); }).Press(IDOK);
      action(answers);
    }
    qv::StartDialogTranscript(nullptr);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The pop-up's view has the edit's window, its document belongs to no
  // instance and holds the content.
  void LookInto(HWND dialog) {
    auto* popup = dynamic_cast<CPopupTextLinkDialog*>(CWnd::FromHandlePermanent(dialog));
    if (!popup) return;
    ASSERT_NE(popup->GetDocument(), nullptr);
    ASSERT_NE(popup->GetView(), nullptr);
    EXPECT_EQ(popup->GetView()->m_hWnd, ::GetDlgItem(dialog, 24511));
    EXPECT_EQ(popup->GetDocument()->GetInstance(), nullptr);
    for (CQuorvexPlugInDocument* d : GetPlugInApp().Instances()) EXPECT_NE(d, popup->GetDocument());
    TFmtNode* root = popup->GetDocument()->GetTree()->GetRootNode();
    EXPECT_GT(root->GetExtent().width, 0);
    shown_ += PlainTextOf(root) + "\n";
  }

  std::string shown_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(PopupTextDialogTest, ANoteShowsItsWholeContentInThePopUpWindow) {
  std::string long_text;
  for (int i = 0; i < 700; ++i) long_text += "word" + std::to_string(i) + " ";
  Load(("Read \\note{Remember \\textbf{this} " + long_text + "} here.").c_str());
  POINT note{};
  ASSERT_TRUE(FindNote(&note));
  const std::string clicked = Transcript([&](ScriptedDialogs&) { Click(note); });
  EXPECT_TRUE(Has(clicked, "window 25003 \"Note\"\n")) << clicked;
  EXPECT_TRUE(Has(clicked, "  24511 Edit \"Remember this word0 ")) << clicked;
  // Whole: no cut after 4,000 characters.
  EXPECT_TRUE(Has(clicked, "word699")) << clicked;
  EXPECT_TRUE(Has(shown_, "Remember this word0 ")) << shown_;
  EXPECT_TRUE(Has(shown_, "word699")) << shown_;
  shown_.clear();
  const std::string commanded = Transcript([&](ScriptedDialogs& answers) {
    answers.ChooseMenu(ID_NOTE_SHOW);
    RightClick(note);
  });
  EXPECT_TRUE(Has(commanded, "window 25003 \"Note\"\n")) << commanded;
  EXPECT_TRUE(Has(shown_, "Remember this word0 ")) << shown_;
}

// The text scrolls from the keyboard while the focus stays on OK: the
// window has a scroll bar, and the keys move it as they name.
TEST_F(PopupTextDialogTest, PagingKeysScrollTheTextWhileTheFocusIsOnOk) {
  std::string long_text;
  for (int i = 0; i < 700; ++i) long_text += "word" + std::to_string(i) + " ";
  Load(("Read \\note{" + long_text + "} here.").c_str());
  POINT note{};
  ASSERT_TRUE(FindNote(&note));
  std::vector<int> positions;
  bool focusOnOk = true;
  int most = 0;
  {
    ScriptedDialogs answers;
    auto position = [&](HWND dialog) {
      HWND frame = ::GetDlgItem(dialog, 24511);
      positions.push_back(::GetScrollPos(frame, SB_VERT));
      focusOnOk = focusOnOk && ::GetFocus() == ::GetDlgItem(dialog, IDOK);
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE};
      ::GetScrollInfo(frame, SB_VERT, &si);
      most = si.nMax - int(si.nPage) + 1;
    };
    answers.Next().Do(position);
    for (UINT key : {VK_NEXT, VK_NEXT, VK_PRIOR, VK_END, VK_HOME, VK_DOWN, VK_UP}) answers.Key(key).Do(position);
    answers.Press(IDOK);
    Click(note);
  }
  ASSERT_EQ(positions.size(), 8u);
  EXPECT_TRUE(focusOnOk);
  EXPECT_GT(most, 0);
  EXPECT_EQ(positions[0], 0);
  EXPECT_GT(positions[1], 0);                 // Page Down
  EXPECT_GT(positions[2], positions[1]);      // again
  EXPECT_EQ(positions[3], positions[1]);      // Page Up
  EXPECT_EQ(positions[4], most);              // End
  EXPECT_EQ(positions[5], 0);                 // Home
  EXPECT_GT(positions[6], 0);                 // a line down
  EXPECT_LT(positions[6], positions[1]);
  EXPECT_EQ(positions[7], 0);                 // and up
}

TEST_F(PopupTextDialogTest, AFootnoteMarksClickShowsItsText) {
  Load("Text\\footnote{Foot \\textbf{words}} more.");
  POINT mark{};
  ASSERT_TRUE(FindPoint([](IDocumentTree* tree) { return tree->GetCurrentLink() != nullptr; }, &mark));
  const std::string clicked = Transcript([&](ScriptedDialogs&) { Click(mark); });
  EXPECT_TRUE(Has(clicked, "window 25003 \"Footnote 1\"\n")) << clicked;
  EXPECT_TRUE(Has(clicked, "  24511 Edit \"Foot words")) << clicked;
  EXPECT_TRUE(Has(shown_, "Foot words")) << shown_;
}

// The pop-up's document shows what the document that opened it defines:
// the box's run-time value where the variable stands, and its colours,
// which the pop-up's own document does not hold.
TEST_F(PopupTextDialogTest, APopUpLooksNamesUpThroughTheDocumentThatOpenedIt) {
  Load("\\definecolor{qvpopgreen}{rgb}{0,0.5,0}\\inputbox{\\qvpopname}{Ada} "
       "\\popupLink{Hello, \\qvpopname! \\textcolor{qvpopgreen}{Green}}{Greeting}{greet}");
  IFmtDocument* opener = view_->GetDocumentTree()->GetDocument();
  const char* colour = InternSymbol("qvpopgreen");
  ASSERT_NE(opener->GetSymbolProperty(colour, g_symCOLOR), nullptr);
  POINT link{};
  ASSERT_TRUE(FindPoint([](IDocumentTree* tree) { return tree->GetCurrentLink() != nullptr; }, &link));
  TProperty* seen = nullptr;
  ScriptedDialogs answers;
  answers.Next()
      .Do([&](HWND dialog) {
        LookInto(dialog);
        auto* popup = dynamic_cast<CPopupTextLinkDialog*>(CWnd::FromHandlePermanent(dialog));
        if (popup && popup->GetDocument())
          seen = popup->GetDocument()->GetTree()->GetDocument()->GetSymbolProperty(colour, g_symCOLOR);
      })
      .Press(IDOK);
  Click(link);
  EXPECT_TRUE(Has(shown_, "Hello, Ada! Green")) << shown_;
  EXPECT_EQ(seen, opener->GetSymbolProperty(colour, g_symCOLOR));
}

// An answered yes/no link lays the document out again: the variable's
// control sequence now measures its answer.
TEST_F(PopupTextDialogTest, AnAnswerShowsAtOnceWhereTheVariableStands) {
  Load("\\yesNoLink{\\qvsure}{Sure?}{}{Ask} [\\qvsure]");
  TFmtNode* variable = nullptr;
  TFmtNode* root = view_->GetDocumentTree()->GetRootNode();
  root->WalkSubtree([&](TFmtNode* node, int) {
    if (node->IsControlSequence(InternSymbol("qvsure")) && !dynamic_cast<TFmtLinkNode*>(node->GetParent()))
      variable = node;
  });
  ASSERT_NE(variable, nullptr);
  const int before = variable->GetExtent().width;
  POINT link{};
  ASSERT_TRUE(FindPoint([](IDocumentTree* tree) { return tree->GetCurrentLink() != nullptr; }, &link));
  const std::string log = Transcript([&](ScriptedDialogs&) { Click(link); });
  EXPECT_TRUE(Has(log, "window 25002 \"Zorvik quorvex\"\n")) << log;
  EXPECT_EQ(PlainTextOf(root), "Ask [YES]");
  EXPECT_NE(variable->GetExtent().width, before);
  EXPECT_GT(variable->GetExtent().width, 0);
}

}  // namespace
}  // namespace qvtest
