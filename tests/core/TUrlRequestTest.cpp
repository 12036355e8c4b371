/*
 * Checks whether a document's request for a file is answered at once from disk, handed to the
 * host, or ended without a file. The fixture makes a temporary folder and two documents, one with
 * a file address and one with an http address, in a test host that logs its calls and holds
 * deliveries back until DeliverPending runs. Requests go through a subclass that logs arrivals,
 * which tells a request that ended empty from one still waiting. FetchInputText is the second way
 * to read, and reports its result as a status with a text. The last test needs no host and checks
 * the message shown for an input that is missing.
 */
#include "core/TUrlRequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

namespace {

using qvtest::TestHost;

struct RecordingRequest : TUrlRequest {
  struct Arrival {
    std::string file;
    void* context;
  };
  // One entry per OnFileArrived call. An empty list means no answer yet, while an entry with an
  // empty file means the request ended without one.
  std::vector<Arrival> arrivals;
  void OnFileArrived(const char* localFile, void* context) override {
    // The base class must see the arrival too, since HasArrived and GetLocalFile are checked on
    // the same object.
    TUrlRequest::OnFileArrived(localFile, context);
    // A null name is stored as "", because building a std::string from a null pointer is
    // undefined.
    arrivals.push_back({localFile ? localFile : "", context});
  }
};

// A file that can't be opened reads as "", so a comparison with expected content fails instead of
// crashing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UrlRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::MakeTempDir("qvtest-request-");
    // Each stream is a temporary that closes at the end of its statement, so the content is on
    // disk before a test reads it. Other tests compare with these exact bytes.
    std::ofstream(dir_ + "/pic.png") << "PNG";
    std::ofstream(dir_ + "/empty.tex");
    std::ofstream(dir_ + "/chap.tex") << "\\section{A}";
    // main.tex is never created: only its address matters, as the base for relative names and as
    // the sign of a local document.
    localDoc_ = host_.AddDocument(PathToFileUrl((dir_ + "/main.tex").c_str()));
    webDoc_ = host_.AddDocument("http://w.org/d/page.html");
  }
  void TearDown() override { qvtest::RemoveTree(dir_); }

  TestHost host_;
  std::string dir_;
  IFmtDocument* localDoc_ = nullptr;
  IFmtDocument* webDoc_ = nullptr;
  // Only the address is used, to check that the caller's pointer comes back unchanged with the
  // arrival.
  int context_ = 0;
};

TEST_F(UrlRequestTest, AsksAtMostOnceAndOnlyForAUrl) {
  RecordingRequest r;
  // An empty or null URL doesn't use up the one request, so the call for pic.png below still goes
  // through.
  r.Request("", localDoc_, &context_);
  r.Request(nullptr, localDoc_, &context_);
  EXPECT_FALSE(r.IsRequested());
  EXPECT_TRUE(r.arrivals.empty());

  r.Request("pic.png", localDoc_, &context_);
  // chap.tex exists and could be read, so the single arrival below shows that this second call was
  // ignored.
  r.Request("chap.tex", localDoc_, &context_);
  EXPECT_TRUE(r.IsRequested());
  EXPECT_EQ(r.GetRequestedUrl(), "pic.png");  // as requested, not resolved
  ASSERT_EQ(r.arrivals.size(), 1u);
  EXPECT_EQ(r.arrivals[0].file, dir_ + "/pic.png");
  EXPECT_EQ(r.arrivals[0].context, &context_);
  EXPECT_TRUE(r.HasArrived());
  EXPECT_EQ(r.GetLocalFile(), (dir_ + "/pic.png").c_str());
}

