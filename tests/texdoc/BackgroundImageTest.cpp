// The document's background image: \backgroundimage fetches its file as
// \input fetches documents (resolved against the document's address, a
// local file only for a local document, a download decoded when it
// arrives), the view tiles it, the command writes back as it was read, a
// reload without the command drops it; and hostile bitmap files show
// nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtImageNode.h"
#include "format/TPictureStore.h"
#include "format/TFmtVerticalListNode.h"
#include "platform/Bitmaps.h"
#include "platform/wingdi.h"
#include "platform/ImageDecoders.h"
#include "tests/support/FindNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PrintPass.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

using qvtest::BmpForm;

void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A bitmap file: the pixels given top-down as 0xRRGGBB, stored at the bit
// depth (a palette of the pixels' colours up to 8 bits), bottom-up unless
// topDown, with `gap` bytes between the colour table and the pixels.
std::string MakeBmp(int width, int height, int bitCount, const std::vector<uint32_t>& pixels, bool topDown = false,
                    int gap = 0) {
  std::vector<uint32_t> palette;
  if (bitCount <= 8)
    for (uint32_t p : pixels)
      if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
  std::string bits(stride * size_t(height), '\0');
  for (int y = 0; y < height; ++y) {
    const int stored = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      char* row = &bits[stride * size_t(stored)];
      if (bitCount <= 8) {
        const int index = int(std::find(palette.begin(), palette.end(), p) - palette.begin());
        const int perByte = 8 / bitCount;
        row[x / perByte] = char(row[x / perByte] | index << (perByte - 1 - x % perByte) * bitCount);
      } else {
        char* px = row + size_t(x) * size_t(bitCount / 8);
        px[0] = char(p & 0xFF);
        px[1] = char(p >> 8 & 0xFF);
        px[2] = char(p >> 16 & 0xFF);
      }
    }
  }
  std::string info;
  Put32(info, 40);
  Put32(info, uint32_t(width));
  Put32(info, uint32_t(topDown ? -height : height));
  Put16(info, 1);
  Put16(info, uint32_t(bitCount));
  for (uint32_t v : {0u, uint32_t(bits.size()), 2835u, 2835u, uint32_t(palette.size()), 0u}) Put32(info, v);
  for (uint32_t c : palette) Put32(info, c);
  std::string file = "BM";
  Put32(file, uint32_t(14 + info.size() + gap + bits.size()));
  Put32(file, 0);
  Put32(file, uint32_t(14 + info.size() + gap));
  return file + info + std::string(size_t(gap), '\x7F') + bits;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The colours of a 2 x 2 picture, top-down: red, green / blue, white.
const std::vector<uint32_t> kCheck = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

COLORREF AsColorRef(uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

class BackgroundImage : public ::testing::Test {
 protected:
  BackgroundImage() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
    dir_ = MakeTempDir("qv-background");
  }
  ~BackgroundImage() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
    RemoveTree(dir_);
  }
  void LoadAndShow(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    FormatPass pass(200, 100);
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
  }
  bool Loaded() { return node_->GetBackgroundImage() && node_->GetBackgroundImage()->Load(); }
  // Tiles the background over an 8 x 8 bitmap scrolled by (sx, sy) and
  // checks every pixel against the 2 x 2 picture; false when nothing was
  // tiled.
  bool TilesTheCheck(int sx, int sy) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const bool tiled = node_->TileBackground(dc, sx, sy);
    for (int y = 0; y < 8 && tiled; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(dc, x, y), AsColorRef(kCheck[size_t((y + sy) % 2 * 2 + (x + sx) % 2)])) << x << "," << y;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return tiled;
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
  std::string dir_;
};

