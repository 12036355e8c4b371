// The plug-in's view over a tree of test nodes, driven through the plug-in's
// entry points as a browser drives it: hover feedback (status text or
// "Ready", the hand over links and notes, the tooltip asked for when it
// shows), printing (the print command, NPP_Print for full pages and
// embedded instances, the commands of the window) and the faults mended on
// the way (NPP_Print before a view, a destroy during the print dialog).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtNode.h"
#include "platform/CPreviewView.h"
#include "platform/CView.h"
#include "platform/CursorResources.h"
#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/npapi.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/RecordingDC.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tex/doc/TFmtNoteNode.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// A node with a status text and a tooltip of its own (either may be empty).
class THoverNode : public TFmtNode {
 public:
  THoverNode(std::string status, std::string tip) : status_(std::move(status)), tip_(std::move(tip)) {}
  BOOL HasStatusText() override { return !status_.empty(); }
  BOOL GetStatusText(CString& text) override {
    text = status_.c_str();
    return TRUE;
  }
  BOOL HasTooltip() override { return !tip_.empty(); }
  BOOL GetTooltip(CString& text) override {
    text = tip_.c_str();
    return TRUE;
  }

 private:
  std::string status_;
  std::string tip_;
};

// A container with a tooltip of its own.
class THoverHolder : public TFmtElementNode {
 public:
  THoverHolder() : TFmtElementNode("holder") {}
  BOOL HasTooltip() override { return TRUE; }
  BOOL GetTooltip(CString& text) override {
    text = "Around the link";
    return TRUE;
  }
};

const std::string kLongTip(100, 't');

// What the test tree was asked to do, one line a call.
std::vector<std::string> g_treeLog;
int g_printPages = 3;
// The printed layout (0) or the drawing of that page (N) fails.
int g_failPrintingAt = -1;

// A document tree of five boxes in a row, each 100 pixels square at the
// window's top left (150 logical units at k = 2 and 96 dpi): plain text, a
// node with a status text and a long tooltip, a link inside a node with a
// tooltip, a note, and plain text again. Printed, it has g_printPages pages.
class TTestTree : public IDocumentTree, public IFmtDocument {
 public:
  TTestTree() {
    root_ = new TFmtElementNode("root");
    // The link lies inside a box with a tooltip of its own.
    auto* holder = new THoverHolder;
    holder->AppendItem(new TTestLinkNode("Go to the second section"));
    for (TFmtNode* box : {static_cast<TFmtNode*>(new THoverNode("", "")),
                          static_cast<TFmtNode*>(new THoverNode("A status", kLongTip)), static_cast<TFmtNode*>(holder),
                          static_cast<TFmtNode*>(new TFmtNoteNode), static_cast<TFmtNode*>(new THoverNode("", ""))})
      root_->AppendItem(box);
  }
  ~TTestTree() override { TFmtNode::DeleteNode(root_); }

