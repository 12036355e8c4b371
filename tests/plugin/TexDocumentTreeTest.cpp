// The plug-in's tree of a document node: a read makes the body, a layout
// breaks it at the context's width and draws ink, a second read replaces
// the body.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/IFmtDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtNode.h"
#include "platform/CDC.h"
#include "plugin/document/DocumentTree.h"
#include "tests/support/FormatPass.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

int Ink(FormatPass& pass, int width, int height) {
  int ink = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      POINT p{x, y};
      pass.DC().DPtoLP(&p, 1);
      if (pass.DC().GetPixel(p.x, p.y) != RGB(255, 255, 255)) ++ink;
    }
  return ink;
}

TEST(TexDocumentTree, AReadDocumentIsLaidOutAtTheWidthAndDrawn) {
  std::unique_ptr<IDocumentTree> tree = MakeTexDocumentTree();
  ASSERT_TRUE(IsDocumentNode(tree->GetRootNode()));
  EXPECT_EQ(tree->GetDocument()->GetDocumentNode(), tree->GetRootNode());
  EXPECT_FALSE(tree->GetBodyItems(nullptr, nullptr));
  {
    TTexTokenSource source("STRING", "A first paragraph with words enough to fill more than one line of a narrow "
                                     "page.\\par A second paragraph.");
    tree->ReadTeX(source);
  }
  TFmtNode* first = nullptr;
  TFmtNode* last = nullptr;
  ASSERT_TRUE(tree->GetBodyItems(&first, &last));
  EXPECT_NE(first, last);
  EXPECT_EQ(tree->GetRecomposeMode(), 3);

  FormatPass pass(240, 200);
  pass.Begin(nullptr);
  pass.Context().SetTop(-10);
  const TFmtExtent extent = tree->Layout(pass.Context());
  EXPECT_EQ(tree->GetRecomposeMode(), 0);
  EXPECT_GT(extent.width, 0);
  EXPECT_LE(extent.width, pass.WidthUnits());
  EXPECT_GT(extent.depth, 0);
  tree->Draw(pass.Context());
  EXPECT_GT(Ink(pass, 240, 200), 100);
  // The first paragraph is found below the top of the page.
  EXPECT_EQ(tree->FindTopNodeAt(POINT{10, -12}), first);

  {
    TTexTokenSource source("STRING", "Replaced.");
    tree->ReadTeX(source);
  }
  ASSERT_TRUE(tree->GetBodyItems(&first, &last));
  EXPECT_EQ(first, last);
}

std::string ReadWelcome() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/welcome.tex", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every top-level node's box, in order.
std::vector<std::string> Boxes(IDocumentTree& tree) {
  std::vector<std::string> boxes;
  TFmtNode* body = tree.GetRootNode()->GetContentList();
  for (TFmtNode* node = body->NextChild(nullptr); node; node = body->NextChild(node)) {
    const TFmtExtent& e = node->GetExtent();
    boxes.push_back(std::to_string(node->GetX()) + "," + std::to_string(node->GetY()) + " " +
                    std::to_string(e.width) + "x" + std::to_string(e.height) + "+" + std::to_string(e.depth));
  }
  return boxes;
}

// A window made narrower lays the document out as a window opened at that
// width does: nothing of the wider layout stays behind.
TEST(TexDocumentTree, ALayoutAtANewWidthEqualsAFreshLayoutAtThatWidth) {
  const std::string text = ReadWelcome();
  ASSERT_FALSE(text.empty());
  auto layOut = [](IDocumentTree& tree, int pixels) {
    FormatPass pass(pixels, 200);
    pass.Begin(nullptr);
    pass.Context().SetTop(-10);
    return tree.Layout(pass.Context());
  };
  std::unique_ptr<IDocumentTree> fresh = MakeTexDocumentTree(), resized = MakeTexDocumentTree();
  for (IDocumentTree* tree : {fresh.get(), resized.get()}) {
    TTexTokenSource source("welcome.tex", text.c_str());
    tree->ReadTeX(source);
  }
  layOut(*resized, 780);
  const TFmtExtent a = layOut(*fresh, 680), b = layOut(*resized, 680);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.depth, b.depth);
  EXPECT_EQ(Boxes(*fresh), Boxes(*resized));
}

// Printing the same document twice gives the same pages: the soft page
// breaks and the footnote section of the first printed layout are gone
// before the second, and a screen layout between changes nothing of it. A
// document of several pages with notes ends with the centred bold
// Footnotes section.
TEST(TexDocumentTree, PrintingTwiceGivesTheSamePages) {
  std::unique_ptr<IDocumentTree> tree = MakeTexDocumentTree();
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "Paragraph " + std::to_string(i) + " has a note\\footnote{Note " + std::to_string(i) +
            ".} and words enough to fill a line or two of the printed page, and some more words after them.\\par ";
  {
    TTexTokenSource source("STRING", text.c_str());
    tree->ReadTeX(source);
  }
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, "PDF", nullptr, nullptr));
  printer.m_bPrinting = TRUE;
  auto print = [&] {
    tree->SetPrintLayout(true);
    tree->SetRecomposeMode(3);
    TFmtContext_Win context(&printer);
    context.SetDocument(tree->GetDocument());
    context.ComputePrintMargins();
    tree->Layout(context);
    const int pages = tree->GetPageCount();
    std::string plain;
    CString textOfTree;
    tree->GetRootNode()->GetText(textOfTree);
    plain = textOfTree.str();
    tree->SetPrintLayout(false);
    context.SetDocument(nullptr);
    FormatPass screen(400, 300);
    screen.Begin(nullptr);
    tree->Layout(screen.Context());
    return std::make_pair(pages, plain);
  };
  const auto first = print();
  EXPECT_GT(first.first, 2);
  const size_t heading = first.second.rfind("Footnotes");
  ASSERT_NE(heading, std::string::npos);
  EXPECT_NE(first.second.find("Note 39.", heading), std::string::npos) << "the section ends the body";
  const auto second = print();
  EXPECT_EQ(second.first, first.first);
  EXPECT_EQ(second.second, first.second);
  CString screenText;
  tree->GetRootNode()->GetText(screenText);
  EXPECT_EQ(screenText.str().find("Footnotes"), std::string::npos) << "the screen shows no section";
}

}  // namespace
}  // namespace qvtest