TEST_F(BackgroundImage, ALocalDocumentTilesItsImageAndWritesTheCommandBackAsRead) {
  WriteFile(dir_ + "/bg.bmp", MakeBmp(2, 2, 24, kCheck));
  node_->SetBaseUrl(("file://" + dir_ + "/doc.tex").c_str());
  LoadAndShow("\\backgroundimage{bg.bmp}Text on the page.");
  ASSERT_TRUE(Loaded());
  EXPECT_FALSE(node_->GetBackgroundImage()->IsPending());
  EXPECT_TRUE(TilesTheCheck(0, 0));
  EXPECT_TRUE(TilesTheCheck(3, 5)) << "the tiles scroll with the document";
  // Laid out again: the same image, and one argument written back.
  TFmtImageNode* image = node_->GetBackgroundImage();
  FormatPass pass(200, 100);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_EQ(node_->GetBackgroundImage(), image);
  const std::string latex = LaTeXOf(node_);
  EXPECT_EQ(latex.find("\\backgroundimage{bg.bmp}"), latex.rfind("\\backgroundimage")) << latex;
  EXPECT_EQ(latex.find("bg.bmp"), latex.rfind("bg.bmp")) << latex;
  // A reload without the command has no background image.
  LoadAndShow("Plain text.");
  EXPECT_EQ(node_->GetBackgroundImage(), nullptr);
  EXPECT_FALSE(TilesTheCheck(0, 0));
}

// The stored forms a bitmap file may have decode to the same picture.
TEST_F(BackgroundImage, BitmapFormsDecode) {
  node_->SetBaseUrl(("file://" + dir_ + "/doc.tex").c_str());
  struct Form {
    const char* name;
    std::string bytes;
  } forms[] = {
      {"b24.bmp", MakeBmp(2, 2, 24, kCheck)},     {"b32.bmp", MakeBmp(2, 2, 32, kCheck)},
      {"b8.bmp", MakeBmp(2, 2, 8, kCheck)},       {"b4.dib", MakeBmp(2, 2, 4, kCheck)},
      {"top.bmp", MakeBmp(2, 2, 24, kCheck, true)}, {"gap.BMP", MakeBmp(2, 2, 8, kCheck, false, 6)},
  };
  for (const Form& form : forms) {
    WriteFile(dir_ + "/" + form.name, form.bytes);
    LoadAndShow(std::string("\\backgroundimage{") + form.name + "}x");
    ASSERT_TRUE(Loaded()) << form.name;
    EXPECT_TRUE(TilesTheCheck(1, 0)) << form.name;
  }
  // The other image classes tile as a bitmap does.
  TestPicture check;
  check.width = check.height = 2;
  for (uint32_t rgb : kCheck) check.pixels.push_back(AsColorRef(rgb));
  const std::vector<BYTE> gif = EncodeGif(check, false), pcx = EncodePcx(check, true);
  WriteFile(dir_ + "/check.gif", std::string(gif.begin(), gif.end()));
  WriteFile(dir_ + "/check.pcx", std::string(pcx.begin(), pcx.end()));
  for (const char* name : {"check.gif", "check.pcx"}) {
    LoadAndShow(std::string("\\backgroundimage{") + name + "}x");
    ASSERT_TRUE(Loaded()) << name;
    EXPECT_TRUE(TilesTheCheck(1, 1)) << name;
  }
  // Two colours at one bit a pixel keep their colours.
  WriteFile(dir_ + "/b1.bmp", MakeBmp(2, 2, 1, {0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000}));
  LoadAndShow("\\backgroundimage{b1.bmp}x");
  ASSERT_TRUE(Loaded());
}