  IFmtDocument* GetDocument() override { return this; }
  void SetUrl(const char* url) override { url_ = url ? url : ""; }
  CString GetUrl() const override { return url_; }
  void ReadTeX(TTexTokenSource&) override {
    g_treeLog.push_back("read");
    recompose_ = 3;
  }
  void ClearSelection() override { g_treeLog.push_back("clear selection"); }
  int GetRecomposeMode() override { return recompose_; }
  int SetRecomposeMode(int mode) override {
    const int previous = recompose_;
    recompose_ = mode;
    return previous;
  }
  bool GetPageColor(COLORREF*) override { return false; }
  TFmtExtent Layout(TFmtContext_Win& context) override {
    const bool printing = context.IsPrinting();
    if (printLayout_ && !printing) return extent_;
    g_treeLog.push_back(printing ? "layout printing" : "layout screen");
    if (printing && g_failPrintingAt == 0) throw std::bad_alloc();
    int x = 0;
    for (TFmtNode* box = root_->NextChild(nullptr); box; box = root_->NextChild(box), x += 150) Place(box, x);
    pages_ = printing ? g_printPages : 0;
    recompose_ = 0;
    extent_.width = 750;
    extent_.height = 150;
    extent_.depth = 0;
    return extent_;
  }
  void Draw(TFmtContext_Win& context) override {
    const bool printing = context.IsPrinting();
    if (printLayout_ && !printing) return;
    if (printing) {
      g_treeLog.push_back("draw page " + std::to_string(context.GetCurrentPage()) + " of " +
                          std::to_string(context.GetPageCount()));
      if (context.GetCurrentPage() == g_failPrintingAt) throw std::bad_alloc();
    }
    CDC* dc = context.GetDC();
    if (!dc) return;
    // Each box in its own shade, so that a picture tells the layout.
    int shade = 40;
    for (TFmtNode* box = root_->NextChild(nullptr); box; box = root_->NextChild(box), shade += 40) {
      RECT r{};
      box->GetBoundingRect(&r);
      CBrush brush(RGB(shade, 255 - shade, 128));
      dc->FillRect(&r, &brush);
    }
  }
  TFmtNode* GetRootNode() override { return root_; }
  // No selection, current path, title or body of its own: the view's
  // mouse selection leaves this tree alone.
  CSelection* GetSelection() override { return nullptr; }
  void SetCurrentPathAt(POINT) override {}
  TFmtNode* GetCurrentNode() override { return nullptr; }
  TFmtNode* GetCurrentLink() override { return nullptr; }
  TFmtNode* GetTitleBlock() override { return nullptr; }
  TFmtNode* FindTopNodeAt(POINT) override { return nullptr; }
  CString GetTopicUrl(Topic) override { return CString(); }
  bool GetBodyItems(TFmtNode**, TFmtNode**) override { return false; }
  void SetPrintLayout(bool printing) override {
    g_treeLog.push_back(printing ? "print layout" : "screen layout");
    printLayout_ = printing;
    if (!printing) extent_ = TFmtExtent{};
  }

  // IFmtDocument.
  TProperty* GetSymbolProperty(const char* text, const char* key) override { return ::GetSymbolProperty(text, key); }
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override {
    return ::SetSymbolProperty(text, key, value);
  }
  void DefineLabel(TFmtSequenceNode*, TFmtNode*, TFmtNode*) override {}
  TFmtNode* FindLabel(const char*) override { return nullptr; }
  void AddPageStart(TFmtNode*) override {}
  int GetPageCount() override { return pages_; }
  TFmtNode* GetPageStartNode(int) override { return nullptr; }
  void SetPageSize(int, int) override {}
  COLORREF GetPageColor(BOOL* isSet) override {
    if (isSet) *isSet = FALSE;
    return 0xFFFFFF;
  }
  void SetPageColor(COLORREF) override {}
  CString GetBaseUrl() override { return url_; }

 private:
  static void Place(TFmtNode* box, int x) {
    box->SetPosition(x, -150);
    box->GetExtent() = TFmtExtent{};
    box->GetExtent().width = 150;
    box->GetExtent().height = 150;
    for (TFmtNode* inner = box->NextChild(nullptr); inner; inner = box->NextChild(inner)) Place(inner, x);
  }

  TFmtElementNode* root_;
  CString url_;
  int recompose_ = 3;
  bool printLayout_ = false;
  int pages_ = 0;
  TFmtExtent extent_{};
};

std::unique_ptr<IDocumentTree> MakeTestTree() { return std::make_unique<TTestTree>(); }

std::vector<std::string> g_status;
void Status(NPP, const char* message) { g_status.push_back(message ? message : ""); }
const char* Agent(NPP) { return "Mozilla/5.0 (X11; Linux) test"; }



class PlugInViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestLinkNode::classType.Register();
    SetDocumentTreeFactory(MakeTestTree);
    qv::UseManualClock(10000);
    qv::ClearShownDialogs();
    qv::ClearShownToolTips();
    g_status.clear();
    g_treeLog.clear();
    g_printPages = 3;
    g_failPrintingAt = -1;
    dir_ = MakeTempDir("qvviewtest");
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.status = Status;
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvViewTestBrowser";
    RegisterClass(&wc);
  }
  void TearDown() override {
    if (npp_.pdata) funcs_.destroy(&npp_, nullptr);
    NP_Shutdown();
    if (IsWindow(window_)) DestroyWindow(window_);
    SetDocumentTreeFactory(nullptr);
    qv::UseSystemClock();
    RemoveTree(dir_);
  }

  // A full-page instance, its window and its document read and painted.
  CQuorvexPlugInView* Open(uint16_t mode = NP_FULL) {
    char type[] = "application/x-tex";
    char name[] = "texdata";
    char value[] = "x";
    char* names[] = {name};
    char* values[] = {value};
    EXPECT_EQ(funcs_.newp(type, &npp_, mode, 1, names, values, nullptr), NPERR_NO_ERROR);
    window_ = CreateWindowEx(0, "QvViewTestBrowser", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 300, nullptr, nullptr,
                             nullptr, nullptr);
    NPWindow w{};
    w.window = window_;
    w.width = 900;
    w.height = 300;
    EXPECT_EQ(funcs_.setwindow(&npp_, &w), NPERR_NO_ERROR);
    qv::PumpMessages();
    return Document() ? Document()->GetView() : nullptr;
  }
  CQuorvexPlugInDocument* Document() { return static_cast<CQuorvexPlugInDocument*>(npp_.pdata); }

  // The pointer moves to a point of the window; the messages are delivered.
  void MoveTo(int x, int y) {
    qv::PostMouse(WM_MOUSEMOVE, POINT{x, y});
    qv::PumpMessages();
  }
  static HCURSOR Hand() { return CQuorvexGenericView::HandCursor(); }
  static HCURSOR Arrow() { return LoadCursor(nullptr, IDC_ARROW); }

  NPPrint FullRecord() {
    NPPrint record{};
    record.mode = NP_FULL;
    return record;
  }
  void AnswerPrint(ScriptedDialogs& dialogs, const std::string& output) {
    dialogs.Next().Press(IDC_PRINT_POSTSCRIPT).SetText(IDC_PRINT_OUTPUT, output).Press(IDOK);
  }
  std::string Log() {
    std::string out;
    for (const std::string& l : g_treeLog) out += (out.empty() ? "" : ", ") + l;
    g_treeLog.clear();
    return out;
  }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
  NPP_t npp_{};
  HWND window_ = nullptr;
  std::string dir_;
};

