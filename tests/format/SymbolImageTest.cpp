// Symbols drawn from pictures: the 38 names of the symbol-image table lay
// out and draw from their bitmaps when the selected symbol fonts lack their
// glyphs, scaled to the current size and in the text colour; names that
// share a number share the picture; a glyph in the symbol fonts wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "format/ControlSequenceTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFontFamily.h"
#include "format/TSizedFont.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

const char* const kImageNames[] = {
    "asymp", "bigtriangledown", "bigtriangleup", "coprod", "doteq", "flat", "frown", "gg", "hbar", "hookleftarrow",
    "hookrightarrow", "imath", "leadsto", "leftharpoondown", "leftharpoonup", "lhd", "ll", "longmapsto", "mapsto",
    "models", "mp", "natural", "oint", "parallel", "rightharpoondown", "rightharpoonup", "rhd", "rightleftharpoons",
    "simeq", "smile", "triangleleft", "triangleright", "updownarrow", "Updownarrow", "varrho", "vartheta", "Vert",
    "wr"};
static_assert(std::size(kImageNames) == 38);

// Device pixels of the node's box, row by row: 'i' ink of the colour, '.'
// white, 'x' anything else.
std::string BoxPixels(FormatPass& pass, TFmtNode* node, COLORREF ink) {
  RECT box{node->GetX(), node->GetY() + node->GetExtent().height, node->GetX() + node->GetExtent().width,
           node->GetY() - node->GetExtent().depth};
  pass.DC().LPtoDP(reinterpret_cast<POINT*>(&box), 2);
  std::string pixels;
  for (int y = std::min(box.top, box.bottom); y <= std::max(box.top, box.bottom); ++y) {
    for (int x = box.left; x < box.right; ++x) {
      POINT p{x, y};
      pass.DC().DPtoLP(&p, 1);
      const COLORREF c = pass.DC().GetPixel(p.x, p.y);
      pixels += c == ink ? 'i' : c == RGB(255, 255, 255) ? '.' : 'x';
    }
    pixels += '\n';
  }
  return pixels;
}

TexTree ReadSymbol(const char* name) { return ReadTexTree(std::string("\\") + name, nullptr, true); }

// The pixels of the symbol laid out and drawn alone on a page.
std::string DrawnAlone(const char* name) {
  FormatPass pass;
  TexTree tree = ReadSymbol(name);
  TFmtNode* symbol = tree.List()->ItemAt(0);
  pass.Begin(nullptr);
  symbol->SetPosition(20, -60);
  symbol->ComputeExtent(&pass.Context());
  symbol->Draw(&pass.Context());
  return BoxPixels(pass, symbol, pass.Context().GetTextColor());
}

int Count(const std::string& pixels, char c) { return int(std::count(pixels.begin(), pixels.end(), c)); }

int g_made = 0;
TFmtNode* CountingMaker(int number) {
  ++g_made;
  return NewSymbolImageNodeForResource(number);
}

// Each test selects a symbol set and gets back what start-up made. The
// font table is made first, with start-up's set, so that its symbol
// families stay those of the fonts the other tests expect.
class SymbolImages : public ::testing::Test {
 protected:
  void SetUp() override {
    FormatPass makesTheFontTable;
    selected_ = GetSelectedSymbolSet();
  }
  void TearDown() override {
    SetSymbolImageMaker(&NewSymbolImageNodeForResource);
    SetSelectedSymbolSet(selected_);
    BuildSymbolFontIndex();
  }
  void Select(int set) {
    SetSelectedSymbolSet(set);
    BuildSymbolFontIndex();
  }
  // Selects the set and counts the picture nodes made from then on.
  void SelectCountingPictures(int set) {
    Select(set);
    g_made = 0;
    SetSymbolImageMaker(&CountingMaker);
  }

 private:
  int selected_ = 0;
};

TEST_F(SymbolImages, EveryNameLaysOutAndDrawsItsPictureInTheTextColour) {
  SelectCountingPictures(kSymbolSetNone);
  for (const char* name : kImageNames) {
    SCOPED_TRACE(name);
    FormatPass pass;
    TexTree tree = ReadSymbol(name);
    ASSERT_EQ(tree.List()->GetItemCount(), 1);
    auto* symbol = CheckedCast<TFmtControlSequenceNode>(tree.List()->ItemAt(0));
    ASSERT_NE(symbol, nullptr);
    int code = 0;
    EXPECT_EQ(symbol->GetGlyph(&code), nullptr);
    const COLORREF ink = RGB(0, 0, 160);
    pass.Begin(nullptr);
    pass.Context().SetTextColor(ink);
    symbol->SetPosition(20, -60);
    symbol->ComputeExtent(&pass.Context());
    const TFmtExtent extent = symbol->GetExtent();
    EXPECT_GT(extent.width, 0);
    EXPECT_GT(extent.height + extent.depth, 0);
    symbol->Draw(&pass.Context());
    const std::string pixels = BoxPixels(pass, symbol, ink);
    EXPECT_GT(Count(pixels, 'i'), 8) << pixels;
    EXPECT_EQ(Count(pixels, 'x'), 0) << pixels;  // the ink is the text colour alone
  }
  EXPECT_GE(g_made, 2 * 38);  // measured and drawn by pictures, not by source text
}

