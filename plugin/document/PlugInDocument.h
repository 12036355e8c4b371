// The document of one plug-in instance: what the browser said of it (MIME
// type, mode, embed parameters, URL and local file), its formatted tree and
// drawing context, the read on demand (the first paint), and every further
// URL the document needs: asked of the browser once per URL, kept pending
// until the browser delivers the file or reports the download failed, then
// handed to whoever waits for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/TUrlRequest.h"
#include "format/TFmtContext.h"
#include "platform/CView.h"
#include "platform/npapi.h"
#include "plugin/document/DocumentTree.h"

class CQuorvexPlugInView;
class CQuorvexPlugInDocument;

// The document's own request: the \input texts the TeX reader asks for.
class TDocumentInputRequest : public TUrlRequest {
 public:
  explicit TDocumentInputRequest(CQuorvexPlugInDocument* owner) : owner_(owner) {}
  void OnFileArrived(const char* localFile, void* context) override;

 private:
  CQuorvexPlugInDocument* owner_;
};

class CQuorvexPlugInDocument : public CDocument {
 public:
  // A document of a plug-in instance (null for a pop-up document, which
  // does not join the application's list).
  CQuorvexPlugInDocument(NPP instance, uint16_t mode);
  ~CQuorvexPlugInDocument() override;

  NPP GetInstance() const { return instance_; }
  uint16_t GetMode() const { return mode_; }
  void SetMimeType(const char* type) { mimeType_ = type ? type : ""; }
  const CString& GetMimeType() const { return mimeType_; }
  // The embed parameters; the texts are trimmed of white space at both ends.
  void SetInlineTeX(const char* text);
  void SetInlineMathML(const char* text);
  const CString& GetInlineTeX() const { return inlineTeX_; }
  const CString& GetInlineMathML() const { return inlineMathML_; }
  void SetInstanceName(const char* name) { instanceName_ = name ? name : ""; }
  CString GetInstanceName() const { return instanceName_; }
  // The document's URL: the base its names resolve against.
  void SetUrl(const char* url);
  CString GetUrl() const { return url_; }
  void SetFileName(const char* file) { fileName_ = file ? file : ""; }
  const CString& GetFileName() const { return fileName_; }
  // True when the document cannot come from another origin than the page
  // that shows it: a full page is the document itself, and an embedded
  // document read from its inline text was written by its page. An
  // embedded document the browser streams may come from anywhere.
  bool SharesOriginWithPage() const {
    return mode_ == NP_FULL || (fileName_.IsEmpty() && (!inlineTeX_.IsEmpty() || !inlineMathML_.IsEmpty()));
  }
  void SetBookmarkLabel(const char* label) { bookmarkLabel_ = label ? label : ""; }
  const CString& GetBookmarkLabel() const { return bookmarkLabel_; }

  // Printing runs a modal print dialog, during which the browser may
  // destroy the instance: the destroy then waits until printing ends.
  void BeginPrinting() { ++printing_; }
  // True when the document must be deleted now that printing ended.
  bool EndPrinting() { return --printing_ == 0 && activating_ == 0 && destroyWhenIdle_; }
  bool IsPrinting() const { return printing_ > 0; }
  // A link's activation may show a dialog, in whose message loop an \input
  // arrives, a page's listener reloads the document, or the browser ends
  // the instance. The link and what it reads must outlive the activation:
  // a read asked for meanwhile waits until the outermost activation
  // returns, and so does the end of the document.
  void BeginActivation() { ++activating_; }
  // Reads the document when a read waits; true when the document must be
  // deleted now that the activation ended.
  bool EndActivation();
  // Printing or activating a link: the browser's end of the instance waits.
  bool IsBusy() const { return printing_ > 0 || activating_ > 0; }
  // The browser destroyed the instance while it prints: the document
  // forgets the instance (no further browser calls) and leaves the
  // application's list; the print command deletes it.
  void DestroyWhenIdle();

  IDocumentTree* GetTree() const { return tree_.get(); }
  TFmtContext_Win* GetFormatContext() const { return context_.get(); }
  CQuorvexPlugInView* GetView() const { return view_; }
  // Takes the view over (null detaches nothing); the view learns its
  // document.
  void AttachView(CQuorvexPlugInView* view);
  // Gives the browser's window its own procedure back, lets the view go of
  // it without destroying it, and deletes the view.
  void DetachView();
  void RestoreWindowProc();