TEST_F(PlugInViewTest, HoverShowsReadyOrTheStatusTextAndTheHandOverLinksAndNotes) {
  CQuorvexPlugInView* view = Open();
  ASSERT_NE(view, nullptr);
  // The hand is the plug-in's own cursor 105.
  ASSERT_NE(Hand(), nullptr);
  EXPECT_EQ(qv::PointerShapeOf(Hand()), qv::PointerShape::kHand);
  struct Row {
    int x;
    const char* status;
    bool hand;
  } rows[] = {
      {50, "Ready", false},  {150, "A status", false}, {250, "Go to the second section", true},
      {150, "A status", false}, {350, "Ready", true},  {450, "Ready", false},
      {890, "Ready", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    g_status.clear();
    MoveTo(r.x, 50);
    ASSERT_FALSE(g_status.empty());
    EXPECT_EQ(g_status.back(), r.status);
    // Over a node with a tooltip alone (x 150) the arrow comes back after a
    // link's hand.
    EXPECT_EQ(GetCursor(), r.hand ? Hand() : Arrow());
  }
}

// The tooltip shows after 1500 ms of the pointer resting on a node with a
// tooltip, with at most 79 characters of it; over plain text it is off.
TEST_F(PlugInViewTest, TheTooltipAsksForTheNodesTextAndShowsAtMost79Characters) {
  CQuorvexPlugInView* view = Open();
  ASSERT_NE(view, nullptr);
  CToolTipCtrl& tip = view->GetToolTip();
  ASSERT_NE(tip.m_hWnd, nullptr);
  EXPECT_EQ(::GetWindow(tip.m_hWnd, GW_OWNER), window_);
  EXPECT_EQ(tip.GetStyle() & (TTS_ALWAYSTIP | TTS_NOPREFIX), LONG_PTR(TTS_ALWAYSTIP | TTS_NOPREFIX));
  EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 1500);
  MoveTo(150, 50);
  EXPECT_EQ(view->GetToolTipText(), kLongTip.c_str());
  MoveTo(152, 52);
  qv::AdvanceClock(1499);
  qv::PumpMessages();
  EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));
  qv::AdvanceClock(1);
  qv::PumpMessages();
  ASSERT_TRUE(IsWindowVisible(tip.m_hWnd));
  ASSERT_EQ(qv::ShownToolTips().size(), 1u);
  EXPECT_EQ(qv::ShownToolTips()[0], kLongTip.substr(0, 79));
  // Over plain text the tooltip is off and its tool gone.
  MoveTo(50, 50);
  EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));
  EXPECT_EQ(tip.GetToolCount(), 0);
  qv::AdvanceClock(5000);
  qv::PumpMessages();
  EXPECT_EQ(qv::ShownToolTips().size(), 1u);
  // Inside the link's box the holder's tooltip shows.
  MoveTo(250, 50);
  MoveTo(251, 50);
  qv::AdvanceClock(1500);
  qv::PumpMessages();
  EXPECT_EQ(qv::ShownToolTips().back(), "Around the link");
  // The need-text answer is empty while the pointer is outside the window.
  SetCursorPos(2000, 2000);
  NMTTDISPINFOA request{};
  request.hdr = {tip.m_hWnd, 0, TTN_NEEDTEXT};
  request.lpszText = request.szText;
  EXPECT_EQ(SendMessage(window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_STREQ(request.szText, "");
}

// A view that makes its own window (the views of pop-up texts) gets its
// tooltip when the window is created.
TEST_F(PlugInViewTest, AViewMakingItsOwnWindowMakesItsTooltip) {
  class TPopupView : public CQuorvexGenericView {
   public:
    void OnDraw(CDC*) override {}
  } view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "popup", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
  const LONG_PTR cursor = GetClassLongPtr(view.m_hWnd, GCL_HCURSOR);
  ASSERT_NE(view.GetToolTip().m_hWnd, nullptr);
  EXPECT_EQ(::GetWindow(view.GetToolTip().m_hWnd, GW_OWNER), view.m_hWnd);
  EXPECT_EQ(view.GetToolTip().GetDelayTime(TTDT_INITIAL), 1500);
  EXPECT_EQ(cursor, 0);  // the view sets the cursor itself
  // The class library's plain class (shared by its windows) gets its arrow back.
  SetClassLongPtr(view.m_hWnd, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_ARROW)));
  view.DestroyWindow();
}

TEST_F(PlugInViewTest, RecomposeAndRedrawLaysOutAgainAndRefreshesTheHover) {
  CQuorvexPlugInView* view = Open();
  ASSERT_NE(view, nullptr);
  MoveTo(250, 50);
  EXPECT_EQ(GetCursor(), Hand());
  g_treeLog.clear();
  g_status.clear();
  SetCursorPos(150, 50);
  view->RecomposeAndRedraw();
  EXPECT_EQ(Log(), "clear selection, layout screen");
  ASSERT_FALSE(g_status.empty());
  EXPECT_EQ(g_status.back(), "A status");
  EXPECT_EQ(GetCursor(), Arrow());
}

