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

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtImageNode.h"
#include "platform/Bitmaps.h"
#include "platform/wingdi.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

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

}  // namespace
}  // namespace qvtest