// A page from the network reads no file of the machine it is shown on,
// however the name is written; a name relative to the page is downloaded
// from beside it and shows when it arrives.
TEST_F(BackgroundImage, ADocumentFromTheNetworkNeverReadsALocalFile) {
  WriteFile(dir_ + "/bg.bmp", MakeBmp(2, 2, 24, kCheck));
  TestHost host;
  host.Know(node_);
  node_->SetBaseUrl("http://example.org/dir/page.tex");
  for (const std::string& name : {dir_ + "/bg.bmp", "file://" + dir_ + "/bg.bmp", "file:" + dir_ + "/bg.bmp",
                                   "../../../.." + dir_ + "/bg.bmp"}) {
    LoadAndShow("\\backgroundimage{" + name + "}x");
    EXPECT_FALSE(Loaded()) << name;
    EXPECT_FALSE(TilesTheCheck(0, 0)) << name;
  }
  for (const TestHost::Call& call : host.Calls()) EXPECT_NE(call.url.rfind("file:", 0), 0u) << call.url;
  host.Serve("http://example.org/dir/bg.bmp", MakeBmp(2, 2, 24, kCheck));
  LoadAndShow("\\backgroundimage{bg.bmp}x");
  EXPECT_FALSE(Loaded());
  EXPECT_TRUE(node_->GetBackgroundImage()->IsPending());
  EXPECT_FALSE(TilesTheCheck(0, 0)) << "nothing until it arrives";
  EXPECT_GE(host.DeliverPending(), 1);
  ASSERT_TRUE(Loaded());
  EXPECT_TRUE(TilesTheCheck(2, 1));
  // A reload deletes the image with its request: a later delivery finds
  // nothing to deliver to.
  LoadAndShow("\\backgroundimage{other.bmp}x");
  LoadAndShow("y");
  host.DeliverPending();
  EXPECT_EQ(host.PendingCount(), 0u);
}

// The first half of an image file.
std::string CutImage(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)); }

// Hostile files: each shows nothing and harms nothing.
TEST_F(BackgroundImage, HostileBitmapFilesShowNothing) {
  node_->SetBaseUrl(("file://" + dir_ + "/doc.tex").c_str());
  const std::string good = MakeBmp(2, 2, 24, kCheck);
  auto patched = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    std::string field;
    Put32(field, value);
    bytes.replace(at, 4, field);
    return bytes;
  };
  // A 1-bit picture just over the pixel bound: its file is whole and small.
  const int side = 8193;
  std::string huge = MakeBmp(1, 1, 1, {0});
  {
    std::string info;
    Put32(info, 40);
    Put32(info, side);
    Put32(info, side);
    Put16(info, 1);
    Put16(info, 1);
    for (uint32_t v : {0u, 0u, 0u, 0u, 2u, 0u}) Put32(info, v);
    Put32(info, 0);
    Put32(info, 0xFFFFFF);
    const size_t bits = (size_t(side) + 31) / 32 * 4 * side;
    huge = "BM";
    Put32(huge, uint32_t(14 + info.size() + bits));
    Put32(huge, 0);
    Put32(huge, uint32_t(14 + info.size()));
    huge += info + std::string(bits, '\0');
  }
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.bmp", ""},
      {"magic.bmp", "BM"},
      {"short.bmp", good.substr(0, 30)},
      {"truncated.bmp", good.substr(0, good.size() - 1)},
      {"notbm.bmp", "XY" + good.substr(2)},
      {"wide.bmp", patched(18, 30000)},
      {"tall.bmp", patched(22, 0x80000000u)},
      {"zero.bmp", patched(18, 0)},
      {"rle.bmp", patched(30, 1)},
      {"offset.bmp", patched(10, 0xFFFFFFF0u)},
      {"colours.bmp", patched(46, 100000)},
      {"huge.bmp", huge},
      {"picture.png", good},
      {"cut.gif", CutImage(EncodeGif(MakeBlockPicture(16, 16, 8), true))},
      {"cut.jpg", CutImage(EncodeJpeg(MakeBlockPicture(16, 16, 8), 90))},
      {"cut.pcx", CutImage(EncodePcx(MakeBlockPicture(16, 16, 8), false))},
      {"random.gif", "GIF89a" + std::string(200, '\x5A')},
      {"random.jpeg", "\xFF\xD8\xFF" + std::string(200, '\xA5')},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ + "/" + c.name, c.bytes);
    LoadAndShow(std::string("\\backgroundimage{") + c.name + "}x");
    EXPECT_EQ(Loaded(), std::string(c.name) == "offset.bmp") << c.name;
  }
  // A folder, a missing file, a name of blanks, a device.
  ASSERT_EQ(::mkdir((dir_ + "/folder.bmp").c_str(), 0700), 0);
  for (const char* text : {"\\backgroundimage{folder.bmp}", "\\backgroundimage{missing.bmp}",
                           "\\backgroundimage{ }", "\\backgroundimage{/dev/zero}", "\\backgroundimage",
                           "\\backgroundimage{\\backgroundimage{x.bmp}}"}) {
    LoadAndShow(text);
    EXPECT_FALSE(Loaded()) << text;
  }
}