TEST_F(UrlRequestTest, LocalFilesArriveAtOnceOnlyForLocalDocuments) {
  const std::string absolute = PathToFileUrl((dir_ + "/pic.png").c_str()).str();
  struct Row {
    bool local;
    std::string url;
    std::string arrived;  // empty: the request ends without a file
  };
  const Row rows[] = {
      {true, "pic.png", dir_ + "/pic.png"},
      {true, "none.png", ""},
      {true, absolute, dir_ + "/pic.png"},
      {true, "file:///" + dir_.substr(1) + "/%70ic.png", dir_ + "/pic.png"},
      {true, "file:///" + dir_.substr(1) + "/pic%00.png", ""},
      {false, absolute, ""},  // a page from the network reads no local file
  };
  for (const Row& row : rows) {
    RecordingRequest r;
    r.Request(row.url.c_str(), row.local ? localDoc_ : webDoc_, &context_);
    // A missing or refused file must be reported as well, exactly once, or the caller would wait
    // forever.
    ASSERT_EQ(r.arrivals.size(), 1u) << row.url;
    EXPECT_EQ(r.arrivals[0].file, row.arrived) << row.url;
    EXPECT_EQ(bool(r.HasArrived()), !row.arrived.empty()) << row.url;
  }
  EXPECT_TRUE(host_.Calls().empty());  // local files never go to the browser
}

TEST_F(UrlRequestTest, HttpDocumentGetsNoSystemFileWhileLocalDocumentDoes) {
  if (!FileExists("/etc/hostname")) GTEST_SKIP() << "no /etc/hostname on this machine";
  RecordingRequest web, local;
  web.Request("file:///etc/hostname", webDoc_, nullptr);
  local.Request("file:///etc/hostname", localDoc_, nullptr);
  EXPECT_FALSE(web.HasArrived());
  ASSERT_EQ(web.arrivals.size(), 1u);
  EXPECT_EQ(web.arrivals[0].file, "");
  EXPECT_TRUE(local.HasArrived());
  EXPECT_EQ(local.GetLocalFile(), "/etc/hostname");
}

TEST_F(UrlRequestTest, OtherUrlsArriveLaterThroughTheHost) {
  host_.Serve("http://w.org/d/img/a.png", "IMAGE");
  RecordingRequest served, unserved;
  served.Request("img/a.png", webDoc_, &context_);
  unserved.Request("http://elsewhere.org/b.png", localDoc_, nullptr);
  // Nothing may arrive inside Request here; both answers wait in the host until DeliverPending.
  EXPECT_TRUE(served.arrivals.empty());
  EXPECT_TRUE(unserved.arrivals.empty());
  ASSERT_EQ(host_.Calls().size(), 2u);
  EXPECT_EQ(host_.Calls()[0].kind, TestHost::CallKind::kRequestUrl);
  EXPECT_EQ(host_.Calls()[0].document, webDoc_);
  EXPECT_EQ(host_.Calls()[0].url, "http://w.org/d/img/a.png");
  EXPECT_EQ(host_.Calls()[1].url, "http://elsewhere.org/b.png");

  // The count includes the URL that was not served, which is delivered too, but without a file.
  EXPECT_EQ(host_.DeliverPending(), 2);
  ASSERT_EQ(served.arrivals.size(), 1u);
  EXPECT_EQ(served.arrivals[0].context, &context_);
  EXPECT_EQ(ReadAll(served.GetLocalFile().str()), "IMAGE");
  ASSERT_EQ(unserved.arrivals.size(), 1u);
  EXPECT_FALSE(unserved.HasArrived());
  EXPECT_EQ(host_.DeliverPending(), 0);
}

TEST_F(UrlRequestTest, NothingHappensWithoutADocument) {
  RecordingRequest r;
  r.Request("pic.png", nullptr, nullptr);
  // The request counts as made even though there is no document to resolve against and no arrival
  // will follow.
  EXPECT_TRUE(r.IsRequested());
  EXPECT_TRUE(r.arrivals.empty());
  EXPECT_TRUE(host_.Calls().empty());
}

TEST_F(UrlRequestTest, ADestroyedRequestReceivesNothing) {
  auto r = std::make_unique<RecordingRequest>();
  r->Request("http://w.org/x.png", webDoc_, nullptr);
  EXPECT_EQ(host_.PendingCount(), 1u);
  r.reset();  // a delivery now would write into freed memory
  // Destruction itself withdraws the waiting entry, so the delivery below finds nothing to do.
  EXPECT_EQ(host_.PendingCount(), 0u);
  EXPECT_EQ(host_.DeliverPending(), 0);
}

