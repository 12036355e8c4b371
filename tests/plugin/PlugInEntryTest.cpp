// The plug-in's entry points in the test process: the embed parameters and
// the classification of the browser, read from the document object the
// instance gets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "format/TFmtNode.h"
#include "platform/npapi.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "tests/support/TestEnvironment.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace {

std::string g_agent;
std::vector<std::string> g_status;

const char* Agent(NPP) { return g_agent.c_str(); }

struct Asked {
  std::string url;
  void* data;
  bool notify;
};
std::vector<Asked> g_asked;
NPError AskUrl(NPP, const char* url, const char*) {
  g_asked.push_back({url ? url : "", nullptr, false});
  return NPERR_NO_ERROR;
}
NPError AskUrlNotify(NPP, const char* url, const char*, void* data) {
  g_asked.push_back({url ? url : "", data, true});
  return NPERR_NO_ERROR;
}
void Status(NPP, const char* message) { g_status.push_back(message ? message : ""); }

class PlugInEntryTest : public ::testing::Test {
 protected:
  void Start(const char* agent) {
    g_agent = agent;
    g_status.clear();
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.status = Status;
    table_.geturl = AskUrl;
    table_.geturlnotify = AskUrlNotify;
    g_asked.clear();
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
  }
  void TearDown() override { NP_Shutdown(); }

  CQuorvexPlugInDocument* New(std::vector<std::pair<const char*, const char*>> parameters, NPP_t* npp) {
    std::vector<char*> names, values;
    for (auto& [n, v] : parameters) {
      names.push_back(const_cast<char*>(n));
      values.push_back(const_cast<char*>(v));
    }
    char type[] = "application/x-tex";
    EXPECT_EQ(funcs_.newp(type, npp, NP_EMBED, int16_t(names.size()), names.data(), values.data(), nullptr),
              NPERR_NO_ERROR);
    return static_cast<CQuorvexPlugInDocument*>(npp->pdata);
  }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
};

