// Following links in the plug-in's view over a TeX document: label links
// scroll to their label, links to other documents go to the browser's
// geturl (resolved against the document's address, never a script or an
// unknown scheme), the topic addresses expand once, and hostile documents
// (a label defined 10,000 times, a link inside its own label, huge and
// malformed addresses) neither crash nor hang.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/TFmtNode.h"
#include "platform/commctrl.h"
#include "platform/WindowLayer.h"
#include "platform/npapi.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "platform/DialogDriver.h"
#include "platform/Menu.h"
#include "tests/support/ScriptedDialogs.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace {

struct GetUrlCall {
  std::string url, target;
};
std::vector<GetUrlCall> g_calls;

NPError RecordGetUrl(NPP, const char* url, const char* target) {
  g_calls.push_back({url ? url : "", target ? target : "(null)"});
  return NPERR_NO_ERROR;
}
std::vector<std::string> g_status;
void RecordStatus(NPP, const char* text) { g_status.push_back(text ? text : ""); }
const char* Agent(NPP) { return "Mozilla/5.0 (X11; Linux) test"; }

const char kHostClass[] = "QvLinkTestHost";

class LinkActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_status.clear();
    qv::ClearBeeps();
    dir_ = std::filesystem::temp_directory_path() / ("qvlinks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.status = RecordStatus;
    table_.geturl = RecordGetUrl;
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
    SetDocumentTreeFactory(nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    frame_ = CreateWindowEx(0, kHostClass, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
    host_ = CreateWindowEx(0, kHostClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame_, nullptr, nullptr,
                           nullptr);
  }
  void TearDown() override {
    document_.reset();
    DestroyWindow(frame_);
    qv::PumpMessages();
    NP_Shutdown();
    std::filesystem::remove_all(dir_);
  }

  // How the document reaches the instance: a full page or embedded, as
  // inline text of the page or streamed as a file.
  enum class Source { kInline, kStreamed, kInlineAndStreamed };

  // A document of the text at the address, read and painted: a full page of
  // inline text unless told otherwise.
  void Load(const std::string& text, const char* url = "file:///d/a.tex", bool withInstance = true,
            uint16_t mode = NP_FULL, Source source = Source::kInline) {
    NPP instance = withInstance ? &npp_ : nullptr;
    document_.reset();
    document_ = std::make_unique<CQuorvexPlugInDocument>(instance, mode);
    view_ = new CQuorvexPlugInView;
    ASSERT_EQ(view_->SubclassBrowserWindow(host_), 1);
    document_->AttachView(view_);
    document_->SetUrl(url);
    if (source != Source::kInline) {
      const std::string file = (dir_ / "streamed.tex").string();
      std::ofstream(file) << text;
      document_->SetFileName(file.c_str());
    }
    if (source != Source::kStreamed) document_->SetInlineTeX(text.c_str());
    document_->SetLoaded(0);
    view_->Invalidate(TRUE);
    view_->UpdateWindow();
    qv::PumpMessages();
  }

  IDocumentTree* Tree() { return document_->GetTree(); }

  // The first client point (scanning rows) over a link.
  bool FindLink(POINT* at) {
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 400; x += 3) {
        Tree()->SetCurrentPathAt(view_->PointToLogical(POINT{x, y}));
        if (Tree()->GetCurrentLink()) {
          *at = POINT{x + 1, y + 1};
          return true;
        }
      }
    return false;
  }

  void Click(POINT client) {
    POINT screen = client;
    ClientToScreen(host_, &screen);
    qv::PostMouse(WM_LBUTTONDOWN, screen, 0);
    qv::PostMouse(WM_LBUTTONUP, screen, 0);
    qv::PumpMessages();
  }

  void RightClick(POINT client) {
    POINT screen = client;
    ClientToScreen(host_, &screen);
    qv::PostMouse(WM_RBUTTONDOWN, screen, 0);
    qv::PostMouse(WM_RBUTTONUP, screen, 0);
    qv::PumpMessages();
  }

  // The first client point (scanning rows) over a node of the text.
  bool FindText(POINT* at) {
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 400; x += 3) {
        Tree()->SetCurrentPathAt(view_->PointToLogical(POINT{x, y}));
        if (Tree()->GetCurrentNode() && Tree()->GetCurrentNode()->IsTextLeaf()) {
          *at = POINT{x + 1, y + 1};
          return true;
        }
      }
    return false;
  }

  void MoveTo(POINT client) {
    POINT screen = client;
    ClientToScreen(host_, &screen);
    qv::PostMouse(WM_MOUSEMOVE, screen, 0);
    qv::PumpMessages();
  }

  // A client point over plain text of the first line: left of the link.
  POINT PlainTextLeftOf(POINT link) {
    for (int x = link.x - 3; x > 0; --x) {
      Tree()->SetCurrentPathAt(view_->PointToLogical(POINT{x, link.y}));
      if (!Tree()->GetCurrentLink() && Tree()->GetCurrentNode() && Tree()->GetCurrentNode()->IsTextLeaf())
        return POINT{x, link.y};
    }
    return POINT{-1, -1};
  }

  // Logical top of the window.
  int WindowTop() { return view_->PointToLogical(POINT{0, 0}).y; }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
  NPP_t npp_{};
  HWND frame_ = nullptr;
  HWND host_ = nullptr;
  std::unique_ptr<CQuorvexPlugInDocument> document_;
  CQuorvexPlugInView* view_ = nullptr;
  std::filesystem::path dir_;
};