  // Reads the document at most once until SetLoaded(0) asks again; 0 when
  // there is nothing to read yet, or while a link's activation runs (the
  // read is then done when it returns).
  int LoadDocument();
  // SetLoaded(0) asks for a new read of the document (new content): the
  // \input downloads that failed are asked for again.
  void SetLoaded(int loaded);
  int IsLoaded() const { return loaded_; }
  int IsLoading() const { return loading_; }

  // URL requests: one browser request per URL while it is pending; the
  // file, or the failure, goes to every waiter. Each request is made with
  // notification, its record's number as the data: what answers it is known
  // by that number alone, never by the URL the browser names.
  void RequestUrl(const char* url, TUrlRequest* request);
  // A stream that carries notification data arrived as a file (an empty
  // name: without one): it completes the pending request of that number,
  // if there is one; anything else is dropped.
  void CompleteUrlRequest(void* notifyData, const char* localFile);
  // The browser ended a request with an error, or ended it without a file:
  // its waiters get no file.
  void FailUrlRequest(void* notifyData);
  // The stream without notification data that the browser opens for the
  // instance's document: only the first one is the document; true when
  // this one is (it is then taken), false for any later one.
  bool TakeOwnStream();
  // The document itself asked for again (the bookmark's page when the
  // browser could not deliver the first one): its answer is the document.
  void RequestDocument(const char* url);
  // The stream's URL and local file become the document's, read at the
  // next paint.
  void AcceptDocumentStream(const char* url, const char* localFile);
  // Delivers what arrived meanwhile (every paint): 1 when something was.
  int CheckPendingRequests();
  void CancelRequest(TUrlRequest* request);
  size_t PendingCount() const { return pending_.size(); }

  // The text of an \input URL for the TeX reader.
  TInputText ReadUrlText(const char* url, CString& text);
  void InputArrived(const char* url, const char* localFile);

 private:
  struct Pending {
    uintptr_t number;  // the request's notification data
    std::string url;
    std::string localFile;
    std::vector<TUrlRequest*> waiters;
    bool document = false;  // the document asked for again
  };
  // The pending record of a notification's data; the end when none is.
  std::vector<Pending>::iterator FindPending(void* notifyData);
  bool AskBrowser(Pending record);

  int CanOpenFile();
  std::string DownloadKey(const char* url) const;
  void ReadDocumentFile();
  void ReadInlineTeX();
  void ReadTeX(TTexTokenSource& source);
  void ReadInlineMathML();
  void AfterDocumentLoaded();
  void Deliver(Pending record, const char* localFile, void* context);

  NPP instance_;
  uint16_t mode_;
  int loaded_ = 0;
  int loading_ = 0;
  int delivering_ = 0;
  int printing_ = 0;
  int activating_ = 0;
  bool readWhenIdle_ = false;
  bool destroyWhenIdle_ = false;
  bool ownStreamTaken_ = false;
  uintptr_t nextRequest_ = 1;
  std::vector<Pending> pending_;
  CString fileName_;
  CString inlineMathML_;
  CString inlineTeX_;
  CString instanceName_ = "UNKNOWN";
  CString mimeType_;
  CString url_;
  CString bookmarkLabel_;
  CQuorvexPlugInView* view_ = nullptr;
  std::unique_ptr<IDocumentTree> tree_;
  std::unique_ptr<TFmtContext_Win> context_;
  std::unique_ptr<TDocumentInputRequest> inputRequest_;
  std::vector<std::unique_ptr<TDocumentInputRequest>> spentRequests_;
  // \input URLs whose download failed: they read as missing until the
  // document gets new content, so a failure is asked for once per content.
  std::map<std::string, bool> failedInputs_;
  std::vector<TUrlRequest*> cancelled_;  // destroyed while a record was delivered
};

// The host services the plug-in installs for the document subsystems.
THostServices& PlugInHostServices();
// The document whose tree the readers know by this document; null for none.
CQuorvexPlugInDocument* FindDocumentOf(IFmtDocument* document);
// The other way: the document the readers know the plug-in document's tree
// by; null for none (no document, or no tree yet).
IFmtDocument* FmtDocumentOf(CQuorvexPlugInDocument* document);
// The same among all live plug-in documents, pop-up documents included: the
// document an add-in instance works on. Reads nothing behind the pointer.
CQuorvexPlugInDocument* FindLiveDocumentOf(IFmtDocument* document);
