// Printing as qvview does it: a full page through the plug-in's own print
// dialog (answered as a person would), an embedded instance as its outline
// on the page, PostScript as well as PDF; a cancelled dialog prints and
// changes nothing; a failure is told. PDF files are read with poppler's
// tools (pdfinfo, pdftoppm), which ./run installs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/Browser.h"
#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "platform/commdlg.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string output;
};

Ran Shell(const std::string& command) {
  Ran run;
  FILE* out = ::popen((command + " 2>&1").c_str(), "r");
  if (!out) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) run.output += buffer;
  run.status = WEXITSTATUS(::pclose(out));
  return run;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A page of a PDF as grey levels at 150 dpi.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * size_t(width) + size_t(x)]); }
};

bool Render(const std::string& pdf, const std::string& prefix, GreyPage* page) {
  if (Shell("pdftoppm -r 150 -gray -singlefile " + Quote(pdf) + " " + Quote(prefix)).status != 0) return false;
  const std::string data = ReadFile(prefix + ".pgm");
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  in >> magic >> page->width >> page->height >> maxValue;
  in.get();
  if (magic != "P5" || maxValue != 255) return false;
  page->pixels = data.substr(size_t(in.tellg()));
  return page->pixels.size() == size_t(page->width) * size_t(page->height);
}

int PdfPages(const std::string& pdf) {
  const Ran info = Shell("pdfinfo " + Quote(pdf));
  const size_t at = info.output.find("Pages:");
  return info.status == 0 && at != std::string::npos ? std::atoi(info.output.c_str() + at + 6) : -1;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-print-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    if (Shell("command -v pdftoppm && command -v pdfinfo").status != 0)
      FAIL() << "poppler-utils (pdftoppm, pdfinfo) are needed; ./run test installs them";
  }
  void TearDown() override { fs::remove_all(dir_); }

  Ran Qvview(const std::string& arguments) { return Shell(Quote(QV_QVVIEW) + " " + arguments); }
  // A PostScript run unwinds every allocation's stack in full, so that the
  // leak checker sees the library frames its suppression list names
  // (libcairo keeps no frame pointers; tests/lsan.supp says why).
  Ran QvviewUnwinding(const std::string& arguments) {
    return Shell("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0\" " + Quote(QV_QVVIEW) + " " +
                 arguments);
  }
  std::string Welcome() const { return Quote(std::string(QV_SOURCE_DIR) + "/examples/welcome.tex"); }

  std::string dir_;
};

