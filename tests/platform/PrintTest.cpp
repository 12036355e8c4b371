// The print dialog (choices, checks, the default printer) and the view's
// print command (its steps in order, page ranges, and every way a job can
// fail: the printing steps always end with OnEndPrinting, and a failed job
// leaves no file).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/CPreviewView.h"
#include "platform/CView.h"
#include "platform/DialogDriver.h"
#include "platform/commdlg.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// A view of `pages` pages (0: it does not say) that logs its printing steps.
class PageView : public CView {
 public:
  int pages = 3;
  UINT failOnPage = 0;
  std::vector<std::string> log;

  BOOL OnPreparePrinting(CPrintInfo* info) override {
    log.push_back("prepare");
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    log.push_back(std::string("begin") + (dc->IsPrinting() ? "" : " (not printing)"));
    if (pages) info->SetMaxPage(UINT(pages));
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    CView::OnPrepareDC(dc, info);
    if (info) {
      page_ = info->m_nCurPage;
      log.push_back("page " + std::to_string(page_));
    }
  }
  void OnDraw(CDC* dc) override {
    if (failOnPage && page_ == failOnPage) throw std::runtime_error("drawing failed");
    log.push_back("draw");
    dc->Rectangle(100, 100, 100 + 100 * int(page_), 200);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { log.push_back("end"); }

 private:
  UINT page_ = 0;
};

// The log without the drawings of the view's own window, which paints
// between the preview's steps: a page's drawing follows its page.
std::vector<std::string> PrintingSteps(const std::vector<std::string>& log) {
  std::vector<std::string> steps;
  for (const std::string& line : log)
    if (line != "draw" || (!steps.empty() && steps.back().rfind("page ", 0) == 0)) steps.push_back(line);
  return steps;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : ", ") + l;
  return out;
}


// The text of the message boxes shown, in order.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const qv::ShownDialog& d : qv::ShownDialogs())
    if (const qv::ShownControl* c = d.Control(0xFFFF); c && !d.Control(IDC_PRINT_OUTPUT)) texts.push_back(c->text);
  return texts;
}

class PrintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dir_ = MakeTempDir("qvprint");
    output_ = dir_ + "/out.ps";
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    RemoveTree(dir_);
    WindowTest::TearDown();
  }

  // The print dialog answered with PostScript to the output file, every
  // page or a range.
  void AnswerPrint(ScriptedDialogs& dialogs, const std::string& output, const char* from = nullptr,
                   const char* to = nullptr) {
    dialogs.Next().Press(IDC_PRINT_POSTSCRIPT).SetText(IDC_PRINT_OUTPUT, output);
    if (from) dialogs.Press(IDC_PRINT_RANGE).SetText(IDC_PRINT_FROM, from).SetText(IDC_PRINT_TO, to);
    dialogs.Press(IDOK);
  }

  static PRINTDLGA NewRequest(DWORD flags) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = flags;
    pd.nMinPage = 1;
    pd.nMaxPage = 5;
    return pd;
  }

  std::string dir_;
  std::string output_;
};

TEST_F(PrintTest, TheDialogsChoicesComeBackWithThePrintersContextAndBecomeTheDefault) {
  ScriptedDialogs dialogs;
  AnswerPrint(dialogs, output_, "2", "3");
  PRINTDLGA pd = NewRequest(PD_RETURNDC);
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_STREQ(pd.szDevice, "PostScript");
  EXPECT_EQ(pd.szOutput, output_);
  EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 3);
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 600);
  // The context writes to the chosen file without being told again.
  DOCINFOA info{int(sizeof info), "t", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(pd.hDC, &info), 0);
  ASSERT_GT(StartPage(pd.hDC), 0);
  ASSERT_GT(EndDoc(pd.hDC), 0);
  DeleteDC(pd.hDC);
  EXPECT_EQ(PostScriptPageCount(output_), 1);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_EQ(qv::ShownDialogs()[0].caption, "Print");
  // The default printer is what was chosen; asking for it shows nothing.
  PRINTDLGA def = NewRequest(PD_RETURNDEFAULT);
  ASSERT_TRUE(PrintDlg(&def));
  EXPECT_STREQ(def.szDevice, "PostScript");
  EXPECT_EQ(def.szOutput, output_);
  EXPECT_EQ(def.hDC, nullptr);
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);
  // The next dialog starts from it.
  dialogs.Next().Press(IDOK);
  PRINTDLGA again = NewRequest(0);
  ASSERT_TRUE(PrintDlg(&again));
  EXPECT_STREQ(again.szDevice, "PostScript");
  EXPECT_EQ(again.szOutput, output_);
  EXPECT_FALSE(again.Flags & PD_PAGENUMS);
}

