#include "plugin/document/PlugInDocument.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/TUrl.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/TFmtMmlNode.h"
#include "platform/CString.h"
#include "platform/CWnd.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/view/PlugInView.h"
#include "core/ParseErrors.h"
#include "tex/TTexTokenSource.h"
#include "tex/TTexTokenStream.h"

namespace {

CString Trim(const char* text) {
  if (!text) return CString();
  const char* b = text;
  while (*b && std::isspace(static_cast<unsigned char>(*b))) ++b;
  const char* e = b + std::strlen(b);
  while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
  return CString(std::string(b, e).c_str());
}

// Whether the file can be opened for reading now (opened and closed).
bool CanOpen(const char* path) {
  if (!path || !*path) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Set for the whole of a read, cleared on every way out.
struct LoadingFlag {
  int& flag;
  explicit LoadingFlag(int& f) : flag(f) { flag = 1; }
  ~LoadingFlag() { flag = 0; }
};

class TPlugInHostServices : public THostServices {
 public:
  // The readers judged the URL with the rights of what asks for it; the
  // document's own rule is applied here once more, so that no caller
  // reaches the browser with a URL its document may not read.
  bool RequestUrl(IFmtDocument* document, const CString& url, TUrlRequest* request, void* context) override {
    CQuorvexPlugInDocument* d = FindDocumentOf(document);
    if (!d || !d->GetInstance()) return false;
    if (!MayReadUrl(GetDocumentBaseUrl(document), url)) {
      request->OnFileArrived("", context);
      return true;
    }
    d->RequestUrl(url, request);
    return true;
  }
  void CancelUrlRequest(TUrlRequest* request) override {
    for (CQuorvexPlugInDocument* d : GetPlugInApp().Instances()) d->CancelRequest(request);
  }
  TInputText ReadUrlText(IFmtDocument* document, const CString& url, CString& text) override {
    CQuorvexPlugInDocument* d = FindDocumentOf(document);
    if (!d || !d->GetInstance() || !MayReadUrl(GetDocumentBaseUrl(document), url)) return TInputText::kMissing;
    return d->ReadUrlText(url, text);
  }
};

}  // namespace

THostServices& PlugInHostServices() {
  static TPlugInHostServices services;
  return services;
}

namespace {

// Every plug-in document alive, pop-up documents included.
std::vector<CQuorvexPlugInDocument*>& LiveDocuments() {
  static std::vector<CQuorvexPlugInDocument*> live;
  return live;
}

}  // namespace

CQuorvexPlugInDocument* FindLiveDocumentOf(IFmtDocument* document) {
  if (!document) return nullptr;
  for (CQuorvexPlugInDocument* d : LiveDocuments())
    if (d->GetTree() && d->GetTree()->GetDocument() == document) return d;
  return nullptr;
}

IFmtDocument* FmtDocumentOf(CQuorvexPlugInDocument* document) {
  return document && document->GetTree() ? document->GetTree()->GetDocument() : nullptr;
}

CQuorvexPlugInDocument* FindDocumentOf(IFmtDocument* document) {
  if (!document) return nullptr;
  for (CQuorvexPlugInDocument* d : GetPlugInApp().Instances())
    if (d->GetTree() && d->GetTree()->GetDocument() == document) return d;
  return nullptr;
}

void TDocumentInputRequest::OnFileArrived(const char* localFile, void* context) {
  TUrlRequest::OnFileArrived(localFile, context);
  owner_->InputArrived(GetRequestedUrl(), localFile);
}

CQuorvexPlugInDocument::CQuorvexPlugInDocument(NPP instance, uint16_t mode)
    : instance_(instance), mode_(mode), tree_(MakeDocumentTree()), context_(std::make_unique<TFmtContext_Win>()) {
  if (instance_) GetPlugInApp().AddInstance(this);
  LiveDocuments().push_back(this);
}

CQuorvexPlugInDocument::~CQuorvexPlugInDocument() {
  std::erase(LiveDocuments(), this);
  GetPlugInApp().RemoveInstance(this);
  DetachView();
  // Requests still waiting in the records belong to the tree or to this
  // document; the records go first, so nothing is delivered to them.
  pending_.clear();
  inputRequest_.reset();
  spentRequests_.clear();
  context_.reset();
  tree_.reset();
}

void CQuorvexPlugInDocument::DestroyWhenIdle() {
  destroyWhenIdle_ = true;
  instance_ = nullptr;
  GetPlugInApp().RemoveInstance(this);
}

bool CQuorvexPlugInDocument::EndActivation() {
  if (--activating_ > 0) return false;
  if (destroyWhenIdle_) return printing_ == 0;
  if (readWhenIdle_) {
    readWhenIdle_ = false;
    if (!loaded_) LoadDocument();
  }
  return false;
}

void CQuorvexPlugInDocument::SetInlineTeX(const char* text) { inlineTeX_ = Trim(text); }

void CQuorvexPlugInDocument::SetInlineMathML(const char* text) { inlineMathML_ = Trim(text); }

void CQuorvexPlugInDocument::SetUrl(const char* url) {
  if (!url) return;
  url_ = url;
  if (tree_) tree_->SetUrl(url);
}

void CQuorvexPlugInDocument::AttachView(CQuorvexPlugInView* view) {
  view_ = view;
  if (view_) view_->SetDocument(this);
  // Nodes that place windows in the view (video players) find it here.
  if (context_) context_->m_view = view;
}

void CQuorvexPlugInDocument::RestoreWindowProc() {
  if (view_ && IsWindow(view_->m_hWnd)) view_->UnsubclassWindow();
}

void CQuorvexPlugInDocument::DetachView() {
  if (!view_) return;
  RestoreWindowProc();
  CQuorvexPlugInView* view = view_;
  view_ = nullptr;
  if (context_) context_->m_view = nullptr;
  // The view lets go of the browser's window without destroying it.
  view->Detach();
  view->SetDocument(nullptr);
  delete view;
}

int CQuorvexPlugInDocument::LoadDocument() {
  if (loaded_) return 1;
  if (activating_ > 0) {
    readWhenIdle_ = true;
    return 0;
  }
  loaded_ = 1;
  if (tree_) tree_->ClearSelection();
  if (view_) view_->ForgetBodyPointers();
  if (!fileName_.IsEmpty()) {
    ReadDocumentFile();
  } else if (!inlineTeX_.IsEmpty()) {
    ReadInlineTeX();
  } else if (!inlineMathML_.IsEmpty()) {
    ReadInlineMathML();
  } else {
    loaded_ = 0;
    return 0;
  }
  return loaded_;
}

void CQuorvexPlugInDocument::SetLoaded(int loaded) {
  loaded_ = loaded;
  if (!loaded) failedInputs_.clear();
}

int CQuorvexPlugInDocument::CanOpenFile() {
  if (CanOpen(fileName_)) return 1;
  CString format;
  if (!format.LoadString(32786)) format = "We could not open %1.";
  std::string text = format.str();
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, fileName_.str());
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
  return 0;
}