std::string Filler(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) text += "Filler paragraph number " + std::to_string(i) + " of the document.\n\n";
  return text;
}

TEST_F(LinkActivationTest, ALabelLinkScrollsItsLabelToTheTopOrNotAtAllOrBeeps) {
  struct Row {
    std::string text;
    bool scrolls;
    bool beeps;
  } rows[] = {
      // Below the window: the label's node with its space above at the top.
      {"See \\ref{far}.\n\n" + Filler(60) + "\\section{Far}\\label{far}\nThe end.\n\n" + Filler(30), true, false},
      // Already in view: nothing scrolls.
      {"See \\ref{near}.\n\n\\section{Near}\\label{near}\nText.", false, false},
      // Unknown: the exclamation beep and nothing else.
      {"See \\ref{nowhere}.\n\n" + Filler(60), false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 40));
    qv::ClearBeeps();
    Load(row.text);
    POINT at{};
    ASSERT_TRUE(FindLink(&at));
    const POINT before = view_->GetDeviceScrollPosition();
    Click(at);
    const POINT after = view_->GetDeviceScrollPosition();
    EXPECT_EQ(after.y != before.y, row.scrolls);
    EXPECT_EQ(!qv::Beeps().empty(), row.beeps);
    if (row.beeps) EXPECT_EQ(qv::Beeps().back(), UINT(MB_ICONEXCLAMATION));
    if (row.scrolls) {
      TFmtNode* label = Tree()->FindLabel("far");
      ASSERT_NE(label, nullptr);
      const int top = label->GetY() + label->GetExtent().height + label->GetSpaceAbove();
      // One device pixel is at most two logical units at 72 dpi and k = 2.
      EXPECT_NEAR(WindowTop(), top, 3);
    }
    EXPECT_TRUE(g_calls.empty());
  }
}

TEST_F(LinkActivationTest, DownOnOneLinkAndUpOnAnotherActivatesNothing) {
  Load("\\ref{a} \\ref{b}\n\n" + Filler(60) + "\\label{a}A. \\label{b}B.");
  POINT first{};
  ASSERT_TRUE(FindLink(&first));
  // The second link lies to the right of the first on the same line.
  POINT second = first;
  bool found = false;
  TFmtNode* firstLink = (Tree()->SetCurrentPathAt(view_->PointToLogical(first)), Tree()->GetCurrentLink());
  for (int x = first.x + 1; x < 400 && !found; ++x) {
    Tree()->SetCurrentPathAt(view_->PointToLogical(POINT{x, first.y}));
    if (Tree()->GetCurrentLink() && Tree()->GetCurrentLink() != firstLink) second.x = x, found = true;
  }
  ASSERT_TRUE(found);
  const POINT before = view_->GetDeviceScrollPosition();
  POINT a = first, b = second;
  ClientToScreen(host_, &a);
  ClientToScreen(host_, &b);
  qv::PostMouse(WM_LBUTTONDOWN, a, 0);
  qv::PostMouse(WM_LBUTTONUP, b, 0);
  qv::PumpMessages();
  EXPECT_EQ(view_->GetDeviceScrollPosition().y, before.y);
  EXPECT_TRUE(qv::Beeps().empty());
}