// What cannot be printed is said, and the dialog stays until it is mended
// or cancelled.
TEST_F(PrintTest, AnswersThatCannotBePrintedAreToldAndTheDialogStays) {
  struct Row {
    const char* output;
    const char* from;
    const char* to;
    const char* says;
  } rows[] = {
      {"", nullptr, nullptr, "Type the name of the file to print to."},
      {"x.ps", "0", "2", "not within the page range.\nEnter a number between 1 and 5."},
      {"x.ps", "two", "3", "not within the page range"},
      {"x.ps", "2", "9", "not within the page range"},
      {"x.ps", "3", "2", "The last page comes before the first page."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.says);
    qv::ClearShownDialogs();
    ScriptedDialogs dialogs;
    AnswerPrint(dialogs, r.output, r.from, r.to);
    dialogs.Press(IDCANCEL);
    dialogs.Next();  // the message box: its default button
    PRINTDLGA pd = NewRequest(PD_RETURNDC);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(r.says), std::string::npos) << boxes[0];
  }
  // A file name longer than the dialog takes is refused too.
  ScriptedDialogs dialogs;
  AnswerPrint(dialogs, std::string(kPrintOutputMax, 'a'));
  dialogs.Press(IDCANCEL);
  PRINTDLGA pd = NewRequest(PD_RETURNDC);
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(BoxTexts().back(), "The file name is too long.");
}

// Nothing waits for a person: unanswered, the dialog's default button meets
// the missing file name and the dialog ends cancelled. Requests that are
// not what they should be fail with their reasons.
TEST_F(PrintTest, UnansweredOrBrokenRequestsEndWithoutAPrinter) {
  PRINTDLGA pd = NewRequest(PD_RETURNDC);
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDC, nullptr);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Type the name of the file to print to."});
  PRINTDLGA def = NewRequest(PD_RETURNDEFAULT | PD_RETURNDC);
  EXPECT_FALSE(PrintDlg(&def));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
  PRINTDLGA small = NewRequest(0);
  small.lStructSize = 12;
  EXPECT_FALSE(PrintDlg(&small));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  EXPECT_FALSE(PrintDlg(nullptr));
  // Pages from 5 to 2: the last page is raised to the first.
  ScriptedDialogs range;
  range.Next().Do([](HWND d) {
    char text[16];
    GetDlgItemText(d, IDC_PRINT_TO, text, sizeof text);
    EXPECT_STREQ(text, "5");
  }).Press(IDCANCEL);
  PRINTDLGA inverted = NewRequest(0);
  inverted.nMinPage = 5;
  inverted.nMaxPage = 2;
  EXPECT_FALSE(PrintDlg(&inverted));
  EXPECT_EQ(inverted.nMaxPage, 5);
  // Unterminated texts from the caller are cut inside their fields.
  ScriptedDialogs dialogs;
  dialogs.Next().Press(IDOK);
  PRINTDLGA junk = NewRequest(0);
  std::memset(junk.szDevice, 'P', sizeof junk.szDevice);
  std::memset(junk.szOutput, 'o', sizeof junk.szOutput);
  EXPECT_TRUE(PrintDlg(&junk));
  EXPECT_STREQ(junk.szDevice, "PDF");
  EXPECT_EQ(std::string(junk.szOutput).size(), size_t(kPrintOutputMax - 1));
}

