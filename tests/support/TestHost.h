// A plug-in host for tests. Its documents have the base addresses a test
// sets; it answers local files through the system's own rule (at once) and
// holds every other URL until the test delivers it, as a browser download
// would arrive later. It records what it was asked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/IFmtDocument.h"
#include "tests/support/TestDocument.h"

namespace qvtest {

class TestHost : public THostServices {
 public:
  enum class CallKind { kRequestUrl, kReadUrlText, kCancel };
  struct Call {
    CallKind kind;
    IFmtDocument* document;
    std::string url;
  };

  // Installs itself as the host; the destructor puts back the one before.
  TestHost();
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // A document the host knows (a TestDocument it owns) with its address.
  IFmtDocument* AddDocument(const char* baseUrl);
  void SetBaseUrl(IFmtDocument* document, const char* baseUrl);
  // Makes a document of the caller's (a document node) known to the host,
  // so that its downloads are held and delivered; the caller keeps it.
  void Know(IFmtDocument* document) { known_.push_back(document); }

  // What a download of the URL yields once delivered; a URL that is never
  // served fails (the request gets an empty name).
  void Serve(const char* url, const std::string& content);

  // Delivers the downloads asked so far, in the order asked; returns how
  // many requests were answered. Texts asked for by \input become readable
  // and their documents are recorded as laid out again.
  int DeliverPending();

  const std::vector<Call>& Calls() const { return calls_; }
  size_t PendingCount() const { return pending_.size(); }
  const std::vector<IFmtDocument*>& RelaidDocuments() const { return relaid_; }

  bool RequestUrl(IFmtDocument* document, const CString& url, TUrlRequest* request, void* context) override;
  void CancelUrlRequest(TUrlRequest* request) override;
  TInputText ReadUrlText(IFmtDocument* document, const CString& url, CString& text) override;

 private:
  bool Knows(IFmtDocument* document) const;
  std::vector<IFmtDocument*> known_;

  struct Pending {
    IFmtDocument* document;
    std::string url;
    TUrlRequest* request;  // null for a text asked for by \input
    void* context;
  };

  THostServices* previous_;
  std::string dir_;
  std::vector<std::unique_ptr<TestDocument>> documents_;
  std::map<std::string, std::string> served_;  // URL -> local file
  size_t files_ = 0;                           // the files written for them
  std::map<std::string, bool> arrived_;        // URL -> delivered (and served)
  std::vector<Pending> pending_;
  std::vector<Call> calls_;
  std::vector<IFmtDocument*> relaid_;
};

}  // namespace qvtest