// The print command lays the document out for the printer, prints each page
// with its number and the page count, and lays it out for the screen again;
// the window shows what it showed before.
TEST_F(PlugInViewTest, AFullPagePrintsItsPagesAndTheScreenStaysAsItWas) {
  CQuorvexPlugInView* view = Open();
  ASSERT_NE(view, nullptr);
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, before.c_str()));
  g_treeLog.clear();
  ScriptedDialogs dialogs;
  const std::string output = dir_ + "/doc.ps";
  AnswerPrint(dialogs, output);
  NPPrint record = FullRecord();
  funcs_.print(&npp_, &record);
  EXPECT_TRUE(record.print.fullPrint.pluginPrinted);
  EXPECT_EQ(Log(),
            "print layout, layout printing, draw page 1 of 3, draw page 2 of 3, draw page 3 of 3, screen layout, "
            "layout screen");
  EXPECT_EQ(PostScriptPageCount(output), 3);
  EXPECT_TRUE(qv::ShownDialogs().size() == 1u && qv::ShownDialogs()[0].caption == "Print");
  qv::PumpMessages();
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, after.c_str()));
  EXPECT_EQ(ReadWholeFile(before), ReadWholeFile(after));
  // A document that does not paginate prints as one page.
  g_printPages = 0;
  AnswerPrint(dialogs, output);
  funcs_.print(&npp_, &record);
  EXPECT_EQ(PostScriptPageCount(output), 1);
}

// Cancelled, nothing is laid out or written; failed, the document goes back
// to the screen and the failure is told with the project's address.
TEST_F(PlugInViewTest, ACancelledPrintChangesNothingAndAFailedOneIsTold) {
  ASSERT_NE(Open(), nullptr);
  g_treeLog.clear();
  ScriptedDialogs dialogs;
  dialogs.Next().Press(IDCANCEL);
  NPPrint record = FullRecord();
  funcs_.print(&npp_, &record);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);

  AnswerPrint(dialogs, dir_ + "/none/doc.ps");
  dialogs.Next();  // the failure's message box
  funcs_.print(&npp_, &record);
  EXPECT_EQ(Log(), "print layout, layout printing, screen layout, layout screen");
  const qv::ShownDialog& box = qv::ShownDialogs().back();
  ASSERT_NE(box.Control(0xFFFF), nullptr);
  EXPECT_EQ(box.Control(0xFFFF)->text,
            "A problem was encountered when trying to print your document. You might try using another printer or "
            "upgrading your Windows printer driver. If this fails, send email to support@zorvik.example");
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A print that fails after printing began, while laying the document out
// for the paper or while drawing a page, still lays it out for the screen
// again: the window shows what it showed before, and the failure is told.
TEST_F(PlugInViewTest, APrintFailingAfterItBeganGoesBackToTheScreen) {
  ASSERT_NE(Open(), nullptr);
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, before.c_str()));
  struct Row {
    int failAt;
    const char* log;
  } rows[] = {
      {0, "print layout, layout printing, screen layout, layout screen"},
      {2, "print layout, layout printing, draw page 1 of 3, draw page 2 of 3, screen layout, layout screen"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.failAt);
    g_failPrintingAt = row.failAt;
    g_treeLog.clear();
    ScriptedDialogs dialogs;
    AnswerPrint(dialogs, dir_ + "/failing.ps");
    dialogs.Next();  // the failure's message box
    const size_t shown = qv::ShownDialogs().size();
    NPPrint record = FullRecord();
    funcs_.print(&npp_, &record);
    EXPECT_EQ(Log(), row.log);
    ASSERT_EQ(qv::ShownDialogs().size(), shown + 2);
    EXPECT_NE(qv::ShownDialogs().back().Control(0xFFFF), nullptr);
    qv::PumpMessages();
    ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, after.c_str()));
    EXPECT_EQ(ReadWholeFile(before), ReadWholeFile(after));
  }
}