// Mail addresses go to the browser too, which hands them to the mail
// program: no document arrives, so no label waits for one.
TEST_F(LinkActivationTest, FollowingALinkAsksTheBrowserOnlyForWebFileAndMailAddresses) {
  Load("\\nextTopic{n.tex}\\previousTopic{pseudo:previousTopic}Text.");
  const std::string huge = "big/" + std::string(200000, 'x') + ".tex";
  struct Row {
    std::string target;
    const char* frame;
    std::string url;  // empty: refused, nothing asked
    bool bookmark = true;
  } rows[] = {
      {"b.tex", nullptr, "file:///d/b.tex"},
      {"sub/../c.tex", "other", "file:///d/c.tex"},
      {"http://example.org/x.tex", nullptr, "http://example.org/x.tex"},
      {"HTTPS://example.org/y.tex", nullptr, "HTTPS://example.org/y.tex"},
      {"pseudo:nextTopic", nullptr, "file:///d/n.tex"},
      {huge, nullptr, "file:///d/" + huge},
      {"pseudo:previousTopic", nullptr, ""},  // the topic is itself a topic address
      {"vbscript:msgbox", nullptr, ""},
      {"data:text/html,<script>x</script>", nullptr, ""},
      {"mailto:a@b", nullptr, "mailto:a@b", false},
      {"MailTo:a@b?subject=Hi", "other", "mailto:a@b?subject=Hi", false},  // the scheme in its canonical case
      {"mailto:a@b\n; rm -rf /", nullptr, ""},
      {"ftp://example.org/z", nullptr, ""},
      {"file:///d/x.tex\n; rm -rf /", nullptr, ""},
      {"", nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target.substr(0, 60));
    g_calls.clear();
    GetPlugInApp().SetBookmark(nullptr, nullptr);
    const BOOL ok = view_->NavigateToLink(row.target.c_str(), "lab", row.frame);
    if (row.url.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(g_calls.empty());
      EXPECT_TRUE(GetPlugInApp().GetBookmarkUrl().IsEmpty());
      continue;
    }
    EXPECT_TRUE(ok);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].url, row.url);
    EXPECT_EQ(g_calls[0].target, row.frame ? row.frame : "_self");
    EXPECT_EQ(std::string(GetPlugInApp().GetBookmarkUrl().c_str()), row.bookmark ? row.url : "");
    EXPECT_STREQ(GetPlugInApp().GetBookmarkLabel().c_str(), row.bookmark ? "lab" : "");
  }
  GetPlugInApp().SetBookmark(nullptr, nullptr);
}

// Only a document that may read the files of this machine (a local one)
// may have the browser open them: from any other the browser is asked
// nothing, no bookmark is written, and a click beeps.
TEST_F(LinkActivationTest, OnlyALocalDocumentOpensLocalFiles) {
  struct Document {
    const char* url;
    bool local;
  } documents[] = {{"file:///d/a.tex", true}, {"http://example.org/a.tex", false}, {"", false}};
  const char* targets[] = {"file:///etc/secret.txt", "FILE:///etc/secret.txt", "file:/etc/secret.txt",
                           "file://localhost/etc/secret.txt"};
  for (const Document& d : documents) {
    SCOPED_TRACE(d.url);
    for (const char* target : targets) {
      SCOPED_TRACE(target);
      Load(std::string("\\bibfile{") + target + "}See \\cite{x}.", d.url);
      g_calls.clear();
      qv::ClearBeeps();
      GetPlugInApp().SetBookmark(nullptr, nullptr);
      POINT at{};
      ASSERT_TRUE(FindLink(&at));
      Click(at);
      EXPECT_EQ(g_calls.size(), d.local ? 1u : 0u);
      EXPECT_EQ(qv::Beeps().size(), d.local ? 0u : 1u);
      EXPECT_EQ(GetPlugInApp().GetBookmarkUrl().IsEmpty(), !d.local);
      EXPECT_EQ(view_->NavigateToLink(target, "lab", nullptr) != FALSE, d.local);
    }
    // A web address stays open to every document.
    g_calls.clear();
    EXPECT_TRUE(view_->NavigateToLink("http://example.org/b.tex", "lab", nullptr));
    EXPECT_EQ(g_calls.size(), 1u);
  }
  GetPlugInApp().SetBookmark(nullptr, nullptr);
}