// A document prints as the pages its layout has, as PDF and PostScript
// alike: the fixture's five paragraphs, each a line four inches tall, fill
// three letter pages two by two, each headed by the file's name and
// "Page N of 3". The sample, longer than a page, prints as
// the same number of pages (more than one) either way; printing twice gives
// the same pages, and the window shows after printing what it showed
// before.
TEST_F(PrintingTest, AFullPagePrintsThroughItsDialogAsPdfOrPostScript) {
  const std::string threePages = Quote(std::string(QV_SOURCE_DIR) + "/tests/data/three-pages.tex");
  const std::string pdf = dir_ + "/welcome.pdf", again = dir_ + "/again.pdf", ps = dir_ + "/welcome.ps";
  Ran run = Qvview("--pdf " + Quote(dir_ + "/three.pdf") + " " + threePages);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(PdfPages(dir_ + "/three.pdf"), 3);
  // Every page's header names the file (the document has no title) and
  // counts the pages.
  for (int page = 1; page <= 3; ++page) {
    const Ran text = Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                           Quote(dir_ + "/three.pdf") + " -");
    EXPECT_NE(text.output.find("three-pages.tex"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Page " + std::to_string(page) + " of 3"), std::string::npos) << text.output;
  }
  // The document's words, in their order, across the pages.
  const Ran words = Shell("pdftotext " + Quote(dir_ + "/three.pdf") + " -");
  size_t at = 0;
  for (const char* word : {"One.", "Two.", "Three.", "Four.", "Five."}) {
    const size_t found = words.output.find(word, at);
    ASSERT_NE(found, std::string::npos) << word << "\n" << words.output;
    at = found;
  }
  run = QvviewUnwinding("--ps " + Quote(dir_ + "/three.ps") + " " + threePages);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(ReadFile(dir_ + "/three.ps").find("%%Pages: 3"), std::string::npos);

  run = Qvview("--pdf " + Quote(pdf) + " " + Welcome());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(pdf).rfind("%PDF-", 0), 0u);
  const int pages = PdfPages(pdf);
  EXPECT_GT(pages, 1);
  const Ran sample = Shell("pdftotext " + Quote(pdf) + " -");
  at = 0;
  for (const char* words : {"Welcome to quorvex", "Reading", "Lists", "Quotations", "Mathematics", "Scrolling",
                            "third paragraph"}) {
    const size_t found = sample.output.find(words, at);
    ASSERT_NE(found, std::string::npos) << words << "\n" << sample.output;
    at = found;
  }
  run = Qvview("--pdf " + Quote(again) + " " + Welcome());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(PdfPages(again), pages);
  GreyPage first, second;
  ASSERT_TRUE(Render(pdf, dir_ + "/first", &first));
  ASSERT_TRUE(Render(again, dir_ + "/second", &second));
  EXPECT_EQ(first.pixels, second.pixels);
  run = QvviewUnwinding("--ps " + Quote(ps) + " " + Welcome());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string text = ReadFile(ps);
  EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(text.find("%%Pages: " + std::to_string(pages) + "\n"), std::string::npos);

  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  ASSERT_EQ(Qvview("--png " + Quote(before) + " " + Welcome()).status, 0);
  run = Qvview("--pdf " + Quote(dir_ + "/third.pdf") + " --png " + Quote(after) + " " + Welcome());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(before), ReadFile(after));
}

// The grey pixels of a PNG file the platform reads (0 dark .. 255 white).
bool ReadPng(const std::string& path, GreyPage* page) {
  HBITMAP image = qv::LoadBitmapFromPng(path.c_str());
  if (!image) return false;
  int stride = 0;
  const BYTE* bits = qv::BitmapBits(image, &page->width, &page->height, &stride);
  page->pixels.clear();
  for (int y = 0; bits && y < page->height; ++y)
    for (int x = 0; x < page->width; ++x) {
      const BYTE* p = bits + size_t(y) * size_t(stride) + 4 * size_t(x);
      page->pixels += char((int(p[0]) + p[1] + p[2]) / 3);
    }
  DeleteObject(image);
  return bits != nullptr;
}

// The first and last rows (from the top) holding ink, and the first and
// last columns; all -1 for a blank page.
struct InkBox {
  int top = -1, bottom = -1, left = -1, right = -1;
};
InkBox InkOf(const GreyPage& page) {
  InkBox box;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 160) {
        if (box.top < 0) box.top = y;
        box.bottom = y;
        if (box.left < 0 || x < box.left) box.left = x;
        box.right = std::max(box.right, x);
      }
  return box;
}

// The RGB pixels of a PNG file the platform reads.
bool ReadRgb(const std::string& path, int* width, int* height, std::string* pixels) {
  HBITMAP image = qv::LoadBitmapFromPng(path.c_str());
  if (!image) return false;
  int stride = 0;
  const BYTE* bits = qv::BitmapBits(image, width, height, &stride);
  pixels->clear();
  for (int y = 0; bits && y < *height; ++y)
    for (int x = 0; x < *width; ++x) pixels->append(reinterpret_cast<const char*>(bits) + size_t(y) * stride + 4 * x, 3);
  DeleteObject(image);
  return bits != nullptr;
}