// The print command (32790) and the platform's print commands (57607, and
// 57608 to the default printer) take the same road from the window.
TEST_F(PlugInViewTest, ThePrintCommandsOfTheWindowTakeTheSameRoad) {
  ASSERT_NE(Open(), nullptr);
  ScriptedDialogs dialogs;
  const std::string output = dir_ + "/doc.ps";
  for (UINT command : {ID_PLUGIN_PRINT, ID_FILE_PRINT}) {
    SCOPED_TRACE(command);
    fs::remove(output);
    AnswerPrint(dialogs, output);
    SendMessage(window_, WM_COMMAND, command, 0);
    EXPECT_EQ(PostScriptPageCount(output), 3);
  }
  const size_t shown = qv::ShownDialogs().size();
  fs::remove(output);
  SendMessage(window_, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  EXPECT_EQ(PostScriptPageCount(output), 3);
  EXPECT_EQ(qv::ShownDialogs().size(), shown);
  // A browser asking for one copy without a dialog gets the default printer.
  fs::remove(output);
  NPPrint record = FullRecord();
  record.print.fullPrint.printOne = TRUE;
  funcs_.print(&npp_, &record);
  EXPECT_EQ(PostScriptPageCount(output), 3);
  EXPECT_EQ(qv::ShownDialogs().size(), shown);
}

// The print preview shows one printed page at a time: each step lays the
// document out for the printer, draws the page and lays it out for the
// screen again, so nothing of the printed layout waits in the tree while
// the window is open. Next is greyed on the last page and Prev on the
// first; Close, Escape and the close box leave the view as it was; Print
// closes the preview and prints through the print dialog. Ctrl+F2 opens
// it too.
TEST_F(PlugInViewTest, ThePreviewStepsThePagesAndLeavesTheViewAsItWas) {
  ASSERT_NE(Open(), nullptr);
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, before.c_str()));
  struct Seen {
    std::string page;
    bool next, prev;
  };
  std::vector<Seen> seen;
  auto look = [&seen](HWND dialog) {
    const qv::ShownDialog shown = qv::SnapshotDialog(dialog);
    const qv::ShownControl* number = shown.Control(IDC_PREVIEW_PAGE_NUMBER);
    seen.push_back({number ? number->text : "?", shown.Control(ID_PREVIEW_NEXT)->enabled,
                    shown.Control(ID_PREVIEW_PREV)->enabled});
  };
  g_treeLog.clear();
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Do(look);
    for (int id : {ID_PREVIEW_NEXT, ID_PREVIEW_NEXT, ID_PREVIEW_NEXT, ID_PREVIEW_PREV, ID_PREVIEW_ZOOM})
      dialogs.Press(id).Do(look);
    dialogs.Press(IDCANCEL);
    SendMessage(window_, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  }
  const std::vector<std::string> expected = {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 3 of 3",
                                             "Page 2 of 3", "Page 2 of 3"};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].page, expected[i]);
    EXPECT_EQ(seen[i].next, expected[i] != "Page 3 of 3");
    EXPECT_EQ(seen[i].prev, expected[i] != "Page 1 of 3");
  }
  const std::string step = "print layout, layout printing, draw page N of 3, screen layout, layout screen";
  std::string steps;
  for (const char* page : {"1", "2", "3", "2", "2"})
    steps += (steps.empty() ? "" : ", ") + std::regex_replace(step, std::regex("N"), page);
  EXPECT_EQ(Log(), steps);
  ASSERT_FALSE(qv::ShownDialogs().empty());
  EXPECT_EQ(qv::ShownDialogs().back().templateId, kPrintPreviewTemplate);
  EXPECT_EQ(qv::ShownDialogs().back().caption, "Print Preview");
  EXPECT_EQ(qv::ShownDialogs().back().result, IDCANCEL);
  qv::PumpMessages();
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(window_, after.c_str()));
  EXPECT_EQ(ReadWholeFile(before), ReadWholeFile(after));

  // Escape and the close box close it; nothing was printed.
  for (bool escape : {true, false}) {
    ScriptedDialogs dialogs;
    if (escape)
      dialogs.Next().Key(VK_ESCAPE);
    else
      dialogs.Next().Close();
    SendMessage(window_, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(qv::ShownDialogs().back().templateId, kPrintPreviewTemplate);
    EXPECT_EQ(qv::ShownDialogs().back().result, IDCANCEL);
  }
  // Nothing was written but the two pictures.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  // Print: the preview closes, the print dialog asks, every page prints.
  const std::string output = dir_ + "/previewed.ps";
  {
    ScriptedDialogs dialogs;
    dialogs.Next().Press(ID_PREVIEW_NEXT).Press(ID_PREVIEW_PRINT);
    AnswerPrint(dialogs, output);
    SendMessage(window_, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  }
  EXPECT_EQ(PostScriptPageCount(output), 3);
  const auto& shown = qv::ShownDialogs();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].result, ID_PREVIEW_PRINT);
  EXPECT_EQ(shown.back().caption, "Print");

  // From Ctrl+F2 (the document's menu lists the command: ContextMenuInfo
  // tests it, and its commands come to the view as WM_COMMAND).
  const size_t count = qv::ShownDialogs().size();
  SetFocus(window_);
  qv::PostKey(VK_F2, MK_CONTROL);
  qv::PumpMessages();
  ASSERT_EQ(qv::ShownDialogs().size(), count + 1);
  EXPECT_EQ(qv::ShownDialogs().back().templateId, kPrintPreviewTemplate);
}