void CQuorvexPlugInDocument::ReadDocumentFile() {
  LoadingFlag loading(loading_);
  if (!CanOpenFile()) return;
  CQuorvexPlugInView::BusyCursor busy;
  if (view_) view_->SetStatusText(CString("quorvex reading ") + url_ + " ...");
  // The reader resolves names against the document's own URL; no working
  // directory is changed and no process-wide base is set, so instances do
  // not read each other's files.
  const bool mathml = !strcasecmp(mimeType_, "text/mathml") || !strcasecmp(mimeType_, "text/mathml-quorvex");
  if (mathml) {
    // A MathML document is one island; the reader shows its errors.
    FILE* file = std::fopen(fileName_, "rb");
    if (file && tree_) {
      MathMLDocumentScope scope(tree_->GetDocument());
      tree_->SetContentNode(CreateMathMLNode(nullptr, url_, file));
      tree_->SetRecomposeMode(3);
    } else if (file) {
      std::fclose(file);
    }
  } else {
    FILE* file = std::fopen(fileName_, "rb");
    if (file) {
      TTexTokenSource source(url_, file);
      ReadTeX(source);
    }
  }
  AfterDocumentLoaded();
}

void CQuorvexPlugInDocument::ReadInlineMathML() {
  LoadingFlag loading(loading_);
  if (tree_) {
    tree_->SetContentNode(CreateInlineMathMLDisplay(inlineMathML_));
    tree_->SetRecomposeMode(3);
  }
  AfterDocumentLoaded();
}

