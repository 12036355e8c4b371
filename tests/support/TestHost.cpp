/*
 * Stands in as the global host and plays downloads back on demand. Serve writes the content to a
 * file, RequestUrl and ReadUrlText put entries in one pending queue, and DeliverPending works
 * through it, calling the request back or, for a text, marking the URL as arrived so that the next
 * ReadUrlText can read it. Calls are recorded even when the document is unknown and the answer is
 * a refusal.
 */
#include "tests/support/TestHost.h"

#include <algorithm>
#include <fstream>

#include "core/SymbolTable.h"
#include "core/TUrlRequest.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {

// The earlier host is read in the initializer list, before the body replaces it.
TestHost::TestHost() : previous_(GetHostServices()), dir_(MakeTempDir("qvtest-host-")) { SetHostServices(this); }

TestHost::~TestHost() {
  SetHostServices(previous_);
  RemoveTree(dir_);
}

IFmtDocument* TestHost::AddDocument(const char* baseUrl) {
  documents_.push_back(std::make_unique<TestDocument>(baseUrl));
  return documents_.back().get();
}

// A document made known through Know is not owned here and keeps its address.
void TestHost::SetBaseUrl(IFmtDocument* document, const char* baseUrl) {
  for (const auto& known : documents_)
    if (known.get() == document) known->SetBaseUrl(baseUrl);
}

bool TestHost::Knows(IFmtDocument* document) const {
  return std::find(known_.begin(), known_.end(), document) != known_.end() ||
         std::any_of(documents_.begin(), documents_.end(),
                     [document](const auto& known) { return known.get() == document; });
}

void TestHost::Serve(const char* url, const std::string& content) {
  // Each text its own file: named by the count of URLs served, a URL
  // served again would take the file of another one.
  const std::string file = dir_ + "/download-" + std::to_string(files_++);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // served_ names it. Serving a URL again points it to a new file.
  std::ofstream(file, std::ios::binary) << content;
  served_[url] = file;
}

int TestHost::DeliverPending() {
  // Only what was asked before this call: a delivery may ask again.
  size_t count = pending_.size();
  int answered = 0;
  // A callback may cancel requests still waiting, so the queue can run out before the count does.
  while (count-- > 0 && !pending_.empty()) {
    // Copied and erased before the callback, which may add or cancel entries and so move the
    // vector's elements.
    const Pending p = pending_.front();
    pending_.erase(pending_.begin());
    const auto served = served_.find(p.url);
    const bool ok = served != served_.end();
    arrived_[p.url] = ok;
    // An entry without a request comes from ReadUrlText: its document is recorded, but it does not
    // count as answered.
    if (!p.request) {
      relaid_.push_back(p.document);
      continue;
    }
    ++answered;
    p.request->OnFileArrived(ok ? served->second.c_str() : "", p.context);
  }
  return answered;
}

bool TestHost::RequestUrl(IFmtDocument* document, const CString& url, TUrlRequest* request, void* context) {
  calls_.push_back({CallKind::kRequestUrl, document, url.str()});
  if (!Knows(document)) return false;
  pending_.push_back({document, url.str(), request, context});
  return true;
}

void TestHost::CancelUrlRequest(TUrlRequest* request) {
  calls_.push_back({CallKind::kCancel, nullptr, std::string()});
  std::erase_if(pending_, [request](const Pending& p) { return p.request == request; });
}

TInputText TestHost::ReadUrlText(IFmtDocument* document, const CString& url, CString& text) {
  calls_.push_back({CallKind::kReadUrlText, document, url.str()});
  text.Empty();
  if (!Knows(document)) return TInputText::kUnavailable;
  const auto arrived = arrived_.find(url.str());
  // A URL delivered without being served is stored as false, so it counts as not arrived and is
  // queued again on the next read.
  if (arrived != arrived_.end() && arrived->second)
    return ReadLocalFile(served_[url.str()].c_str(), text) ? TInputText::kText : TInputText::kMissing;
  // Repeated reads by one document queue one entry; another document gets its own, so that both
  // are recorded as laid out again.
  const bool waiting = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
    return !p.request && p.document == document && p.url == url.str();
  });
  if (!waiting) pending_.push_back({document, url.str(), nullptr, nullptr});
  return TInputText::kUnavailable;
}

}  // namespace qvtest