// Printed before its first paint, the document is read first.
TEST_F(PlugInViewTest, ADocumentPrintedBeforeItsFirstPaintIsReadFirst) {
  char type[] = "application/x-tex";
  char name[] = "texdata";
  char value[] = "x";
  char* names[] = {name};
  char* values[] = {value};
  ASSERT_EQ(funcs_.newp(type, &npp_, NP_FULL, 1, names, values, nullptr), NPERR_NO_ERROR);
  window_ = CreateWindowEx(0, "QvViewTestBrowser", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 300, nullptr, nullptr,
                           nullptr, nullptr);
  NPWindow w{};
  w.window = window_;
  ASSERT_EQ(funcs_.setwindow(&npp_, &w), NPERR_NO_ERROR);
  g_treeLog.clear();
  ScriptedDialogs dialogs;
  const std::string output = dir_ + "/doc.ps";
  AnswerPrint(dialogs, output);
  NPPrint record = FullRecord();
  funcs_.print(&npp_, &record);
  const auto read = std::find(g_treeLog.begin(), g_treeLog.end(), "read");
  const auto printing = std::find(g_treeLog.begin(), g_treeLog.end(), "print layout");
  EXPECT_TRUE(read != g_treeLog.end() && read < printing) << Log();
  EXPECT_EQ(PostScriptPageCount(output), 3);
}