void CQuorvexPlugInDocument::ReadInlineTeX() {
  LoadingFlag loading(loading_);
  TTexTokenSource source("INLINE TEXDATA", inlineTeX_);
  ReadTeX(source);
  AfterDocumentLoaded();
}

void CQuorvexPlugInDocument::ReadTeX(TTexTokenSource& source) {
  if (!tree_) return;
  source.SetDocument(tree_->GetDocument());
  {
    // The errors of the whole read, MathML islands included, are shown
    // when it ends; a mode chosen in a dialog lasts for this read.
    CParseErrorLoad load;
    try {
      tree_->ReadTeX(source);
    } catch (CInputFileException* e) {
      // An \input text is still downloading: its arrival reads again.
      delete e;
    }
  }
  tree_->SetRecomposeMode(3);

}

void CQuorvexPlugInDocument::AfterDocumentLoaded() {
  if (!view_) return;
  if (mode_ == NP_FULL) view_->SetFocus();
  view_->UpdateScrollSizes(nullptr);
  view_->SetStatusText(" ");
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
}

void CQuorvexPlugInDocument::RequestUrl(const char* url, TUrlRequest* request) {
  if (!url || !request) return;
  for (Pending& p : pending_)
    if (!p.document && SameUrl(p.url.c_str(), url)) {
      if (std::find(p.waiters.begin(), p.waiters.end(), request) == p.waiters.end()) p.waiters.push_back(request);
      return;
    }
  // A browser that cannot notify (or refuses) answers nothing: the request
  // has no file.
  if (!AskBrowser({nextRequest_++, url, std::string(), {request}})) request->OnFileArrived("", view_);
}

void CQuorvexPlugInDocument::RequestDocument(const char* url) {
  if (!url || !*url) return;
  Pending record{nextRequest_++, url, std::string(), {}};
  record.document = true;
  AskBrowser(std::move(record));
}

bool CQuorvexPlugInDocument::AskBrowser(Pending record) {
  if (!instance_) return false;
  const std::string url = record.url;
  const auto data = reinterpret_cast<void*>(record.number);
  pending_.push_back(std::move(record));
  if (NPN_GetURLNotify(instance_, url.c_str(), nullptr, data) == NPERR_NO_ERROR) return true;
  // The call may have answered already (a browser that delivers at once).
  if (auto at = FindPending(data); at != pending_.end()) pending_.erase(at);
  return false;
}

std::vector<CQuorvexPlugInDocument::Pending>::iterator CQuorvexPlugInDocument::FindPending(void* notifyData) {
  const auto number = reinterpret_cast<uintptr_t>(notifyData);
  return std::find_if(pending_.begin(), pending_.end(), [number](const Pending& p) { return p.number == number; });
}

bool CQuorvexPlugInDocument::TakeOwnStream() {
  if (ownStreamTaken_) return false;
  ownStreamTaken_ = true;
  return true;
}

void CQuorvexPlugInDocument::AcceptDocumentStream(const char* url, const char* localFile) {
  CQuorvexPlugInApp& app = GetPlugInApp();
  SetUrl(url ? url : "");
  SetFileName(localFile);
  if (SameUrl(url, app.GetBookmarkUrl())) SetBookmarkLabel(app.GetBookmarkLabel());
  SetLoaded(0);
  if (view_ && view_->m_hWnd) view_->Invalidate(TRUE);
}

void CQuorvexPlugInDocument::Deliver(Pending record, const char* localFile, void* context) {
  delivering_ = 1;
  // A waiter that an earlier one's delivery destroyed is skipped.
  std::vector<TUrlRequest*> waiters = record.waiters;
  for (size_t i = 0; i < waiters.size(); ++i) {
    TUrlRequest* w = waiters[i];
    if (std::find(cancelled_.begin(), cancelled_.end(), w) != cancelled_.end()) continue;
    w->OnFileArrived(localFile, context);
  }
  cancelled_.clear();
  delivering_ = 0;
  // What arrived (a picture) shows at the next paint.
  if (view_) view_->Invalidate(TRUE);
}