TEST_F(SymbolImages, NamesThatShareANumberShareThePicture) {
  Select(kSymbolSetNone);
  const std::pair<const char*, const char*> pairs[] = {
      {"lhd", "triangleleft"}, {"rhd", "triangleright"}, {"parallel", "Vert"}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first);
    EXPECT_EQ(GetSymbolImageNumber(InternSymbol(first)), GetSymbolImageNumber(InternSymbol(second)));
    EXPECT_EQ(DrawnAlone(first), DrawnAlone(second));
  }
  // The other numbers are all different pictures.
  std::vector<std::string> seen;
  for (const char* name : kImageNames) {
    const std::string n = name;
    if (n == "triangleleft" || n == "triangleright" || n == "Vert") continue;
    const std::string pixels = DrawnAlone(name);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), pixels), seen.end()) << name;
    seen.push_back(pixels);
  }
}

// The picture follows the current size: at the largest size index its
// sides grow as the font does.
TEST_F(SymbolImages, PicturesScaleWithTheCurrentFont) {
  FormatPass pass;
  pass.Begin(nullptr);
  std::unique_ptr<TFmtNode, void (*)(TFmtNode*)> image(NewSymbolImageNodeForResource(167), &TFmtNode::DeleteNode);
  ASSERT_NE(image, nullptr);
  TFontFamily* roman = GetFontTable()->FontForSlot(kSlotRoman);
  TSizedFont* normalFont = roman->MakeCurrent(&pass.Context());
  ASSERT_NE(normalFont, nullptr);
  const int normalHeight = normalFont->GetHeight();
  const TFmtExtent normal = *image->ComputeExtent(&pass.Context());
  SetCurrentSizeIndex(kSizeIndexCount - 1);
  TSizedFont* largeFont = roman->MakeCurrent(&pass.Context());
  ASSERT_NE(largeFont, nullptr);
  const double fontRatio = double(largeFont->GetHeight()) / normalHeight;
  ASSERT_GT(fontRatio, 1.5);
  const TFmtExtent large = *image->ComputeExtent(&pass.Context());
  SetCurrentSizeIndex(kNormalSizeIndex);
  roman->MakeCurrent(&pass.Context());
  EXPECT_GT(normal.width, 0);
  EXPECT_NEAR(double(large.width) / normal.width, fontRatio, 0.2 * fontRatio);
  EXPECT_NEAR(double(large.height + large.depth) / (normal.height + normal.depth), fontRatio, 0.15 * fontRatio);
}

TEST_F(SymbolImages, AGlyphInTheSymbolFontsWinsOverThePicture) {
  SelectCountingPictures(kSymbolSetOwn);
  for (const char* name : kImageNames) {
    SCOPED_TRACE(name);
    FormatPass pass;
    TexTree tree = ReadSymbol(name);
    auto* symbol = CheckedCast<TFmtControlSequenceNode>(tree.List()->ItemAt(0));
    ASSERT_NE(symbol, nullptr);
    int code = 0;
    EXPECT_NE(symbol->GetGlyph(&code), nullptr);
    pass.LayOutAndDraw(tree.root.get(), 20, -60, true);
    EXPECT_GT(symbol->GetExtent().width, 0);
  }
  EXPECT_EQ(g_made, 0);
}

// A number with no bitmap, or a resource that is no bitmap, makes no node:
// the name then falls back to its source text.
TEST_F(SymbolImages, AMissingPictureMakesNoNode) {
  for (int number : {0, -1, 1, 120, 204 + 1000, 70000}) EXPECT_EQ(NewSymbolImageNodeForResource(number), nullptr) << number;
  TFmtImageNode plain(99999);
  FormatPass pass;
  pass.Begin(nullptr);
  const TFmtExtent* extent = plain.ComputeExtent(&pass.Context());
  EXPECT_EQ(extent->width, 0);
  plain.Draw(&pass.Context());  // draws nothing, and does not fail
}

// Hostile callers and documents: resource attributes that are no numbers
// or name no bitmap, pictures in scripts nested fifty deep (sizes that
// shrink to nothing) and a long run of pictures.
TEST_F(SymbolImages, HostileResourcesAndDocumentsAreSafe) {
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtImageNode node(167);
  for (const char* value : {"abc", "-5", "99999999999999999999", "0", "65536", "205", "167x", "", "1135"}) {
    SCOPED_TRACE(value);
    node.SetAttributeValue("resource", value);
    node.SetPosition(20, -60);
    node.ComputeExtent(&pass.Context());
    node.Draw(&pass.Context());
    if (std::string(value) != "1135") EXPECT_EQ(node.GetExtent().width, 0);
  }
  node.SetAttributeValue("resource", "167");
  EXPECT_STREQ(node.GetAttributeValue("resource"), "167");
  EXPECT_GT(node.ComputeExtent(&pass.Context())->width, 0);

  Select(kSymbolSetNone);
  std::string nested = "x";
  for (int i = 0; i < 50; ++i) nested = "\\oint^{\\mapsto_{" + nested + "}}";
  std::string run;
  for (int i = 0; i < 2000; ++i) run += "\\lhd ";
  for (const std::string& text : {nested, run}) {
    FormatPass page;
    TexTree tree = ReadTexTree(text, nullptr, true);
    page.LayOutAndDraw(tree.root.get(), 20, -60, true);
    EXPECT_GE(tree.root->GetExtent().width, 0);
  }
}

}  // namespace
}  // namespace qvtest