TEST_F(UrlRequestTest, OnFileArrivedWithAnEmptyNameChangesNothing) {
  RecordingRequest r;
  r.OnFileArrived("", nullptr);
  r.OnFileArrived(nullptr, nullptr);
  EXPECT_FALSE(r.HasArrived());
  EXPECT_EQ(r.GetLocalFile(), "");
}

TEST_F(UrlRequestTest, InputTextOfLocalAndDownloadedDocuments) {
  struct Row {
    bool local;
    const char* name;
    TInputText status;
    const char* text;
  };
  const Row rows[] = {
      {true, "chap.tex", TInputText::kText, "\\section{A}"},
      {true, "empty.tex", TInputText::kText, ""},  // a local file never arrives later
      {true, "none.tex", TInputText::kMissing, ""},
      {false, "file:///etc/passwd", TInputText::kMissing, ""},
  };
  for (const Row& row : rows) {
    IFmtDocument* doc = row.local ? localDoc_ : webDoc_;
    // The old content shows that the text is overwritten in every row, also when the file is
    // missing.
    CString text("stale");
    EXPECT_EQ(FetchInputText(doc, ResolveDocumentUrl(doc, row.name), text), row.status) << row.name;
    EXPECT_EQ(text, row.text) << row.name;
  }
  EXPECT_TRUE(host_.Calls().empty());

  host_.Serve("http://w.org/d/chap2.tex", "Two");
  const CString url = ResolveDocumentUrl(webDoc_, "chap2.tex");
  const CString missing = ResolveDocumentUrl(webDoc_, "gone.tex");
  CString text;
  EXPECT_EQ(FetchInputText(webDoc_, url, text), TInputText::kUnavailable);
  // Asking again while the download is pending gives the same status and adds no second entry.
  EXPECT_EQ(FetchInputText(webDoc_, url, text), TInputText::kUnavailable);
  EXPECT_EQ(FetchInputText(webDoc_, missing, text), TInputText::kUnavailable);
  EXPECT_EQ(host_.PendingCount(), 2u);  // one download per document and URL
  host_.DeliverPending();
  // Both deliveries have the document laid out again, including the one for gone.tex that brought
  // no text. The new layout is the chance to fetch again.
  ASSERT_EQ(host_.RelaidDocuments().size(), 2u);
  EXPECT_EQ(host_.RelaidDocuments()[0], webDoc_);
  EXPECT_EQ(FetchInputText(webDoc_, url, text), TInputText::kText);
  EXPECT_EQ(text, "Two");
  EXPECT_EQ(FetchInputText(webDoc_, missing, text), TInputText::kUnavailable);
  EXPECT_EQ(host_.Calls().back().kind, TestHost::CallKind::kReadUrlText);
  EXPECT_EQ(host_.Calls().back().url, "http://w.org/d/gone.tex");
}