TEST_F(PrintTest, ThePrintCommandPreparesBeginsPrintsEachPageAndEnds) {
  ScriptedDialogs dialogs;
  AnswerPrint(dialogs, output_);
  PageView view;
  view.OnFilePrint();
  EXPECT_EQ(Joined(view.log), "prepare, begin, page 1, draw, page 2, draw, page 3, draw, end");
  EXPECT_EQ(PostScriptPageCount(output_), 3);
  // A range prints its pages; a view that does not know its pages prints one.
  AnswerPrint(dialogs, output_, "2", "3");
  view.log.clear();
  view.OnFilePrint();
  EXPECT_EQ(Joined(view.log), "prepare, begin, page 2, draw, page 3, draw, end");
  EXPECT_EQ(PostScriptPageCount(output_), 2);
  AnswerPrint(dialogs, output_);
  view.log.clear();
  view.pages = 0;
  view.OnFilePrint();
  EXPECT_EQ(Joined(view.log), "prepare, begin, page 1, draw, page 2, end");
  EXPECT_EQ(PostScriptPageCount(output_), 1);
}

// Cancelled, nothing happens; failed, the job is aborted (no file) and
// OnEndPrinting runs before the failure goes on to the caller.
TEST_F(PrintTest, ACancelledOrFailedJobLeavesNoFileAndAlwaysEndsPrinting) {
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Press(IDCANCEL);
    PageView view;
    view.OnFilePrint();
    EXPECT_EQ(Joined(view.log), "prepare");
    EXPECT_FALSE(fs::exists(output_));
  }
  struct Row {
    const char* name;
    std::string output;
    const char* from;
    const char* to;
    UINT failOnPage;
    const char* log;
    const char* reason;  // null: the view's own exception
  } rows[] = {
      {"no such folder", dir_ + "/none/out.ps", nullptr, nullptr, 0, "prepare, begin, end",
       "The printer could not start the document."},
      {"pages past the end", output_, "5", "7", 0, "prepare, begin, end",
       "The pages asked for are not in the document."},
      {"drawing throws", output_, nullptr, nullptr, 2, "prepare, begin, page 1, draw, page 2, end", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedDialogs dialogs;
    AnswerPrint(dialogs, r.output, r.from, r.to);
    PageView view;
    view.failOnPage = r.failOnPage;
    std::string caught;
    try {
      view.OnFilePrint();
    } catch (CPrintJobException* e) {
      caught = e->GetReason().c_str();
      e->Delete();
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    EXPECT_EQ(caught, r.reason ? r.reason : "drawing failed");
    EXPECT_EQ(Joined(view.log), r.log);
    EXPECT_FALSE(fs::exists(r.output));
  }
}

// Printing directly asks only while there is no default printer; the
// commands reach the view through WM_COMMAND, and a failure there is told
// in a message box instead of leaving the window procedure.
TEST_F(PrintTest, DirectPrintingAndTheCommandsOfTheWindow) {
  ScriptedDialogs dialogs;
  AnswerPrint(dialogs, output_);
  PageView view;
  view.OnFilePrint(TRUE);
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);
  std::filesystem::remove(output_);
  view.OnFilePrint(TRUE);
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_EQ(PostScriptPageCount(output_), 3);

  HWND window = Make("view", nullptr, WS_POPUP, {0, 0, 200, 100});
  ASSERT_TRUE(view.SubclassWindow(window));
  view.log.clear();
  std::filesystem::remove(output_);
  SendMessage(window, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  EXPECT_EQ(view.log.back(), "end");
  EXPECT_EQ(PostScriptPageCount(output_), 3);
  AnswerPrint(dialogs, dir_ + "/none/out.ps");
  dialogs.Next();  // the message box
  SendMessage(window, WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The printer could not start the document."});
  view.UnsubclassWindow();
}

// The preview's context measures on the printer and draws on the sheet at
// its own resolution: whatever the mapping set on it, a point lands on the
// sheet where the printer would put it on the paper (its device origin at
// the printable area's corner, a quarter inch in), scaled.
TEST_F(PrintTest, ThePreviewContextDrawsWhereThePrinterWould) {
  HDC printer = ::CreateDC("WINSPOOL", "PDF", nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  struct Row {
    int dpi;
    int mapMode;
    SIZE window, viewport;
  } rows[] = {
      {96, MM_TEXT, {1, 1}, {1, 1}},
      {384, MM_TEXT, {1, 1}, {1, 1}},
      {96, MM_ANISOTROPIC, {144, 144}, {600, -600}},  // the view's: 144 units an inch, y upwards
      {50, MM_ANISOTROPIC, {144, 144}, {600, -600}},
      {96, MM_ANISOTROPIC, {3, 3}, {7, 7}},  // a scale the two resolutions do not share
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dpi) + " dpi, map mode " + std::to_string(row.mapMode));
    CPreviewDC dc(printer, row.dpi);
    ASSERT_TRUE(dc.IsReady());
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);  // the printer answers
    EXPECT_EQ(dc.GetSheetSize().cx, MulDiv(5100, row.dpi, 600));
    EXPECT_EQ(dc.GetSheetSize().cy, MulDiv(6600, row.dpi, 600));
    dc.SetMapMode(row.mapMode);
    dc.SetWindowExt(row.window);
    dc.SetViewportExt(row.viewport);
    // A printer pixel (x, y) from the printable corner, in logical units.
    POINT corner[2] = {{600, 1200}, {1800, 1800}};
    dc.DPtoLP(corner, 2);
    CBrush black(RGB(0, 0, 0));
    const RECT box{std::min(corner[0].x, corner[1].x), std::min(corner[0].y, corner[1].y),
                   std::max(corner[0].x, corner[1].x), std::max(corner[0].y, corner[1].y)};
    dc.FillRect(&box, &black);
    // On the sheet: a quarter inch of margin, then one and two inches in,
    // and two and three inches down.
    int width = 0, height = 0, stride = 0;
    const BYTE* bits = qv::BitmapBits(dc.GetSheet(), &width, &height, &stride);
    ASSERT_NE(bits, nullptr);
    auto ink = [&](double xInches, double yInches) {
      const int x = int(xInches * row.dpi), y = int(yInches * row.dpi);
      return bits[size_t(y) * size_t(stride) + size_t(x) * 4] < 128;
    };
    EXPECT_TRUE(ink(1.25 + 0.1, 2.25 + 0.1));
    EXPECT_TRUE(ink(3.25 - 0.1, 3.25 - 0.1));
    EXPECT_FALSE(ink(1.25 - 0.1, 2.25 + 0.1));
    EXPECT_FALSE(ink(3.25 + 0.1, 2.5));
    EXPECT_FALSE(ink(2, 2.25 - 0.1));
    EXPECT_FALSE(ink(2, 3.25 + 0.1));
    // Saved and restored, the mapping holds; the sheet clears to white.
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.RestoreDC(saved);
    dc.ClearSheet();
    dc.FillRect(&box, &black);
    EXPECT_TRUE(ink(2, 2.5));
    dc.ClearSheet();
    EXPECT_FALSE(ink(2, 2.5));
  }
  // Shrunk, each pixel is the mean of its square; squares cut by the
  // sheet's edge are left out.
  CPreviewDC dc(printer, 96);
  EXPECT_EQ(dc.ShrinkSheet(0), nullptr);
  EXPECT_EQ(dc.ShrinkSheet(100000), nullptr);
  const RECT ink{0, 0, 800, 800};  // printer pixels: the sheet's (24, 24) to (152, 152)
  CBrush black(RGB(0, 0, 0));
  dc.SetMapMode(MM_TEXT);
  dc.FillRect(&ink, &black);
  for (int factor : {2, 7}) {
    HBITMAP small = dc.ShrinkSheet(factor);
    ASSERT_NE(small, nullptr);
    BITMAP bm{};
    ::GetObjectA(small, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 816 / factor);
    EXPECT_EQ(bm.bmHeight, 1056 / factor);
    int width = 0, height = 0, stride = 0;
    const BYTE* bits = qv::BitmapBits(small, &width, &height, &stride);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[size_t(30 / factor) * size_t(stride) + size_t(30 / factor) * 4], 0) << factor;
    EXPECT_EQ(bits[size_t(200 / factor) * size_t(stride) + size_t(200 / factor) * 4], 255) << factor;
    ::DeleteObject(small);
  }
  ::DeleteDC(printer);
}