// Nodes of the subtree (the node itself included) that are not selected.
int UnselectedNodes(TFmtNode* node) {
  int count = 0;
  node->ForEachNode([](TFmtNode* n, void* data) { *static_cast<int*>(data) += n->IsSelected() ? 0 : 1; }, &count);
  return count;
}

// The title block that \maketitle sets is the tree's, shown where the
// document begins; Select All shows every node it copies selected: the
// heading, the verbatim block and the title block too, and clearing the
// selection clears them all.
TEST_F(LinkActivationTest, TheTitleBlockIsTheTreesAndSelectAllShowsAllItCopiesSelected) {
  Load("\\title{The Title}\\author{Ann Lee}\\begin{document}\\maketitle\n\\section{Head}\nText.\n"
       "\\begin{verbatim}\nverb  atim\n\\end{verbatim}\nEnd.\\end{document}");
  TFmtNode* block = Tree()->GetTitleBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(block->IsEmpty());
  CString text;
  block->GetText(text);
  EXPECT_NE(text.str().find("The Title"), std::string::npos) << text.str();
  TFmtNode* first = nullptr;
  TFmtNode* last = nullptr;
  ASSERT_TRUE(Tree()->GetBodyItems(&first, &last));
  TFmtNode* body = first->GetParent();
  ASSERT_NE(body, nullptr);
  view_->SelectAll();
  view_->UpdateWindow();
  qv::PumpMessages();
  for (TFmtNode* item = first; item; item = item == last ? nullptr : body->NextChild(item))
    EXPECT_EQ(UnselectedNodes(item), 0);
  EXPECT_EQ(UnselectedNodes(block), 0);
  view_->ClearSelection();
  view_->UpdateWindow();
  qv::PumpMessages();
  for (TFmtNode* item = first; item; item = item == last ? nullptr : body->NextChild(item)) EXPECT_FALSE(item->IsSelected());
  EXPECT_FALSE(block->IsSelected());

  // Without \maketitle there is no block.
  Load("\\title{The Title}\\begin{document}Text.\\end{document}");
  EXPECT_TRUE(Tree()->GetTitleBlock() == nullptr || Tree()->GetTitleBlock()->IsEmpty());
}

TEST_F(LinkActivationTest, TopicCommandsFollowTheDocumentsTopicsAndBeepWithoutOne) {
  Load("\\nextTopic{next.tex}Text.");
  ::SendMessage(host_, WM_COMMAND, ID_TOPIC_NEXT, 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].url, "file:///d/next.tex");
  EXPECT_EQ(g_calls[0].target, "_self");
  ::SendMessage(host_, WM_COMMAND, ID_TOPIC_PREVIOUS, 0);
  EXPECT_EQ(g_calls.size(), 1u);
  ASSERT_EQ(qv::Beeps().size(), 1u);
  GetPlugInApp().SetBookmark(nullptr, nullptr);
}