// The print preview, opened from the document's menu in qvview and
// answered by a dialog script: zoomed to the screen's resolution, each page
// it shows is, pixel for pixel, the printed page qv_tree draws (--page N),
// header included; its last page greys Next, and its transcript tells the
// page shown.
TEST_F(PrintingTest, ThePreviewShowsThePrintedPages) {
  const std::string file = std::string(QV_SOURCE_DIR) + "/tests/data/three-pages.tex";
  std::string script = "window 1570\npress 1574\n";
  for (int page = 1; page <= 3; ++page)
    script += "png 1576 " + dir_ + "/preview" + std::to_string(page) + ".png\npress 1572\n";
  script += "press 2\n";
  std::ofstream(dir_ + "/script") << script;
  const Ran run = Shell("QUORVEX_DIALOG_SCRIPT=" + Quote(dir_ + "/script") + " QUORVEX_DIALOG_LOG=" +
                        Quote(dir_ + "/log") + " " + Quote(QV_QVVIEW) + " --width 900 --height 1300 --png " +
                        Quote(dir_ + "/view.png") + " --script 'menu 10,10 57609' " + Quote(file));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string log = ReadFile(dir_ + "/log");
  EXPECT_NE(log.find("window 1570 \"Print Preview\""), std::string::npos) << log;
  EXPECT_NE(log.find("1575 Static \"Page 3 of 3\""), std::string::npos) << log;
  EXPECT_NE(log.find("1572 Button \"&Next Page\" disabled"), std::string::npos) << log;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::string n = std::to_string(page), printed = dir_ + "/printed" + n + ".png";
    const Ran tree = Shell(Quote(QV_QV_TREE) + " --write text --png " + Quote(printed) + " --page " + n + " " +
                           Quote(file) + " >/dev/null");
    ASSERT_EQ(tree.status, 0) << tree.output;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::string shown, drawn;
    ASSERT_TRUE(ReadRgb(dir_ + "/preview" + n + ".png", &w1, &h1, &shown));
    ASSERT_TRUE(ReadRgb(printed, &w2, &h2, &drawn));
    EXPECT_EQ(w1, 816);
    EXPECT_EQ(h1, 1056);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    size_t differing = 0;
    for (size_t i = 0; i < std::min(shown.size(), drawn.size()); ++i) differing += shown[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(shown.size(), drawn.size());
  }
}

// Two pictures of the same size, pixel for pixel: the number of pixels
// that differ, or -1 when either cannot be read or the sizes differ.
long DifferingPixels(const std::string& a, const std::string& b) {
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  std::string first, second;
  if (!ReadRgb(a, &w1, &h1, &first) || !ReadRgb(b, &w2, &h2, &second) || w1 != w2 || h1 != h2) return -1;
  long differing = 0;
  for (size_t i = 0; i < first.size(); i += 3) differing += first.compare(i, 3, second, i, 3) != 0;
  return differing;
}

// qvview --png --page N draws printed page N as the preview shows it,
// which is the page qv_tree draws; a page the document does not have is
// refused with its number and the count, and --page without --png, like
// --clipboard without a script, is named as doing nothing.
TEST_F(PrintingTest, APageOptionDrawsThatPrintedPageOrRefusesOneThatIsNot) {
  const std::string file = Quote(std::string(QV_SOURCE_DIR) + "/tests/data/three-pages.tex");
  for (int page : {1, 3}) {
    SCOPED_TRACE(page);
    const std::string n = std::to_string(page), shown = dir_ + "/page" + n + ".png", drawn = dir_ + "/tree" + n + ".png";
    const Ran run = Qvview("--png " + Quote(shown) + " --page " + n + " " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    ASSERT_EQ(Shell(Quote(QV_QV_TREE) + " --write text --png " + Quote(drawn) + " --page " + n + " " + file +
                    " >/dev/null")
                  .status,
              0);
    EXPECT_EQ(DifferingPixels(shown, drawn), 0);
  }
  const Ran beyond = Qvview("--png " + Quote(dir_ + "/page4.png") + " --page 4 " + file);
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.output.find("qvview: --page 4: the document has 3 printed pages"), std::string::npos)
      << beyond.output;
  EXPECT_FALSE(fs::exists(dir_ + "/page4.png"));
  const Ran alone = Qvview("--dump text --page 2 " + file);
  EXPECT_EQ(alone.status, 0) << alone.output;
  EXPECT_NE(alone.output.find("qvview: --page draws a printed page into the --png picture"), std::string::npos)
      << alone.output;
  const Ran unscripted = Qvview("--clipboard " + Quote(dir_ + "/clip.txt") + " " + file);
  EXPECT_EQ(unscripted.status, 0) << unscripted.output;
  EXPECT_NE(unscripted.output.find("qvview: --clipboard: nothing copies without --script"), std::string::npos)
      << unscripted.output;
}