void CQuorvexPlugInDocument::CompleteUrlRequest(void* notifyData, const char* localFile) {
  auto at = FindPending(notifyData);
  if (at == pending_.end()) return;
  if (!localFile || !*localFile) {
    FailUrlRequest(notifyData);
    return;
  }
  if (at->document) {
    // The document asked for again: its answer is the document.
    const std::string url = at->url;
    pending_.erase(at);
    AcceptDocumentStream(url.c_str(), localFile);
    return;
  }
  at->localFile = localFile;
  if (CanOpen(localFile)) {
    Pending record = std::move(*at);
    pending_.erase(at);
    Deliver(std::move(record), localFile, view_);
  } else if (view_) {
    view_->Invalidate(TRUE);
  }
}

void CQuorvexPlugInDocument::FailUrlRequest(void* notifyData) {
  auto at = FindPending(notifyData);
  // A file that arrived and waits to be opened is no failure.
  if (at == pending_.end() || !at->localFile.empty()) return;
  Pending record = std::move(*at);
  pending_.erase(at);
  if (!record.document) Deliver(std::move(record), "", view_);
}

int CQuorvexPlugInDocument::CheckPendingRequests() {
  if (delivering_) return 0;
  // Answered requests of the document's own are deleted here, where none of
  // them is being delivered to.
  if (!loading_) spentRequests_.clear();
  if (pending_.empty()) return 0;
  int delivered = 0;
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].document || pending_[i].localFile.empty() || !CanOpen(pending_[i].localFile.c_str())) {
      ++i;
      continue;
    }
    Pending record = std::move(pending_[i]);
    pending_.erase(pending_.begin() + std::ptrdiff_t(i));
    const std::string file = record.localFile;
    Deliver(std::move(record), file.c_str(), nullptr);
    delivered = 1;
    i = 0;
  }
  return delivered;
}

void CQuorvexPlugInDocument::CancelRequest(TUrlRequest* request) {
  for (Pending& p : pending_) std::erase(p.waiters, request);
  if (delivering_) cancelled_.push_back(request);
}

// Downloads are kept for the documents of the origin that asked for them:
// a document of another origin asks the browser itself (and is refused
// what it may not read).
std::string CQuorvexPlugInDocument::DownloadKey(const char* url) const {
  const CString origin = IsLocalFileUrl(url_) ? CString("file") : UrlOrigin(url_);
  return origin.str() + " " + (url ? url : "");
}

TInputText CQuorvexPlugInDocument::ReadUrlText(const char* url, CString& text) {
  text.Empty();
  const std::string key = DownloadKey(url);
  const CString local = GetPlugInApp().GetLocalFile(key.c_str());
  if (!local.IsEmpty()) {
    if (ReadLocalFile(local, text)) return TInputText::kText;
    GetPlugInApp().ForgetLocalFile(key.c_str());
  }
  if (auto failed = failedInputs_.find(url); failed != failedInputs_.end()) {
    failed->second = true;
    return TInputText::kMissing;
  }
  // One request of the document's own is out at a time; another URL is
  // asked for when the first has been answered.
  if (!inputRequest_) inputRequest_ = std::make_unique<TDocumentInputRequest>(this);
  if (!inputRequest_->IsRequested()) inputRequest_->Request(url, tree_ ? tree_->GetDocument() : nullptr, view_);
  return TInputText::kUnavailable;
}

void CQuorvexPlugInDocument::InputArrived(const char* url, const char* localFile) {
  if (localFile && *localFile)
    GetPlugInApp().SetLocalFile(DownloadKey(url).c_str(), localFile);
  else
    failedInputs_[url ? url : ""] = false;
  // The request is answered: the next \input of another URL can be asked.
  // It is being delivered to now, so it is retired, not deleted.
  if (inputRequest_) spentRequests_.push_back(std::move(inputRequest_));
  loaded_ = 0;
  if (loading_) return;
  LoadDocument();
}