TEST_F(LinkActivationTest, WithoutAnInstanceNothingIsFollowed) {
  Load("Text.", "file:///d/a.tex", false);
  EXPECT_FALSE(view_->NavigateToLink("b.tex", nullptr, nullptr));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(LinkActivationTest, ADocumentArrivingForALinkShowsItsLabel) {
  document_.reset();
  Load("Top.\n\n" + Filler(60) + "\\section{Goal}\\label{goal}\nEnd.\n\n" + Filler(30));
  const POINT start = view_->GetDeviceScrollPosition();
  document_->SetBookmarkLabel("goal");
  document_->SetLoaded(0);
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
  qv::PumpMessages();
  EXPECT_GT(view_->GetDeviceScrollPosition().y, start.y);
  EXPECT_TRUE(document_->GetBookmarkLabel().IsEmpty());
  TFmtNode* label = Tree()->FindLabel("goal");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(WindowTop(), label->GetY() + label->GetExtent().height + label->GetSpaceAbove(), 3);
}

TEST_F(LinkActivationTest, HostileLinksNeitherCrashNorHang) {
  // A label defined 10,000 times: the link goes to one of them.
  std::string many = "\\ref{x}\n\n";
  for (int i = 0; i < 10000; ++i) many += "\\label{x}";
  many += "\n\nEnd.";
  // A link inside the label it names; a document link to itself.
  const std::string self = "\\section{S\\label{s}\\ref{s}}\n\n" + Filler(5);
  for (const std::string& text : {many, self}) {
    Load(text);
    POINT at{};
    ASSERT_TRUE(FindLink(&at));
    Click(at);
    Click(at);
    EXPECT_NE(Tree()->FindLabel(text == many ? "x" : "s"), nullptr);
  }
  // Clicking while the document is being read again: the view forgot its
  // target and the click lands on the new document.
  Load("See \\ref{far}.\n\n" + Filler(60) + "\\label{far}End.");
  POINT at{};
  ASSERT_TRUE(FindLink(&at));
  document_->SetInlineTeX("Nothing here.");
  document_->SetLoaded(0);
  Click(at);
  qv::PumpMessages();
  EXPECT_TRUE(g_calls.empty());
}

// A script address runs in the page that shows the document. It reaches
// the browser, unresolved and for the page's own frame, only from a
// document that cannot come from another origin than the page: a full page
// (the page is the document) or an embedded document read from the inline
// text its page wrote. An embedded document the browser streamed (also
// one with inline text beside its file, which is not read) gets a beep on
// a click and nothing reaches the browser. Other script schemes and
// addresses with control characters are refused everywhere.
TEST_F(LinkActivationTest, ScriptAddressesReachThePageOnlyFromDocumentsOfItsOwnOrigin) {
  struct Kind {
    const char* name;
    uint16_t mode;
    Source source;
    bool script;
  } kinds[] = {
      {"full page, inline", NP_FULL, Source::kInline, true},
      {"full page, streamed", NP_FULL, Source::kStreamed, true},
      {"embedded, inline", NP_EMBED, Source::kInline, true},
      {"embedded, streamed", NP_EMBED, Source::kStreamed, false},
      {"embedded, streamed beside inline text", NP_EMBED, Source::kInlineAndStreamed, false},
  };
  struct Target {
    const char* text;
    const char* frame;
    const char* url;  // what reaches the browser; null: refused everywhere
  } targets[] = {
      {"javascript:go()", nullptr, "javascript:go()"},
      {"JavaScript:go()", "other", "JavaScript:go()"},
      {"pseudo:aboveTopic", nullptr, "javascript:top()"},  // the topic is a script
      {"javascript:a()\nb()", nullptr, nullptr},
      {"vbscript:msgbox", nullptr, nullptr},
      {"data:text/html,<script>x</script>", nullptr, nullptr},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Load("\\aboveTopic{javascript:top()}\\bibfile{javascript:go()}See \\cite{x}.", "file:///d/a.tex", true, kind.mode,
         kind.source);
    for (const Target& target : targets) {
      SCOPED_TRACE(target.text);
      g_calls.clear();
      GetPlugInApp().SetBookmark(nullptr, nullptr);
      const bool handed = kind.script && target.url;
      EXPECT_EQ(view_->NavigateToLink(target.text, "lab", target.frame) != FALSE, handed);
      ASSERT_EQ(g_calls.size(), handed ? 1u : 0u);
      if (handed) {
        EXPECT_EQ(g_calls[0].url, target.url);
        EXPECT_EQ(g_calls[0].target, "_self");
      }
      // A script opens no document to show a label in.
      EXPECT_TRUE(GetPlugInApp().GetBookmarkUrl().IsEmpty());
    }
    // A click on the citation, a document link to the script address.
    g_calls.clear();
    qv::ClearBeeps();
    POINT at{};
    ASSERT_TRUE(FindLink(&at));
    Click(at);
    ASSERT_EQ(g_calls.size(), kind.script ? 1u : 0u);
    if (kind.script) EXPECT_EQ(g_calls[0].url, "javascript:go()");
    EXPECT_EQ(qv::Beeps().size(), kind.script ? 0u : 1u);
  }
}

// Hovering over a real reference: "Ready" over the plain text beside it,
// the link's status text ("#" and the label) and the hand over it, and the
// tooltip, when it shows, asks for the link's own text; the arrow comes back
// over plain text.
TEST_F(LinkActivationTest, HoverOverAReferenceShowsItsStatusTheHandAndItsTooltip) {
  Load("Plain words before \\ref{far} and after.\n\n" + Filler(60) + "\\section{Far}\\label{far}End.");
  POINT link{};
  ASSERT_TRUE(FindLink(&link));
  const POINT plain = PlainTextLeftOf(link);
  ASSERT_GE(plain.x, 0);
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  MoveTo(plain);
  ASSERT_FALSE(g_status.empty());
  EXPECT_EQ(g_status.back(), "Ready");
  EXPECT_EQ(GetCursor(), arrow);
  MoveTo(link);
  EXPECT_EQ(g_status.back(), "#far");
  EXPECT_EQ(GetCursor(), CQuorvexGenericView::HandCursor());
  POINT screen = link;
  ClientToScreen(host_, &screen);
  SetCursorPos(screen.x, screen.y);
  NMTTDISPINFOA request{};
  request.hdr = {view_->GetToolTip().m_hWnd, 0, TTN_NEEDTEXT};
  request.lpszText = request.szText;
  ASSERT_NE(request.hdr.hwndFrom, nullptr);
  EXPECT_EQ(SendMessage(host_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 1);
  EXPECT_STREQ(request.lpszText, "Click to ensure that this is visible");
  MoveTo(plain);
  EXPECT_EQ(g_status.back(), "Ready");
  EXPECT_EQ(GetCursor(), arrow);
}

// A link that changed the document (result 0): the part of the document
// under the pointer is laid out again, and the window is redrawn from that
// part's top edge down to its bottom, across the whole width; above it
// nothing is redrawn. Without such a part the whole window is.
TEST_F(LinkActivationTest, AChangedDocumentIsRedrawnFromThePartThatChangedDown) {
  Load(Filler(40));
  qv::PumpMessages();
  ValidateRect(host_, nullptr);
  // A point of the window's middle over a paragraph (not between two).
  POINT inside{100, 120};
  TFmtNode* part = nullptr;
  for (; inside.y < 250 && !part; inside.y += 2) {
    Tree()->SetCurrentPathAt(view_->PointToLogical(inside));
    part = Tree()->GetCurrentTopNode();
  }
  ASSERT_NE(part, nullptr);
  RECT bounds{};
  part->GetBoundingRect(&bounds);
  // The first pixel row at or below the part's top edge.
  int edge = 0;
  while (edge < 300 && view_->PointToLogical(POINT{0, edge}).y > bounds.top) ++edge;
  ASSERT_GT(edge, 0);
  ASSERT_LE(edge, inside.y);
  view_->ApplyActivationResult(nullptr, CQuorvexGenericView::kActivationChanged);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(host_, &update, FALSE));
  RECT client{};
  GetClientRect(host_, &client);  // the scroll bar aside
  EXPECT_NEAR(update.top, edge, 2);
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, client.right);
  EXPECT_EQ(update.bottom, client.bottom);
  EXPECT_EQ(Tree()->GetRecomposeMode(), 0);  // laid out again
  EXPECT_TRUE(qv::Beeps().empty());
  qv::PumpMessages();
  // Nothing under the pointer: the whole window.
  ValidateRect(host_, nullptr);
  Tree()->ClearSelection();
  ASSERT_EQ(Tree()->GetCurrentTopNode(), nullptr);
  view_->ApplyActivationResult(nullptr, CQuorvexGenericView::kActivationChanged);
  ASSERT_TRUE(GetUpdateRect(host_, &update, FALSE));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, client.bottom);
}

