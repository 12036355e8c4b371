/*
 * Turns a URL into a local file: Request lets one URL through, Fetch resolves it, checks the
 * rights and answers for local files itself, and the host delivers the rest through OnFileArrived
 * unless the destructor has cancelled.
 */
#include "core/TUrlRequest.h"

#include "core/HostServices.h"
#include "core/TUrl.h"

TUrlRequest::~TUrlRequest() {
  // A download still under way would otherwise be delivered to freed memory.
  if (handedToHost_ && GetHostServices()) GetHostServices()->CancelUrlRequest(this);
}

void TUrlRequest::Request(const char* url, IFmtDocument* document, void* context) {
  if (requested_ || !url || !*url) return;
  // Set before Fetch, since a local file arrives inside that call and an override may call Request
  // again.
  requested_ = TRUE;
  requestedUrl_ = url;
  Fetch(url, document, context);
}

void TUrlRequest::OnFileArrived(const char* localFile, void* context) {
  if (!localFile || !*localFile) return;
  arrived_ = TRUE;
  localFile_ = localFile;
}

void TUrlRequest::Fetch(const char* url, IFmtDocument* document, void* context) {
  if (!document) return;
  const CString resolved = ResolveDocumentUrl(document, url);
  if (!MayReadUrl(RightsUrl(document, sourceUrl_), resolved)) {
    OnFileArrived("", context);
    return;
  }
  if (IsFileUrl(resolved)) {
    CString path;
    const bool ok = FileUrlToPath(resolved, path) && FileExists(path);
    OnFileArrived(ok ? path.c_str() : "", context);
    return;
  }
  THostServices* host = GetHostServices();
  if (!host) return;
  handedToHost_ = true;
  host->RequestUrl(document, resolved, this, context);
}