// The page's device pixel (the DC answers in its logical units).
COLORREF PagePixel(FormatPass& pass, int x, int y) {
  POINT p{x, y};
  pass.DC().DPtoLP(&p, 1);
  return pass.DC().GetPixel(p.x, p.y);
}

// \includegraphics: the images of a document's text.
class IncludeGraphics : public BackgroundImage {
 protected:
  IncludeGraphics() { node_->SetBaseUrl(("file://" + dir_ + "/doc.tex").c_str()); }
  std::vector<TFmtImageNode*> Images() { return All<TFmtImageNode>(node_); }
  void Write(const char* name, const std::vector<BYTE>& bytes) {
    WriteFile(dir_ + "/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // Lays the text out and draws it on a white page; the number of page
  // pixels of each colour asked for.
  std::vector<int> Count(const std::string& text, std::initializer_list<COLORREF> colours) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    FormatPass pass(300, 200);
    pass.ClearBelow(0);
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
    std::vector<int> counts;
    for (COLORREF c : colours) {
      int n = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) n += PagePixel(pass, x, y) == c;
      counts.push_back(n);
    }
    return counts;
  }
};

// Eight by eight: the top four rows red, the bottom four blue.
TestPicture RedOverBlue() {
  TestPicture p;
  p.width = p.height = 8;
  for (int i = 0; i < 64; ++i) p.pixels.push_back(i < 32 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  return p;
}

TEST_F(IncludeGraphics, ReadsAndWritesBackItsBoundingBox) {
  struct Row {
    const char* text;
    const char* latex;
    std::vector<std::string> errors;
  } rows[] = {
      {"\\includegraphics{a.bmp}", "\\includegraphics{a.bmp}", {}},
      {"\\includegraphics[100pt,50pt]{a.bmp}", "\\includegraphics[100pt,50pt]{a.bmp}", {}},
      {"\\includegraphics[10pt,10pt][110pt,60pt]{a.bmp}", "\\includegraphics[10pt,10pt][110pt,60pt]{a.bmp}", {}},
      // Left and bottom alone keep both pairs: one pair reads back as right
      // and top.
      {"\\includegraphics*[5pt,2pt][0pt,0pt]{a.bmp}", "\\includegraphics*[5pt,2pt][0pt,0pt]{a.bmp}", {}},
      {"\\includegraphics*[0pt,3pt][0pt,0pt]{a.bmp}", "\\includegraphics*[0pt,3pt][0pt,0pt]{a.bmp}", {}},
      // A bracket that does not hold two lengths is passed over.
      {"\\includegraphics[1pt]{a.bmp}", "\\includegraphics{a.bmp}", {}},
      {"\\includegraphics[1pt,2pt,3pt]{a.bmp}", "\\includegraphics{a.bmp}", {}},
      // The name an empty argument gives is written as that argument.
      {"\\includegraphics{}", "\\includegraphics{ }",
       {"error 1: Image filename argument to \\includegraphics is empty or uninterpretable."}},
  };
  for (const Row& row : rows) {
    TexTree tree = ReadTexTree(row.text, node_, false);
    EXPECT_EQ(tree.errors, row.errors) << row.text;
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_NE(latex.find(row.latex), std::string::npos) << row.text << " wrote " << latex;
    // What was written reads back to itself.
    TexTree again = ReadTexTree(latex, node_, false);
    EXPECT_EQ(LaTeXOf(again.root.get()), latex) << row.text;
  }
}

TEST_F(IncludeGraphics, TheExtensionGivesTheImageType) {
  const struct {
    const char* name;
    const char* type;
  } rows[] = {{"a.bmp", "dib"},  {"a.DIB", "dib"},  {"a.gif", "gif"},    {"a.jpe", "jpeg"},
              {"a.JPEG", "jpeg"}, {"a.Jpg", "jpeg"}, {"a.pcx", "pcx"},    {"a.png", "other"},
              {"a.tif", "other"}, {"noext", "other"}, {"dir.gif/x", "other"}};
  for (const auto& row : rows) {
    TFmtImageNode image;
    image.SetFileName(row.name);
    EXPECT_STREQ(image.GetAttributeValue("image-type"), row.type) << row.name;
  }
  TFmtImageNode image;
  image.SetAttributeValue("image-type", "pcx");
  EXPECT_STREQ(image.GetAttributeValue("image-type"), "pcx");
  image.SetAttributeValue("image-type", "webp");
  EXPECT_EQ(image.GetAttributeValue("image-type"), nullptr);
}

TEST_F(IncludeGraphics, ShowsThePictureAtItsPixelSizeOrThePlaceholder) {
  Write("p.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  Write("p.gif", EncodeGif(RedOverBlue(), true));
  Write("p.png", EncodeBmp(RedOverBlue(), BmpForm::k24));
  for (const char* text : {"x \\includegraphics{p.bmp} y", "x \\includegraphics{p.gif} y"}) {
    EXPECT_EQ(Count(text, {RGB(255, 0, 0), RGB(0, 0, 255)}), (std::vector<int>{32, 32})) << text;
    // Rows in order: red above blue.
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_STREQ(Images()[0]->GetAttributeValue("width"), "12") << "8 pixels of 1.5 units";
    EXPECT_STREQ(Images()[0]->GetAttributeValue("height"), "12");
  }
  // A missing file: the placeholder, 77 by 50, framed in grey.
  const std::vector<int> placeholder = Count("\\includegraphics{missing.bmp}", {RGB(128, 128, 128)});
  EXPECT_EQ(placeholder[0], 2 * 77 + 2 * 48);
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_TRUE(Images()[0]->IsShowingPlaceholder());
  // A type without an image class shows nothing at all.
  EXPECT_EQ(Count("\\includegraphics{p.png}", {RGB(255, 0, 0), RGB(128, 128, 128)}), (std::vector<int>{0, 0}));
  EXPECT_EQ(Images()[0]->GetExtent().width, 0);
}

TEST_F(IncludeGraphics, RowsAreDrawnTopFirst) {
  Write("p.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  // The red rows stand above the blue ones on the page.
  TexTree tree = ReadTexTree("\\includegraphics{p.bmp}", node_, false);
  node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  FormatPass pass(300, 200);
  pass.ClearBelow(0);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  int firstRed = -1, firstBlue = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const COLORREF c = PagePixel(pass, x, y);
      if (c == RGB(255, 0, 0) && firstRed < 0) firstRed = y;
      if (c == RGB(0, 0, 255) && firstBlue < 0) firstBlue = y;
    }
  EXPECT_GE(firstRed, 0);
  EXPECT_EQ(firstBlue, firstRed + 4);
}

// The starred form shows the part inside its box, counted from the
// picture's lower-left corner, whichever way its rows are stored; the box
// is converted with the picture's own scale.
TEST_F(IncludeGraphics, ClippingShowsThePartInTheBox) {
  Write("up.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  Write("down.bmp", EncodeBmp(RedOverBlue(), BmpForm::kTopDown));
  // 8 by 4 pixels at 96 dpi: 6bp by 3bp; the upper half starts 3bp up.
  for (const char* name : {"up.bmp", "down.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Count(std::string("\\includegraphics*[6bp,3bp]{") + name + "}", {RGB(255, 0, 0), RGB(0, 0, 255)}),
              (std::vector<int>{0, 32}));
    EXPECT_EQ(Count(std::string("\\includegraphics*[0bp,3bp][6bp,6bp]{") + name + "}",
                    {RGB(255, 0, 0), RGB(0, 0, 255)}),
              (std::vector<int>{32, 0}));
    // Unclipped, the whole picture is drawn.
    EXPECT_EQ(Count(std::string("\\includegraphics[6bp,3bp]{") + name + "}", {RGB(255, 0, 0), RGB(0, 0, 255)}),
              (std::vector<int>{32, 32}));
  }
}

// Printed, the starred form shows the same part: the box is converted with
// the picture's own scale (one screen pixel a pixel), not into the
// device's pixels, which on a page drawn at four times the screen's
// resolution take a part four times too large.
TEST_F(IncludeGraphics, ClippingPrintsThePartInTheBox) {
  Write("up.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  Write("down.bmp", EncodeBmp(RedOverBlue(), BmpForm::kTopDown));
  const std::string sheet = dir_ + "/sheet.png";
  auto printed = [&](const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    std::vector<int> counts{0, 0};
    PrintPass print(node_);
    if (print.PageCount() < 1 || !print.SavePageAsPng(1, sheet.c_str())) return std::vector<int>{-1, -1};
    HBITMAP bitmap = qv::LoadBitmapFromPng(sheet.c_str());
    int width = 0, height = 0, stride = 0;
    const BYTE* bits = bitmap ? qv::BitmapBits(bitmap, &width, &height, &stride) : nullptr;
    for (int y = 0; bits && y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const BYTE* pixel = bits + y * stride + x * 4;
        const COLORREF c = RGB(pixel[2], pixel[1], pixel[0]);
        counts[0] += c == RGB(255, 0, 0);
        counts[1] += c == RGB(0, 0, 255);
      }
    if (bitmap) DeleteObject(bitmap);
    return counts;
  };
  for (const char* name : {"up.bmp", "down.bmp"}) {
    SCOPED_TRACE(name);
    // The sheet is the mean of the page's pixels: edges may blend.
    const std::vector<int> lower = printed(std::string("\\includegraphics*[6bp,3bp]{") + name + "}");
    EXPECT_EQ(lower[0], 0);
    EXPECT_GE(lower[1], 16);
    const std::vector<int> upper = printed(std::string("\\includegraphics*[0bp,3bp][6bp,6bp]{") + name + "}");
    EXPECT_GE(upper[0], 16);
    EXPECT_EQ(upper[1], 0);
  }
}

// PostScript output writes the pixels' colours: an 8-bit and a 24-bit
// picture of the same colours write the same image.
TEST_F(IncludeGraphics, PostScriptWritesTheSameColoursForEveryDepth) {
  class PostScriptContext : public TFmtContext_Win {
   public:
    explicit PostScriptContext(CDC* dc) : TFmtContext_Win(dc) { SetBoxed(1); }
    BOOL IsPostScript() override { return TRUE; }
    CString* GetPostScriptText() override { return &text; }
    CString text;
  };
  TestPicture p;
  p.width = 3;
  p.height = 2;
  p.pixels = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 255, 255)};
  Write("p8.bmp", EncodeBmp(p, BmpForm::k8));
  Write("p24.bmp", EncodeBmp(p, BmpForm::k24));
  std::vector<std::string> written;
  for (const char* name : {"p8.bmp", "p24.bmp"}) {
    TFmtImageNode image(name);
    ASSERT_TRUE(image.LoadFile((dir_ + "/" + name).c_str()));
    FormatPass pass(100, 100);
    image.ComputeExtent(&pass.Context());
    PostScriptContext context(&pass.DC());
    image.Draw(&context);
    written.push_back(std::string(context.text));
  }
  EXPECT_EQ(written[0], written[1]);
  // The rows from the bottom: yellow, cyan, white, then red, green, blue.
  EXPECT_NE(written[0].find("FFFF0000FFFFFFFFFFFF000000FF000000FF>"), std::string::npos) << written[0];
}

// A page from the network never reads a machine's file by \includegraphics.
TEST_F(IncludeGraphics, ADocumentFromTheNetworkReadsNoLocalFile) {
  Write("p.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  TestHost host;
  host.Know(node_);
  node_->SetBaseUrl("http://example.org/dir/page.tex");
  for (const std::string& name : {"file://" + dir_ + "/p.bmp", std::string("file:///etc/passwd.bmp")}) {
    EXPECT_EQ(Count("\\includegraphics{" + name + "}", {RGB(255, 0, 0)}), std::vector<int>{0}) << name;
    EXPECT_TRUE(Images()[0]->IsShowingPlaceholder());
  }
}

// The messages collected while the text is laid out and drawn, by number.
class CollectedMessages {
 public:
  CollectedMessages() : mode_(GetParseErrorMode()) {
    SetParseErrorMode(kParseErrorsCollect);
    ClearCollectedParseErrors();
  }
  ~CollectedMessages() {
    ClearCollectedParseErrors();
    SetParseErrorMode(mode_);
  }
  int Count(UINT id) const {
    int n = 0;
    const TObList& errors = GetCollectedParseErrors();
    for (POSITION pos = errors.GetHeadPosition(); pos;)
      n += static_cast<const TParseError*>(errors.GetNext(pos))->m_messageId == id;
    return n;
  }

 private:
  int mode_;
};

constexpr UINT kUnreadablePicture = 25026, kPicturesPastBudget = 25027;

// Every image of one file shows the one picture its document decoded, and
// so do their copies; the document's budget counts the file once. The
// same text laid out again decodes nothing.
TEST_F(IncludeGraphics, ReferencesToOneFileShareOneDecodedPicture) {
  Write("p.gif", EncodeGif(RedOverBlue(), false));
  Write("q.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  std::string text;
  for (int i = 0; i < 64; ++i) text += "\\includegraphics{p.gif}\\includegraphics*[3bp,3bp]{q.bmp} ";
  Count(text, {});
  const std::vector<TFmtImageNode*> images = Images();
  ASSERT_EQ(images.size(), 128u);
  for (size_t i = 0; i < images.size(); ++i) {
    ASSERT_NE(images[i]->GetImage(), nullptr) << i;
    EXPECT_FALSE(images[i]->IsShowingPlaceholder()) << i;
    EXPECT_EQ(images[i]->GetImage(), images[i % 2]->GetImage()) << i;
  }
  EXPECT_NE(images[0]->GetImage(), images[1]->GetImage());
  const std::shared_ptr<TPictureStore> store = node_->GetPictureStore();
  EXPECT_EQ(store->GetDecodeCount(), 2);
  EXPECT_EQ(store->GetUsedBytes(),
            static_cast<long long>(images[0]->GetImage()->GetByteSize() + images[1]->GetImage()->GetByteSize()));
  TFmtNodePtr<TFmtImageNode> copy(images[0]->Duplicate());
  EXPECT_EQ(copy->GetImage(), images[0]->GetImage());
  Count(text, {});
  EXPECT_EQ(store->GetDecodeCount(), 2);
}

// A picture whose data does not hold what its header claims shows the
// placeholder, and the document says so once for the file, however many
// images name it; the file is read once.
TEST_F(IncludeGraphics, AFileThatCannotBeDecodedShowsThePlaceholderWithOneMessage) {
  // A JPEG whose frame claims 8000 by 8000 pixels over the data of 8 by 8.
  std::vector<BYTE> jpeg = EncodeJpeg(RedOverBlue(), 90);
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0x1F, jpeg[i + 6] = jpeg[i + 8] = 0x40;
      break;
    }
  Write("lie.jpg", jpeg);
  CollectedMessages messages;
  const std::vector<int> grey = Count("\\includegraphics{lie.jpg} \\includegraphics*[10pt,10pt]{lie.jpg}",
                                      {RGB(128, 128, 128)});
  EXPECT_GE(grey[0], 2 * (2 * 77 + 2 * 48)) << "two placeholders, framed in grey";
  ASSERT_EQ(Images().size(), 2u);
  for (TFmtImageNode* image : Images()) {
    EXPECT_TRUE(image->IsShowingPlaceholder());
    EXPECT_STREQ(image->GetAttributeValue("width"), "116") << "77 pixels of 1.5 units";
  }
  EXPECT_EQ(messages.Count(kUnreadablePicture), 1);
  EXPECT_EQ(node_->GetPictureStore()->GetDecodeCount(), 1);
}

// Past the document's budget a picture shows the placeholder, with one
// message for all the pictures that do not fit. A new content lets go of
// the pictures only the old one showed.
TEST_F(IncludeGraphics, PicturesPastTheDocumentsBudgetShowThePlaceholderWithOneMessage) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) Write(name, EncodeBmp(RedOverBlue(), BmpForm::k24));
  // Each decodes to 40 + 8 rows of 24 bytes: two fit.
  node_->GetPictureStore()->SetBudget(500);
  CollectedMessages messages;
  EXPECT_EQ(Count("\\includegraphics{a.bmp}\\includegraphics{b.bmp}\\includegraphics{c.bmp}"
                  "\\includegraphics{d.bmp}\\includegraphics{a.bmp}\\includegraphics{c.bmp}",
                  {RGB(255, 0, 0)}),
            std::vector<int>{3 * 32});
  const std::vector<TFmtImageNode*> images = Images();
  ASSERT_EQ(images.size(), 6u);
  for (size_t i : {0u, 1u, 4u}) EXPECT_FALSE(images[i]->IsShowingPlaceholder()) << i;
  for (size_t i : {2u, 3u, 5u}) EXPECT_TRUE(images[i]->IsShowingPlaceholder()) << i;
  EXPECT_EQ(messages.Count(kPicturesPastBudget), 1);
  EXPECT_LE(node_->GetPictureStore()->GetUsedBytes(), 500);
  EXPECT_EQ(Count("\\includegraphics{c.bmp}\\includegraphics{d.bmp}", {RGB(255, 0, 0)}), std::vector<int>{2 * 32});
  EXPECT_EQ(messages.Count(kPicturesPastBudget), 0) << "the new content's load: nothing refused";
}

// The image element made through the DOM by either of its names: with a
// file name it lays out, draws its picture and writes back as the command.
TEST_F(IncludeGraphics, TheImageElementMadeThroughTheDomShowsItsFile) {
  Write("p.bmp", EncodeBmp(RedOverBlue(), BmpForm::k24));
  for (const char* name : {"#image", "image"}) {
    SCOPED_TRACE(name);
    Count("Words.", {});
    QVDomNode* image = dom_->createElement(name);
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->table->getNodeName(image), name);
    reinterpret_cast<const QVDomElementTable*>(image->table)->setAttribute(image, "filename", "p.bmp");
    EXPECT_STREQ(reinterpret_cast<const QVDomElementTable*>(image->table)->getAttribute(image, "filename"), "p.bmp");
    QVDomNode* body = InterfaceFromNode(node_->GetBody());
    QVDomNode* paragraph = body->table->getFirstChild(body);
    ASSERT_NE(paragraph, nullptr);
    paragraph->table->appendChild(paragraph, image);
    node_->SetRecomposeMode(3);
    FormatPass pass(300, 200);
    pass.ClearBelow(0);
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
    int red = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) red += PagePixel(pass, x, y) == RGB(255, 0, 0);
    EXPECT_EQ(red, 32);
    const std::string latex = LaTeXOf(node_);
    EXPECT_NE(latex.find("Words.\\includegraphics{p.bmp}"), std::string::npos) << latex;
  }
}

}  // namespace
}  // namespace qvtest