// A dialog link's dialog runs a message loop, in which the document may be
// asked to read itself again (an \\input arrived, a page's listener
// reloads it) or the browser may end the instance. The link and its
// document outlive the dialog: a read waits until the activation returns,
// and an ended instance's document goes then. Each row does its deed
// while the yes/no dialog waits, then answers Yes.
TEST_F(LinkActivationTest, ADialogLinksDocumentOutlivesWhatItsDialogRuns) {
  enum Deed { kInputArrived, kReload, kInstanceEnded };
  const struct Row {
    const char* name;
    Deed deed;
  } rows[] = {{"an input arrives", kInputArrived}, {"a listener reloads", kReload}, {"the instance ends", kInstanceEnded}};
  const std::string input = (dir_ / "in.tex").string();
  std::ofstream(input) << "Input.";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load("\\yesNoLink{\\x}{Question}{Title}{ask} and more text.");
    npp_.pdata = document_.get();
    POINT at{};
    ASSERT_TRUE(FindLink(&at));
    bool asked = false;
    qvtest::ScriptedDialogs dialogs;
    dialogs.Next()
        .Do([&](HWND) {
          asked = true;
          switch (row.deed) {
            case kInputArrived: document_->InputArrived("file:///d/in.tex", input.c_str()); break;
            case kReload:
              document_->SetInlineTeX("Reloaded.");
              document_->SetLoaded(0);
              document_->LoadDocument();
              view_->Invalidate(TRUE);
              break;
            case kInstanceEnded:
              EXPECT_EQ(funcs_.destroy(&npp_, nullptr), NPERR_NO_ERROR);
              // The browser's end owns the document now.
              document_.release();
              break;
          }
          qv::PumpMessages();
          // Nothing was read or deleted under the dialog: the read waits.
          if (document_) EXPECT_FALSE(document_->IsLoaded());
          EXPECT_EQ(CWnd::FromHandlePermanent(host_), view_);
        })
        .Press(IDOK);
    Click(at);
    EXPECT_TRUE(asked);
    npp_.pdata = nullptr;
    if (row.deed == kInstanceEnded) {
      // The document and its view went when the activation returned.
      EXPECT_EQ(CWnd::FromHandlePermanent(host_), nullptr);
      continue;
    }
    // The read that waited was done when the activation returned.
    ASSERT_TRUE(document_->IsLoaded());
    CString text;
    Tree()->GetRootNode()->GetText(text);
    if (row.deed == kReload) EXPECT_NE(text.str().find("Reloaded."), std::string::npos) << text.str();
  }
}

