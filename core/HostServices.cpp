#include "core/HostServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

// The innermost scope of the material being read now; scopes live on the
// stack of the reader and restore the one they replaced.
TReadingSourceScope* g_readingScope = nullptr;

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
  return true;
}

// How few rights material of the address has: 0 a local file (or the
// document's own, for an empty address), 1 an http or https address (its
// origin's), 2 any other (an inline text, another host's file: nothing).
// Looks at the address's first characters only.
int RightsRank(const char* url) {
  if (!url || !*url || IsLocalFileUrl(url)) return 0;
  return StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:") ? 1 : 2;
}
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

const char* ReadingSourceUrl() { return g_readingScope ? g_readingScope->GetSourceUrl() : ""; }

const char* ReadingRightsUrl() { return g_readingScope ? g_readingScope->GetRightsUrl() : ""; }

void NoteMaterialFrom(const char* url) {
  if (g_readingScope) g_readingScope->Note(url);
}

TReadingSourceScope::TReadingSourceScope(const char* url) : previous_(g_readingScope) {
  if (url && *url) {
    own_ = url;
    source_ = &own_;
  } else if (previous_) {
    source_ = previous_->source_;
  }
  g_readingScope = this;
}

TReadingSourceScope::~TReadingSourceScope() {
  g_readingScope = previous_;
  if (!previous_) return;
  // What was read inside was read inside the enclosing scope too.
  if (source_ == &own_) previous_->Note(own_);
  if (readRank_ > 0) previous_->Note(read_);
}

// Only a strictly higher rank replaces the choice, so the first address of
// the lowest rights is kept and no address is compared with another.
void TReadingSourceScope::Note(const char* url) {
  if (!url || !*url) return;
  const int rank = RightsRank(url);
  if (rank == 0 || rank <= readRank_) return;
  read_ = url;
  readRank_ = rank;
}

const char* TReadingSourceScope::GetRightsUrl() const {
  const char* source = GetSourceUrl();
  return readRank_ > RightsRank(source) ? read_.c_str() : source;
}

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