// What a document may read, by its address: a local file (file:/// or
// file://localhost/, the scheme in any case) reads local files and asks
// the browser for anything else; any other document (another host's file,
// a page, inline data) reads no local file however it is spelled and asks
// only for http and https addresses of its own origin. What may not be
// read arrives at once without a file (\input: missing) and the browser
// is never asked. Both readers (files for pictures, sounds and add-ins;
// \input texts) follow the one rule.
TEST_F(UrlRequestTest, DocumentsReadOnlyWhatTheirAddressAllows) {
  // kLocal means both readers get the file at once, kHost that both ask the host and wait,
  // kRefused that both end at once with nothing.
  enum Outcome { kLocal, kHost, kRefused };
  const std::string dir = dir_.substr(1);  // without its leading '/'
  const std::string pic = "file:///" + dir + "/pic.png";
  // The same file spelled so that the scheme hides in front of "://".
  const std::string odd = "file:/" + dir + "/x://../pic.png";
  const std::vector<std::string> documents = {
      "file:///" + dir + "/main.tex",          "file://localhost/" + dir + "/main.tex",
      "FILE:///" + dir + "/main.tex",          "file://otherhost/" + dir + "/main.tex",
      "http://w.org/d/page.html",              "https://w.org/d/page.html",
      "",  // inline data, a pop-up
  };
  const std::vector<std::string> urls = {"pic.png",
                                         pic,
                                         odd,
                                         "http://w.org/x/a.png",
                                         "HTTP://W.ORG:80/x/b.png",
                                         "https://w.org/x/c.png",
                                         "http://w.org:8080/x/d.png",
                                         "http://evil.org/x/e.png",
                                         "ftp://w.org/x/f.png",
                                         "x://w.org/x/g.png"};
  struct Row {
    size_t document;
    std::vector<Outcome> outcomes;  // one per URL
  };
  // Entries go by position in urls. A new URL needs a new entry here and in the two lists written
  // out below, or outcomes[u] reads past the end.
  const std::vector<Outcome> local = {kLocal, kLocal, kLocal, kHost, kHost, kHost, kHost, kHost, kHost, kHost};
  const std::vector<Outcome> nothing(urls.size(), kRefused);
  const Row rows[] = {
      {0, local},
      {1, local},
      {2, local},
      {3, nothing},
      {4, {kHost, kRefused, kRefused, kHost, kHost, kRefused, kRefused, kRefused, kRefused, kRefused}},
      {5, {kHost, kRefused, kRefused, kRefused, kRefused, kHost, kRefused, kRefused, kRefused, kRefused}},
      {6, nothing},
  };
  for (const Row& row : rows) {
    IFmtDocument* doc = host_.AddDocument(documents[row.document].c_str());
    for (size_t u = 0; u < urls.size(); ++u) {
      SCOPED_TRACE(documents[row.document] + " reads " + urls[u]);
      // The host's log grows through the whole table, so each case is measured from its length
      // just before the two readers run.
      const size_t calls = host_.Calls().size();
      RecordingRequest r;
      r.Request(urls[u].c_str(), doc, &context_);
      CString text("stale");
      const TInputText input = FetchInputText(doc, ResolveDocumentUrl(doc, urls[u].c_str()), text);
      switch (row.outcomes[u]) {
        case kLocal:
          ASSERT_EQ(r.arrivals.size(), 1u);
          EXPECT_EQ(r.arrivals[0].file, dir_ + "/pic.png");
          EXPECT_EQ(input, TInputText::kText);
          EXPECT_EQ(text, "PNG");
          EXPECT_EQ(host_.Calls().size(), calls);
          break;
        case kHost:
          EXPECT_TRUE(r.arrivals.empty());
          EXPECT_EQ(input, TInputText::kUnavailable);
          // One call from each reader, in the order they ran above. This has to be an ASSERT,
          // because the next lines index into the log.
          ASSERT_EQ(host_.Calls().size(), calls + 2);
          EXPECT_EQ(host_.Calls()[calls].kind, TestHost::CallKind::kRequestUrl);
          EXPECT_EQ(host_.Calls()[calls + 1].kind, TestHost::CallKind::kReadUrlText);
          break;
        case kRefused:
          ASSERT_EQ(r.arrivals.size(), 1u);
          EXPECT_EQ(r.arrivals[0].file, "");
          EXPECT_EQ(input, TInputText::kMissing);
          EXPECT_EQ(text, "");
          // The message is built only on failure, when a call has been added, so back() has an
          // element to return.
          EXPECT_EQ(host_.Calls().size(), calls) << host_.Calls().back().url;
          break;
      }
    }
  }
}

TEST(MissingInputText, NamesTheDocumentInAVerbThatReadsBack) {
  struct Row {
    const char* name;
    const char* text;
  };
  // \verb ends at the next copy of its delimiter, so the delimiter must not occur in the name.
  // chap1.tex can take '(', a(1).tex contains it and gets '|', and the third name uses up the
  // candidates, so the message leaves the name out.
  const Row rows[] = {
      {"chap1.tex", "\\centerline{\\fbox{\\color{red}Could not locate input document \\verb(chap1.tex(.}}"},
      {"a(1).tex", "\\centerline{\\fbox{\\color{red}Could not locate input document \\verb|a(1).tex|.}}"},
      {"(|!~#&^-+=_<>?.,;:\\[](){}\"", "\\centerline{\\fbox{\\color{red}Could not locate input document.}}"},
  };
  for (const Row& r : rows) EXPECT_EQ(MissingInputText(r.name), r.text) << r.name;
}

}  // namespace
