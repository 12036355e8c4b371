// What the plug-in's view answers a host about the document its window
// shows (platform/WindowDocument.h): it answers for the window it has and
// for no other, counts the links in tree order, activates one as a click
// does, and gives the document's text and write-back without touching the
// selection.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "format/TFmtNode.h"
#include "platform/Clipboard.h"
#include "platform/WindowDocument.h"
#include "plugin/document/DocumentTree.h"
#include "tests/plugin/ViewTestSupport.h"

namespace {

using TextForm = qv::IWindowDocument::TextForm;

class WindowDocumentTest : public qvtest::PlugInViewTest {
 protected:
  bool UsesTestTree() const override { return false; }

  // Logical top of the window.
  int WindowTop() { return view_->PointToLogical(POINT{0, 0}).y; }

  static std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
      const char* bytes = static_cast<const char*>(GlobalLock(block));
      if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
  }
};

std::string Filler(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) text += "Filler paragraph " + std::to_string(i) + ".\n\n";
  return text;
}

TEST_F(WindowDocumentTest, TheViewAnswersForTheWindowItHasAndNoOther) {
  qv::IWindowDocument* shown = qv::WindowDocumentOf(host_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(qv::WindowDocumentOf(frame_), nullptr);
  EXPECT_EQ(qv::WindowDocumentOf(nullptr), nullptr);
  // A document no paint has read yet is read when the host asks.
  document_->SetInlineTeX("See \\ref{a}.\n\n\\section{A}\\label{a}Text.");
  document_->SetLoaded(0);
  EXPECT_EQ(shown->CountLinks(), 1);
  EXPECT_NE(shown->DocumentText(TextForm::kPlain).find("Text."), std::string::npos);

  // Given another window, the view answers for that one alone.
  HWND other = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame_, nullptr, nullptr,
                              nullptr);
  view_->Detach();
  ASSERT_EQ(view_->SubclassBrowserWindow(other), 1);
  EXPECT_EQ(qv::WindowDocumentOf(host_), nullptr);
  EXPECT_EQ(qv::WindowDocumentOf(other), shown);
  // The view gone with its document: nothing answers, nothing dangles.
  document_.reset();
  EXPECT_EQ(qv::WindowDocumentOf(other), nullptr);
  DestroyWindow(other);
}

// Links count in tree order: the n-th activation scrolls to the label the
// n-th reference names, as a click on it does; numbers outside the links
// activate nothing.
TEST_F(WindowDocumentTest, LinksAreActivatedByTheirNumberInTreeOrder) {
  const std::string text = "See \\ref{c}, \\textbf{then \\ref{a}} and \\ref{b}.\n\n" + Filler(40) +
                           "\\section{A}\\label{a}\n\n" + Filler(40) + "\\section{B}\\label{b}\n\n" + Filler(40) +
                           "\\section{C}\\label{c}\n\n" + Filler(40);
  const char* labels[] = {"c", "a", "b"};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Load(text.c_str());
    qv::IWindowDocument* shown = qv::WindowDocumentOf(host_);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->CountLinks(), 3);
    int result = -1;
    ASSERT_TRUE(shown->ActivateLink(n, &result));
    EXPECT_EQ(result, CQuorvexGenericView::kActivationScrolled);
    TFmtNode* label = document_->GetTree()->FindLabel(labels[n - 1]);
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(WindowTop(), label->GetY() + label->GetExtent().height + label->GetSpaceAbove(), 3);
  }
  qv::IWindowDocument* shown = qv::WindowDocumentOf(host_);
  int result = -1;
  for (int n : {0, -1, 4, 1 << 30}) EXPECT_FALSE(shown->ActivateLink(n, &result)) << n;
  EXPECT_EQ(result, -1);
  // A link inside the heading its label names.
  Load(("\\section{S\\label{s}\\ref{s}}\n\n" + Filler(5)).c_str());
  EXPECT_EQ(shown->CountLinks(), 1);
  EXPECT_TRUE(shown->ActivateLink(1, &result));
  EXPECT_EQ(result, CQuorvexGenericView::kActivationScrolled);
}

// The write-back is what Select All and Copy put on the clipboard; asking
// for it leaves the selection as it was.
TEST_F(WindowDocumentTest, TheWriteBackIsWhatSelectAllAndCopyGive) {
  Load("Hello \\textbf{bold}.\n\nSee $a+b$ and \\ref{x}.\n\\section{X}\\label{x}End.");
  qv::IWindowDocument* shown = qv::WindowDocumentOf(host_);
  const std::string latex = shown->DocumentText(TextForm::kLaTeX);
  EXPECT_TRUE(document_->GetTree()->GetSelection()->IsEmpty());
  EXPECT_EQ(shown->DocumentText(TextForm::kPlain), "Hello bold. \nSee a+b and ???. \nX\nEnd.");
  view_->SelectAll();
  view_->CopySelection();
  EXPECT_EQ(latex, ClipboardText());
  EXPECT_NE(latex.find("{\\bf bold}"), std::string::npos) << latex;
  // A document of a comment alone: empty texts, no links.
  Load("% nothing\n");
  EXPECT_EQ(shown->DocumentText(TextForm::kLaTeX), "");
  EXPECT_EQ(shown->DocumentText(TextForm::kPlain), "");
  EXPECT_EQ(shown->CountLinks(), 0);
}

// A host asking at random (numbers in and out of range, texts, new
// documents read or still unread) gets answers that agree with each other
// and nothing breaks.
TEST_F(WindowDocumentTest, RandomQuestionsGetConsistentAnswers) {
  std::mt19937 random(50);
  auto document = [&random]() {
    std::string text;
    const int links = int(random() % 30);
    for (int i = 0; i < links; ++i) {
      // Some links inside groups; some labels that no section defines.
      const bool grouped = random() % 3 == 0;
      const std::string link = "\\ref{l" + std::to_string(random() % 40) + "}";
      text += "See " + (grouped ? "{\\bf x " + link + "}" : link) + ".\n\n";
    }
    for (int i = 0; i < 20; ++i) text += "\\section{S" + std::to_string(i) + "}\\label{l" + std::to_string(i) + "}\n\n";
    return text;
  };
  Load(document().c_str());
  qv::IWindowDocument* shown = qv::WindowDocumentOf(host_);
  ASSERT_NE(shown, nullptr);
  for (int round = 0; round < 300; ++round) {
    switch (random() % 5) {
      case 0:
        Load(document().c_str());
        break;
      case 1:
        document_->SetInlineTeX(document().c_str());
        document_->SetLoaded(0);
        break;
      case 2:
        EXPECT_EQ(shown->DocumentText(random() % 2 ? TextForm::kPlain : TextForm::kLaTeX).empty(), false);
        break;
      default: {
        const int count = shown->CountLinks();
        const int number = int(random() % (count + 5)) - 2;
        int result = -1;
        const bool activated = shown->ActivateLink(number, &result);
        EXPECT_EQ(activated, number >= 1 && number <= count) << number << " of " << count;
        if (activated)
          EXPECT_TRUE(result == CQuorvexGenericView::kActivationScrolled ||
                      result == CQuorvexGenericView::kActivationNotHandled)
              << result;
      }
    }
    Settle();
  }
  EXPECT_EQ(qv::WindowDocumentOf(host_), shown);
}

}  // namespace