// Before the instance has a window it has no view: nothing is printed, no
// dialog shown, and the browser learns that the plug-in did not print.
TEST_F(PlugInViewTest, NppPrintBeforeAViewOrWithoutAnInstancePrintsNothing) {
  char type[] = "application/x-tex";
  ASSERT_EQ(funcs_.newp(type, &npp_, NP_FULL, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
  NPPrint record = FullRecord();
  funcs_.print(&npp_, &record);
  EXPECT_FALSE(record.print.fullPrint.pluginPrinted);
  funcs_.print(&npp_, nullptr);
  funcs_.print(nullptr, &record);
  EXPECT_TRUE(qv::ShownDialogs().empty());
  EXPECT_TRUE(g_treeLog.empty());
}

// An embedded instance outlines its rectangle on the browser's printer
// context and prints no document; rectangles at the edge of the
// coordinates do not overflow.
TEST_F(PlugInViewTest, AnEmbeddedInstanceOutlinesItsRectangleOnTheBrowsersContext) {
  ASSERT_NE(Open(NP_EMBED), nullptr);
  g_treeLog.clear();
  struct Row {
    int32_t x, y;
    uint32_t width, height;
    const char* call;
  } rows[] = {
      {10, 20, 100, 50, "Rectangle(10,20,110,70)"},
      {0, 0, 0, 0, "Rectangle(0,0,0,0)"},
      {INT32_MAX - 5, -10, 100, 0xFFFFFFFFu, "Rectangle(2147483642,-10,2147483647,2147483647)"},
  };
  for (const Row& r : rows) {
    RecordingDC dc;
    NPPrint record{};
    record.mode = NP_EMBED;
    record.print.embedPrint.window.x = r.x;
    record.print.embedPrint.window.y = r.y;
    record.print.embedPrint.window.width = r.width;
    record.print.embedPrint.window.height = r.height;
    record.print.embedPrint.platformPrint = dc.GetSafeHdc();
    funcs_.print(&npp_, &record);
    EXPECT_EQ(dc.CallsNamed("Rectangle"), std::vector<std::string>{r.call});
  }
  EXPECT_TRUE(g_treeLog.empty());
  // A record without a printer's context, or with a forged one, draws
  // nothing; a record of an unknown mode does nothing.
  NPPrint record{};
  record.mode = NP_EMBED;
  funcs_.print(&npp_, &record);
  record.print.embedPrint.platformPrint = reinterpret_cast<void*>(uintptr_t(0x4242));
  funcs_.print(&npp_, &record);
  RecordingDC dc;
  record.mode = 7;
  record.print.embedPrint.platformPrint = dc.GetSafeHdc();
  funcs_.print(&npp_, &record);
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_TRUE(qv::ShownDialogs().empty());
}

// The browser destroys the instance while the print dialog waits: the
// document and its view go when printing ends, and nothing is left behind.
TEST_F(PlugInViewTest, AnInstanceDestroyedDuringThePrintDialogGoesWhenPrintingEnds) {
  ASSERT_NE(Open(), nullptr);
  ScriptedDialogs dialogs;
  CQuorvexPlugInDocument* document = Document();
  dialogs.Next()
      .Do([this](HWND) { funcs_.destroy(&npp_, nullptr); })
      .Do([&](HWND) {
        const auto& live = GetPlugInApp().Instances();
        EXPECT_EQ(std::find(live.begin(), live.end(), document), live.end());
      })
      .Press(IDCANCEL);
  NPPrint record = FullRecord();
  funcs_.print(&npp_, &record);
  EXPECT_EQ(npp_.pdata, nullptr);
  EXPECT_TRUE(GetPlugInApp().Instances().empty());
  // The browser's window has its own procedure back.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(window_, GWL_WNDPROC)), &DefWindowProc);
}

// The browser destroys the instance while the preview shows: the preview
// still steps (the document waits for it), Print then prints nothing, and
// the document and its view go when the preview closes.
// The window's print command, whose window procedure the view leaves
// while it is deleted, does the same.
TEST_F(PlugInViewTest, AnInstanceDestroyedDuringThePreviewGoesWhenItCloses) {
  for (int closing : {IDCANCEL, ID_PREVIEW_PRINT, 0}) {
    SCOPED_TRACE(closing);
    ASSERT_NE(Open(), nullptr);
    ScriptedDialogs dialogs;
    dialogs.Next().Do([this](HWND) { funcs_.destroy(&npp_, nullptr); });
    if (closing)
      dialogs.Press(ID_PREVIEW_NEXT).Press(ID_PREVIEW_ZOOM).Press(closing);
    else
      dialogs.Press(IDCANCEL);
    g_treeLog.clear();
    SendMessage(window_, WM_COMMAND, closing ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT, 0);
    EXPECT_EQ(npp_.pdata, nullptr);
    EXPECT_TRUE(GetPlugInApp().Instances().empty());
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(window_, GWL_WNDPROC)), &DefWindowProc);
    if (closing) {
      EXPECT_EQ(qv::ShownDialogs().back().templateId, kPrintPreviewTemplate) << "no print dialog";
      EXPECT_NE(Log().find("draw page 2 of 3"), std::string::npos);
    }
    DestroyWindow(window_);
    npp_ = NPP_t{};
  }
}

}  // namespace
}  // namespace qvtest