// The selection belongs to the screen: after Select All the window shows
// it, while the printed file and the preview's page are those of the
// document with nothing selected.
TEST_F(PrintingTest, APrintedPageAndThePreviewShowNoSelection) {
  const std::string file = Quote(std::string(QV_SOURCE_DIR) + "/tests/data/three-pages.tex");
  const std::string selectAll = "--script 'menu 10,10 42112' ";
  ASSERT_EQ(Qvview("--png " + Quote(dir_ + "/plain.png") + " " + file).status, 0);
  ASSERT_EQ(Qvview(selectAll + "--png " + Quote(dir_ + "/selected.png") + " " + file).status, 0);
  EXPECT_GT(DifferingPixels(dir_ + "/plain.png", dir_ + "/selected.png"), 1000);

  Ran run = Qvview(selectAll + "--png " + Quote(dir_ + "/preview.png") + " --page 1 " + file);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(Qvview("--png " + Quote(dir_ + "/unselected.png") + " --page 1 " + file).status, 0);
  EXPECT_EQ(DifferingPixels(dir_ + "/preview.png", dir_ + "/unselected.png"), 0);

  run = Qvview(selectAll + "--pdf " + Quote(dir_ + "/selected.pdf") + " " + file);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(Qvview("--pdf " + Quote(dir_ + "/plain.pdf") + " " + file).status, 0);
  GreyPage selected, plain;
  ASSERT_TRUE(Render(dir_ + "/selected.pdf", dir_ + "/selected", &selected));
  ASSERT_TRUE(Render(dir_ + "/plain.pdf", dir_ + "/plain", &plain));
  EXPECT_EQ(selected.width, plain.width);
  EXPECT_TRUE(selected.pixels == plain.pixels);
}

// qv_tree's pages are the printed pages: --pages counts as many as qvview
// prints, for the sample and for a document whose footnotes make a section
// of their own, and each page qv_tree draws (--page N) puts its ink where
// the printed page has it, header included. The footnote section of the
// three-page fixture is its last page: the heading Footnotes, bold and
// centred between the margins, then the three notes.
// A 24-bit bitmap file of one colour.
std::string SolidBmp(int width, int height, unsigned char red, unsigned char green, unsigned char blue) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xFF);
  };
  const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
  std::string file = "BM";
  put32(file, 54 + stride * uint32_t(height));
  put32(file, 0);
  put32(file, 54);
  put32(file, 40);
  put32(file, uint32_t(width));
  put32(file, uint32_t(height));
  file += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(file, 0);
  std::string row(stride, '\0');
  for (int x = 0; x < width; ++x) row[size_t(x) * 3] = char(blue), row[size_t(x) * 3 + 1] = char(green), row[size_t(x) * 3 + 2] = char(red);
  for (int y = 0; y < height; ++y) file += row;
  return file;
}

// The pictures a PDF holds, as «WIDTHxHEIGHT» (pdfimages -list).
std::vector<std::string> PdfPictures(const std::string& pdf) {
  std::vector<std::string> sizes;
  std::istringstream lines(Shell("pdfimages -list " + Quote(pdf)).output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string page, number, type;
    int width = 0, height = 0;
    if (words >> page >> number >> type >> width >> height && type == "image")
      sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
  }
  return sizes;
}