// A document menu's entry chosen from the popup of its scope activates its
// link as a click would: a link to another document goes to the browser; a
// greyed entry (empty target) and a number past the entries do nothing.
TEST_F(LinkActivationTest, ADocumentMenusEntryActivatesItsLink) {
  const struct Row {
    UINT command;
    std::string followed;  // the URL the browser was asked for, or empty
  } rows[] = {{32000, "file:///d/a.tex"}, {32002, "file:///d/c.tex"}, {32001, ""}, {32005, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    g_calls.clear();
    qv::ClearShownMenus();
    Load("\\newmenu{m}{\\docLink{a.tex}{A}\\hrule\\docLink{}{B}\\docLink{c.tex}{C}}\\usemenu{m}{text}",
         "file:///d/b.tex");
    POINT at{};
    ASSERT_TRUE(FindText(&at));
    qvtest::ScriptedDialogs dialogs;
    dialogs.ChooseMenu(row.command);
    RightClick(at);
    ASSERT_FALSE(qv::ShownMenus().empty());
    const qv::ShownMenu& shown = qv::ShownMenus().back();
    ASSERT_NE(shown.Find(32000), nullptr);
    ASSERT_NE(shown.Find(32001), nullptr);
    EXPECT_TRUE(shown.Find(32001)->flags & MF_GRAYED);
    EXPECT_FALSE(shown.Find(32000)->flags & MF_GRAYED);
    std::string followed;
    for (const GetUrlCall& call : g_calls) followed += call.url;
    EXPECT_EQ(followed, row.followed);
  }
}

}  // namespace
