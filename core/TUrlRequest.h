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

  CString GetRequestedUrl() const { return requestedUrl_; }
  BOOL IsRequested() const { return requested_; }
  BOOL HasArrived() const { return arrived_; }
  const CString& GetLocalFile() const { return localFile_; }

 protected:
  // Resolves the URL against the document's base address. A local file
  // arrives at once (an empty name when it cannot be opened, or when the
  // document is not itself local); any other URL is handed to the host,
  // which delivers it later. Nothing happens without a document.
  void Fetch(const char* url, IFmtDocument* document, void* context);

 private:
  BOOL arrived_ = FALSE;
  BOOL requested_ = FALSE;
  bool handedToHost_ = false;
  CString requestedUrl_;
  CString localFile_;
};
