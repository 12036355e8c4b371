// The mixin of every object that waits for a file behind a URL: input
// documents of the TeX reader, images, sounds and videos.
#pragma once

#include "platform/CString.h"
#include "platform/wintypes.h"

class IFmtDocument;

class TUrlRequest {
 public:
  TUrlRequest() = default;
  TUrlRequest(const TUrlRequest&) = delete;
  TUrlRequest& operator=(const TUrlRequest&) = delete;
  virtual ~TUrlRequest();

  // Asks once in the object's life: the first call with a URL that is not
  // null or empty records it and fetches it; every later call does nothing.
  // The document gives the base address; the context comes back unchanged
  // with the file.
  void Request(const char* url, IFmtDocument* document, void* context);

  // The file has arrived: at once for a local file, later for a download.
  // An empty name means there is no file and changes nothing. Classes that
  // embed the mixin override it to use the file and call this first.
  virtual void OnFileArrived(const char* localFile, void* context);

  // The address whose rights the fetch has (see RightsUrl): set for
  // material read from another source than its document; empty for the
  // document's own.
  void SetSourceUrl(const char* url) { sourceUrl_ = url ? url : ""; }
  const CString& GetSourceUrl() const { return sourceUrl_; }

  CString GetRequestedUrl() const { return requestedUrl_; }
  BOOL IsRequested() const { return requested_; }
  BOOL HasArrived() const { return arrived_; }
  const CString& GetLocalFile() const { return localFile_; }

 protected:
  // Resolves the URL against the document's base address. What the rights
  // of the source (or the document) may not read arrives at once with an
  // empty name (MayReadUrl), and so does a local file (its path, or an
  // empty name when it cannot be opened); any other URL is handed to the
  // host, which delivers it later. Nothing happens without a document.
  void Fetch(const char* url, IFmtDocument* document, void* context);

 private:
  BOOL arrived_ = FALSE;
  BOOL requested_ = FALSE;
  bool handedToHost_ = false;
  CString requestedUrl_;
  CString localFile_;
  CString sourceUrl_;
};