// A printed picture is placed at its own resolution and scaled by the
// page: a 300 by 300 picture goes into the PDF as those pixels, not as the
// 1,875 by 1,875 of the page's 600 dpi; one 5,400 pixels wide, whose
// raster at the page's resolution would pass the largest a surface can
// be, prints (the part of it on the page) in the PDF and the PostScript.
TEST_F(PrintingTest, PicturesPrintAtTheirOwnResolution) {
  std::ofstream(dir_ + "/square.bmp", std::ios::binary) << SolidBmp(300, 300, 200, 0, 0);
  std::ofstream(dir_ + "/wide.bmp", std::ios::binary) << SolidBmp(5400, 20, 0, 0, 200);
  std::ofstream(dir_ + "/pictures.tex") << "\\includegraphics{square.bmp}\n\n\\includegraphics{wide.bmp}\n";
  const std::string pdf = dir_ + "/pictures.pdf", ps = dir_ + "/pictures.ps";
  Ran run = Qvview("--pdf " + Quote(pdf) + " " + Quote(dir_ + "/pictures.tex"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> pictures = PdfPictures(pdf);
  ASSERT_EQ(pictures.size(), 2u) << run.output;
  EXPECT_EQ(pictures[0], "300x300");
  // The page shows 7.5 inches of the wide one: 720 of its pixels.
  EXPECT_EQ(pictures[1].substr(pictures[1].find('x')), "x20") << pictures[1];
  EXPECT_GE(std::atoi(pictures[1].c_str()), 720) << pictures[1];
  GreyPage page;
  ASSERT_TRUE(Render(pdf, dir_ + "/pictures", &page));
  int dark = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) dark += page.At(x, y) < 100;
  EXPECT_GT(dark, 300 * 300 / 96 * 150 / 96 * 150 / 2) << "the square and the band, printed";
  run = QvviewUnwinding("--ps " + Quote(ps) + " " + Quote(dir_ + "/pictures.tex"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string text = ReadFile(ps);
  EXPECT_NE(text.find("/Width 300\n  /Height 300\n"), std::string::npos);
  EXPECT_NE(text.find("/Height 20\n"), std::string::npos);
}

TEST_F(PrintingTest, QvTreePagesAreThePrintedPages) {
  const std::string footnotes = std::string(QV_SOURCE_DIR) + "/tests/data/footnotes-three-pages.tex";
  const std::string welcome = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
  for (const std::string& file : {footnotes, welcome}) {
    const std::string pdf = dir_ + "/printed.pdf";
    Ran run = Qvview("--pdf " + Quote(pdf) + " " + Quote(file));
    ASSERT_EQ(run.status, 0) << run.output;
    const int printed = PdfPages(pdf);
    run = Shell(Quote(QV_QV_TREE) + " --write text --pages " + Quote(file) + " 2>/dev/null | tail -n 1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str()), printed) << file << "\n" << run.output;
    if (file == footnotes) {
      EXPECT_EQ(printed, 3);
    }
    for (int page = 1; page <= printed; ++page) {
      const std::string n = std::to_string(page);
      const std::string drawn = dir_ + "/drawn" + n + ".png", rendered = dir_ + "/rendered" + n;
      run = Shell(Quote(QV_QV_TREE) + " --write text --png " + Quote(drawn) + " --page " + n + " " + Quote(file) +
                  " >/dev/null");
      ASSERT_EQ(run.status, 0) << run.output;
      ASSERT_EQ(Shell("pdftoppm -r 96 -gray -singlefile -f " + n + " -l " + n + " " + Quote(pdf) + " " +
                      Quote(rendered))
                    .status,
                0);
      GreyPage ours, theirs;
      ASSERT_TRUE(ReadPng(drawn, &ours)) << drawn;
      const std::string data = ReadFile(rendered + ".pgm");
      std::istringstream in(data);
      std::string magic;
      int maxValue = 0;
      in >> magic >> theirs.width >> theirs.height >> maxValue;
      in.get();
      theirs.pixels = data.substr(size_t(in.tellg()));
      EXPECT_EQ(ours.width, theirs.width);
      EXPECT_EQ(ours.height, theirs.height);
      const InkBox a = InkOf(ours), b = InkOf(theirs);
      EXPECT_GE(a.top, 0) << "page " << page;
      for (auto [mine, printedEdge] : {std::pair{a.top, b.top}, {a.bottom, b.bottom}, {a.left, b.left},
                                       {a.right, b.right}})
        EXPECT_NEAR(mine, printedEdge, 3) << file << " page " << page;
    }
    if (file != footnotes) continue;
    const Ran last = Shell("pdftotext -f 3 -l 3 " + Quote(pdf) + " -");
    for (const char* text : {"Footnotes", "The first note.", "The second note.", "The third note."})
      EXPECT_NE(last.output.find(text), std::string::npos) << last.output;
    EXPECT_EQ(Shell("pdftotext -f 1 -l 2 " + Quote(pdf) + " -").output.find("Footnotes"), std::string::npos);
    // The heading's word box, in points from the sheet's left edge: the
    // margins are 0.75 in from the edges of the letter sheet.
    const Ran boxes = Shell("pdftotext -bbox -f 3 -l 3 " + Quote(pdf) + " -");
    const size_t word = boxes.output.find(">Footnotes<");
    ASSERT_NE(word, std::string::npos) << boxes.output;
    const size_t tag = boxes.output.rfind("<word", word);
    double xMin = 0, xMax = 0;
    ASSERT_EQ(std::sscanf(boxes.output.c_str() + boxes.output.find("xMin=", tag), "xMin=\"%lf\"", &xMin), 1);
    ASSERT_EQ(std::sscanf(boxes.output.c_str() + boxes.output.find("xMax=", tag), "xMax=\"%lf\"", &xMax), 1);
    EXPECT_NEAR((xMin + xMax) / 2, (54 + 540) / 2.0, 3) << xMin << " " << xMax;
    const Ran fonts = Shell("pdffonts -f 3 -l 3 " + Quote(pdf));
    EXPECT_NE(fonts.output.find("Bold"), std::string::npos) << fonts.output;
  }
}

// An embedded instance prints one page that holds only the black outline
// of its rectangle: the 800 x 600 pixel window scaled to 7.5 inches across,
// half an inch in from the paper's corner (the printable area starts a
// quarter inch in, the page a quarter inch further).
TEST_F(PrintingTest, AnEmbeddedInstancePrintsTheOutlineOfItsRectangle) {
  const std::string pdf = dir_ + "/embed.pdf";
  const Ran run = Qvview("--pdf " + Quote(pdf) + " --texdata x");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(PdfPages(pdf), 1);
  GreyPage page;
  ASSERT_TRUE(Render(pdf, dir_ + "/embed", &page));
  ASSERT_EQ(page.width, 1275);
  ASSERT_EQ(page.height, 1650);
  // The rectangle at 150 dpi: 0.5 in to 8 in across, 0.5 in to 6.125 in down.
  const int left = 75, right = 1200, top = 75, bottom = 919;
  auto nearEdge = [&](int x, int y) {
    const bool across = x >= left - 3 && x <= right + 3, down = y >= top - 3 && y <= bottom + 3;
    return (across && (std::abs(y - top) <= 3 || std::abs(y - bottom) <= 3)) ||
           (down && (std::abs(x - left) <= 3 || std::abs(x - right) <= 3));
  };
  int stray = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 200 && !nearEdge(x, y)) ++stray;
  EXPECT_EQ(stray, 0);
  // Each edge is drawn in black along its length.
  auto darkest = [&](int x0, int y0, int dx, int dy) {
    int dark = 255;
    for (int k = -2; k <= 2; ++k) dark = std::min(dark, page.At(x0 + k * dx, y0 + k * dy));
    return dark;
  };
  for (int x : {left + 10, (left + right) / 2, right - 10}) {
    EXPECT_LT(darkest(x, top, 0, 1), 64) << x;
    EXPECT_LT(darkest(x, bottom, 0, 1), 64) << x;
  }
  for (int y : {top + 10, (top + bottom) / 2, bottom - 10}) {
    EXPECT_LT(darkest(left, y, 1, 0), 64) << y;
    EXPECT_LT(darkest(right, y, 1, 0), 64) << y;
  }
}

// A print that cannot be written is told (the plug-in's message on stderr,
// then qvview's line naming the file and why) and qvview ends with status
// 1; bad options are refused.
TEST_F(PrintingTest, AFailedPrintAndBadOptionsEndWithStatusOne) {
  const std::string nowhere = dir_ + "/none/out.pdf";
  const std::string why = "qvview: " + nowhere + ": cannot print the document: No such file or directory\n";
  Ran run = Qvview("--pdf " + Quote(nowhere) + " " + Welcome());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("A problem was encountered when trying to print your document."), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(why), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(nowhere));
  // Inline data, given as qvview's option or as the page's parameter.
  for (const char* data : {"--texdata x", "--param texdata=x", "--param TeXData=x"}) {
    run = Qvview("--pdf " + Quote(nowhere) + " " + data);
    EXPECT_EQ(run.status, 1) << data << "\n" << run.output;
    EXPECT_NE(run.output.find(why), std::string::npos) << data << "\n" << run.output;
    EXPECT_FALSE(fs::exists(nowhere));
  }
  for (const std::string& arguments :
       {std::string("--pdf"), "--pdf '' " + Welcome(), "--pdf a.pdf --ps b.ps " + Welcome()}) {
    run = Qvview(arguments);
    EXPECT_EQ(run.status, 1) << arguments << "\n" << run.output;
  }
}

// The print dialog answered with Cancel prints nothing and changes
// nothing: the plug-in, driven in this process, keeps its window's picture.
class CancelDialogs : public qv::DialogDriver {
 public:
  bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
    if (shown.caption == "Print" && shown.Control(IDC_PRINT_OUTPUT)) {
      ++printDialogs;
      SetDlgItemText(dialog, IDC_PRINT_OUTPUT, output.c_str());
      SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      return true;
    }
    return false;
  }
  std::string output;
  int printDialogs = 0;
};

TEST_F(PrintingTest, ACancelledPrintDialogPrintsNothingAndChangesNothing) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvPrintTestWindow";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "QvPrintTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                               nullptr, nullptr);
  CancelDialogs dialogs;
  dialogs.output = dir_ + "/cancelled.pdf";
  qv::SetDialogDriver(&dialogs);
  {
    qvhost::TBrowser browser;
    std::string error;
    ASSERT_TRUE(browser.Load(QV_PLUGIN_LIBRARY, &error)) << error;
    const std::string file = std::string(QV_SOURCE_DIR) + "/examples/welcome.tex";
    qvhost::TInstance* instance = browser.NewInstance("application/x-tex", NP_FULL, {}, "file://" + file);
    ASSERT_NE(instance, nullptr);
    browser.SetWindow(instance, window);
    browser.DeliverFile(instance, "file://" + file, file);
    for (int i = 0; i < 1000 && qv::PumpMessages() + browser.AnswerRequests() > 0; ++i) {
    }
    const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
    ASSERT_TRUE(qv::SaveWindowAreaAsPng(window, before.c_str()));
    NPPrint record{};
    record.mode = NP_FULL;
    browser.Print(instance, &record);
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_FALSE(fs::exists(dialogs.output));
    for (int i = 0; i < 1000 && qv::PumpMessages() > 0; ++i) {
    }
    ASSERT_TRUE(qv::SaveWindowAreaAsPng(window, after.c_str()));
    EXPECT_EQ(ReadFile(before), ReadFile(after));
    browser.Unload();
  }
  qv::SetDialogDriver(nullptr);
  DestroyWindow(window);
}

}  // namespace