// The preview over a view of three pages: each step runs the view's
// printing steps for the page shown (begin, the page, end), Next is greyed
// on the last page and Prev on the first; Close ends it, Print ends it
// with its own answer, and through the window's command Print then prints
// through the print dialog. A failure in a printing step closes the
// preview, ends printing and passes on.
TEST_F(PrintTest, ThePreviewStepsThePagesWithTheViewsPrintingSteps) {
  HWND window = Make("view", nullptr, WS_POPUP, {0, 0, 600, 400});
  PageView view;
  ASSERT_TRUE(view.SubclassWindow(window));
  std::vector<std::string> seen;
  auto look = [&seen](HWND dialog) {
    const qv::ShownDialog shown = qv::SnapshotDialog(dialog);
    // The whole page fits the window; zoomed, it scrolls.
    const LONG_PTR bars = GetWindowLongPtr(GetDlgItem(dialog, IDC_PREVIEW_PAGE), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL);
    seen.push_back(shown.Control(IDC_PREVIEW_PAGE_NUMBER)->text + (shown.Control(ID_PREVIEW_PREV)->enabled ? " prev" : "") +
                   (shown.Control(ID_PREVIEW_NEXT)->enabled ? " next" : "") + (bars ? " scrolls" : ""));
  };
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Do(look).Press(ID_PREVIEW_NEXT).Do(look).Press(ID_PREVIEW_NEXT).Do(look).Press(ID_PREVIEW_NEXT);
    dialogs.Do(look).Press(ID_PREVIEW_ZOOM).Do(look).Press(IDCANCEL);
    CPreviewView preview(&view);
    EXPECT_EQ(preview.DoModal(), IDCANCEL);
    EXPECT_EQ(preview.GetCurrentPage(), 3u);
    EXPECT_EQ(preview.GetPageCount(), 3u);
    EXPECT_TRUE(preview.IsZoomed());
    // At the screen's resolution the picture is the whole sheet.
    BITMAP bm{};
    ::GetObjectA(preview.GetPagePicture(), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 816);
    EXPECT_EQ(bm.bmHeight, 1056);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Page 1 of 3 next", "Page 2 of 3 prev next", "Page 3 of 3 prev",
                                            "Page 3 of 3 prev", "Page 3 of 3 prev scrolls"}));
  EXPECT_EQ(Joined(PrintingSteps(view.log)),
            "begin, page 1, draw, end, begin, page 2, draw, end, begin, page 3, draw, end, begin, page 3, draw, end");
  EXPECT_FALSE(fs::exists(output_));

  // Print from the preview, through the window's command.
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Press(ID_PREVIEW_PRINT);
    AnswerPrint(dialogs, output_);
    view.log.clear();
    SendMessage(window, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(Joined(PrintingSteps(view.log)), "begin, page 1, draw, end, prepare, begin, page 1, draw, page 2, draw, page 3, draw, end");
    EXPECT_EQ(PostScriptPageCount(output_), 3);
  }
  // A view that does not know its pages previews one; headless and
  // unanswered, the preview closes.
  view.pages = 0;
  view.log.clear();
  {
    CPreviewView preview(&view);
    EXPECT_EQ(preview.DoModal(), IDCANCEL);
    EXPECT_EQ(preview.GetPageCount(), 1u);
  }
  EXPECT_EQ(Joined(PrintingSteps(view.log)), "begin, page 1, draw, end");

  // Drawing page 2 fails: the preview closes, printing ends, the failure
  // passes on; through the window's command it is told.
  view.pages = 3;
  view.failOnPage = 2;
  view.log.clear();
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Press(ID_PREVIEW_NEXT).Press(IDCANCEL);
    CPreviewView preview(&view);
    std::string caught;
    try {
      preview.DoModal();
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    EXPECT_EQ(caught, "drawing failed");
  }
  EXPECT_EQ(Joined(PrintingSteps(view.log)), "begin, page 1, draw, end, begin, page 2, end");
  view.UnsubclassWindow();
}

}  // namespace
}  // namespace qvtest
