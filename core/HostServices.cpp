#include "core/HostServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/IFmtDocument.h"
#include "core/TUrl.h"
#include "core/TextHelpers.h"

namespace {
// The host object is owned by whoever installed it (the plug-in's
// application, or a test's double), so no reset clears it behind its back.
THostServices* g_host = nullptr;

// The scope of the material being read now; scopes live on the stack of
// the reader and restore the one they replaced.
const CString* g_readingSource = nullptr;
}  // namespace

THostServices* GetHostServices() { return g_host; }
void SetHostServices(THostServices* host) { g_host = host; }

CString GetDocumentBaseUrl(IFmtDocument* document) {
  return document ? document->GetBaseUrl() : CString();
}

CString ResolveDocumentUrl(IFmtDocument* document, const char* name) {
  return ResolveUrl(GetDocumentBaseUrl(document), name);
}

bool LocalFilesPermitted(IFmtDocument* document) { return IsLocalFileUrl(GetDocumentBaseUrl(document)); }

const char* ReadingSourceUrl() { return g_readingSource ? g_readingSource->c_str() : ""; }

TReadingSourceScope::TReadingSourceScope(const char* url) : previous_(g_readingSource) {
  if (!url || !*url) return;
  url_ = url;
  g_readingSource = &url_;
}

TReadingSourceScope::~TReadingSourceScope() { g_readingSource = previous_; }

CString RightsUrl(IFmtDocument* document, const char* sourceUrl) {
  return sourceUrl && *sourceUrl ? CString(sourceUrl) : GetDocumentBaseUrl(document);
}

bool MayReadUrl(const char* reader, const char* url) {
  if (!url || !*url) return false;
  if (IsFileUrl(url)) {
    CString path;
    return IsLocalFileUrl(reader) && FileUrlToPath(url, path);
  }
  if (IsLocalFileUrl(reader)) return true;
  const CString scheme = UrlScheme(url);
  if (scheme != "http" && scheme != "https") return false;
  const CString origin = UrlOrigin(url);
  return !origin.IsEmpty() && origin == UrlOrigin(reader);
}

TInputText FetchInputText(IFmtDocument* document, const CString& url, CString& text, const char* sourceUrl) {
  text.Empty();
  const CString rights = RightsUrl(document, sourceUrl);
  if (IsFileUrl(url)) {
    CString path;
    if (!MayReadUrl(rights, url) || !FileUrlToPath(url, path)) return TInputText::kMissing;
    // A local file is there at once or never: an empty one is an empty
    // document, not a download still to come.
    return ReadLocalFile(path, text) ? TInputText::kText : TInputText::kMissing;
  }
  // Without a document (a text read for no document) nothing is asked.
  if (!document || !g_host) return TInputText::kUnavailable;
  if (!MayReadUrl(rights, url)) return TInputText::kMissing;
  const TInputText answer = g_host->ReadUrlText(document, url, text);
  if (answer != TInputText::kText) text.Empty();
  return answer;
}

CString MissingInputText(const char* name) {
  const char* n = name ? name : "";
  const char delimiter = std::strchr(n, '(') ? PickVerbDelimiter(n) : '(';
  CString text("\\centerline{\\fbox{\\color{red}Could not locate input document");
  if (delimiter) text += CString(" \\verb") + delimiter + n + delimiter;
  text += ".}}";
  return text;
}

bool ReadLocalFile(const char* path, CString& text) {
  text.Empty();
  if (!path || !*path) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n > 0) {
      data.append(block, size_t(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  text = CString(std::move(data));
  return true;
}