TEST_F(PlugInEntryTest, EmbedParametersAreReadWhateverTheirCaseAndTrimmed) {
  Start("Mozilla/5.0 (X11; Linux) qvview/1.0");
  struct Row {
    std::vector<std::pair<const char*, const char*>> parameters;
    const char* tex;
    const char* mml;
    const char* name;
  } rows[] = {
      {{{"TeXData", "  \t$x$ \n"}}, "$x$", "", "UNKNOWN"},
      {{{"texdata", "a"}, {"TEXDATA", "b"}, {"other", "c"}}, "b", "", "UNKNOWN"},
      {{{"MmlData", " <math/> "}, {"name", "first"}}, "", "<math/>", "first"},
      {{{"name", ""}}, "", "", ""},
  };
  for (const Row& r : rows) {
    NPP_t npp{};
    CQuorvexPlugInDocument* d = New(r.parameters, &npp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetInlineTeX(), CString(r.tex));
    EXPECT_EQ(d->GetInlineMathML(), CString(r.mml));
    EXPECT_EQ(d->GetInstanceName(), CString(r.name));
    EXPECT_EQ(d->GetMode(), NP_EMBED);
    EXPECT_EQ(funcs_.destroy(&npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(npp.pdata, nullptr);
  }
}

// A Netscape agent is stored without "Mozilla/" and lets status texts
// through; a second instance does not ask again.
TEST_F(PlugInEntryTest, TheBrowserIsClassifiedOnceFromItsUserAgent) {
  Start("Mozilla/4.7 [en] (X11; I)");
  NPP_t first{}, second{};
  New({}, &first);
  g_agent = "Microsoft Internet Explorer";
  New({}, &second);
  CQuorvexPlugInApp& app = GetPlugInApp();
  EXPECT_EQ(app.IsNetscapeHost(), 1);
  EXPECT_TRUE(app.UserAgentStartsWith("4.7 [en]"));
  EXPECT_TRUE(app.UserAgentStartsWith("4.7 [en] (X11; I) and more"));
  EXPECT_FALSE(app.UserAgentStartsWith("Mozilla"));
  EXPECT_EQ(app.Instances().size(), 2u);
  // Exit deletes the documents the browser left alive.
  NP_Shutdown();
  EXPECT_TRUE(app.Instances().empty());
  first.pdata = second.pdata = nullptr;
}

TEST_F(PlugInEntryTest, NullArgumentsGetTheirCodes) {
  Start("Mozilla/5.0");
  NPWindow window{};
  EXPECT_EQ(funcs_.setwindow(nullptr, &window), NPERR_INVALID_INSTANCE_ERROR);
  NPP_t npp{};
  EXPECT_EQ(funcs_.setwindow(&npp, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(funcs_.setwindow(&npp, &window), NPERR_GENERIC_ERROR);  // no document
  uint16_t type = 0;
  EXPECT_EQ(funcs_.newstream(nullptr, nullptr, nullptr, 0, &type), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.destroystream(nullptr, nullptr, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
  CQuorvexPlugInDocument* d = New({}, &npp);
  ASSERT_NE(d, nullptr);
  // A handle that is no window changes nothing and is no error.
  window.window = reinterpret_cast<void*>(uintptr_t(0x7777));
  EXPECT_EQ(funcs_.setwindow(&npp, &window), NPERR_NO_ERROR);
  EXPECT_EQ(d->GetView(), nullptr);
  funcs_.destroy(&npp, nullptr);
}

// The browser hands the instance a stream of a file: its own document's
// (no notification data) or the answer to a request (the request's data).
void Deliver(const NPPluginFuncs& funcs, NPP npp, const char* url, void* data, const std::string& file) {
  NPStream stream{};
  stream.url = url;
  stream.notifyData = data;
  uint16_t type = NP_NORMAL;
  ASSERT_EQ(funcs.newstream(npp, nullptr, &stream, 0, &type), NPERR_NO_ERROR);
  funcs.asfile(npp, &stream, file.c_str());
  funcs.destroystream(npp, &stream, file.empty() ? NPRES_NETWORK_ERR : NPRES_DONE);
}

// A stream is the instance's document only when it is the first one
// without notification data; any later one, and one whose data answers no
// request of the instance, is dropped: it cannot replace the document, its
// address or its rights. The answer to a request is known by its data,
// whatever URL the browser names.
TEST_F(PlugInEntryTest, StreamsAreTheDocumentOrTheAnswerTheyWereAskedFor) {
  Start("Mozilla/5.0");
  const std::string dir = qvtest::MakeTempDir("qvstreams");
  std::ofstream(dir + "/a.tex") << "First \\input{http://w.org/b.tex}";
  std::ofstream(dir + "/b.tex") << "Second";
  std::ofstream(dir + "/evil.tex") << "Replaced";
  NPP_t npp{};
  CQuorvexPlugInDocument* d = New({}, &npp);
  ASSERT_NE(d, nullptr);
  auto text = [&] {
    CString t;
    d->GetTree()->GetRootNode()->GetText(t);
    return t.str();
  };
  Deliver(funcs_, &npp, "http://w.org/a.tex", nullptr, dir + "/a.tex");
  EXPECT_EQ(d->GetUrl(), "http://w.org/a.tex");
  d->LoadDocument();
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_TRUE(g_asked[0].notify);
  EXPECT_EQ(g_asked[0].url, "http://w.org/b.tex");
  ASSERT_NE(g_asked[0].data, nullptr);

  // Streams nobody asked for, under the asked URL: dropped.
  int forged = 0;
  Deliver(funcs_, &npp, "http://w.org/b.tex", nullptr, dir + "/evil.tex");
  Deliver(funcs_, &npp, "http://w.org/b.tex", &forged, dir + "/evil.tex");
  Deliver(funcs_, &npp, "http://w.org/b.tex", static_cast<char*>(g_asked[0].data) + 1, dir + "/evil.tex");
  EXPECT_EQ(d->GetUrl(), "http://w.org/a.tex");
  EXPECT_EQ(d->GetFileName(), (dir + "/a.tex").c_str());
  EXPECT_EQ(d->PendingCount(), 1u);
  // The answer, under another URL (a redirect): taken.
  Deliver(funcs_, &npp, "http://mirror.example/b2.tex", g_asked[0].data, dir + "/b.tex");
  EXPECT_EQ(d->PendingCount(), 0u);
  d->LoadDocument();
  EXPECT_NE(text().find("Second"), std::string::npos) << text();
  EXPECT_EQ(text().find("Replaced"), std::string::npos) << text();
  EXPECT_EQ(d->GetUrl(), "http://w.org/a.tex");
  // A late copy of the answer finds no request.
  Deliver(funcs_, &npp, "http://w.org/b.tex", g_asked[0].data, dir + "/evil.tex");
  d->LoadDocument();
  EXPECT_EQ(text().find("Replaced"), std::string::npos) << text();
  EXPECT_EQ(g_asked.size(), 1u);
  funcs_.destroy(&npp, nullptr);
  qvtest::RemoveTree(dir);
}

// A download is kept for the documents of the origin that asked for it: a
// document of another origin (the one the URL names) asks the browser
// itself instead of reading what a local document fetched.
TEST_F(PlugInEntryTest, DownloadsAreKeptForTheOriginThatAskedForThem) {
  Start("Mozilla/5.0");
  const std::string dir = qvtest::MakeTempDir("qvdownloads");
  std::ofstream(dir + "/doc.tex") << "\\input{http://intranet.example/x.tex}";
  std::ofstream(dir + "/x.tex") << "Inside";
  const struct {
    std::string url;
    size_t asked;  // what the browser was asked in all, after this document
  } rows[] = {
      {"file://" + dir + "/doc.tex", 1},
      {"file://" + dir + "/other.tex", 1},  // the same origin: read from what arrived
      {"http://intranet.example/doc.tex", 2},
      {"http://intranet.example/again.tex", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    NPP_t npp{};
    CQuorvexPlugInDocument* d = New({}, &npp);
    Deliver(funcs_, &npp, row.url.c_str(), nullptr, dir + "/doc.tex");
    d->LoadDocument();
    ASSERT_EQ(g_asked.size(), row.asked);
    if (d->PendingCount()) Deliver(funcs_, &npp, g_asked.back().url.c_str(), g_asked.back().data, dir + "/x.tex");
    d->LoadDocument();
    CString text;
    d->GetTree()->GetRootNode()->GetText(text);
    EXPECT_NE(text.Find("Inside"), -1) << text.str();
    funcs_.destroy(&npp, nullptr);
  }
  qvtest::RemoveTree(dir);
}

// The browser could not deliver the document: the bookmark's page is asked
// for again only when the document's own address may read it, and its
// answer is the document.
TEST_F(PlugInEntryTest, TheBookmarkIsAskedForAgainOnlyWithinTheAddressesRights) {
  Start("Mozilla/5.0");
  const std::string dir = qvtest::MakeTempDir("qvbookmark");
  std::ofstream(dir + "/page.tex") << "Page";
  const std::string local = "file://" + dir + "/page.tex";
  CQuorvexPlugInApp& app = GetPlugInApp();
  const struct {
    const char* stream;
    std::string bookmark;
    bool asks;
  } rows[] = {
      {"http://w.org/a.tex", local, false},
      {"http://w.org/a.tex", "http://evil.example/a.tex", false},
      {"http://w.org/a.tex", "http://w.org/b.tex", true},
      {"", local, false},
      {"file://otherhost/a.tex", local, false},
      {"file:///a.tex", local, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.stream) + " -> " + row.bookmark);
    g_asked.clear();
    NPP_t npp{};
    CQuorvexPlugInDocument* d = New({}, &npp);
    app.SetBookmark(row.bookmark.c_str(), "label");
    Deliver(funcs_, &npp, row.stream, nullptr, "");
    EXPECT_EQ(app.GetBookmarkUrl(), "");
    ASSERT_EQ(g_asked.size(), row.asks ? 1u : 0u);
    if (row.asks) {
      EXPECT_TRUE(g_asked[0].notify);
      EXPECT_EQ(g_asked[0].url, row.bookmark);
      // Only the answer to that request is the document now.
      Deliver(funcs_, &npp, row.bookmark.c_str(), nullptr, dir + "/page.tex");
      EXPECT_EQ(d->GetFileName(), "");
      Deliver(funcs_, &npp, row.bookmark.c_str(), g_asked[0].data, dir + "/page.tex");
      EXPECT_EQ(d->GetUrl(), row.bookmark.c_str());
      EXPECT_EQ(d->GetFileName(), (dir + "/page.tex").c_str());
    }
    funcs_.destroy(&npp, nullptr);
  }
  qvtest::RemoveTree(dir);
}

}  // namespace
