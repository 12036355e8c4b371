// URLs as documents name other files: input files of the TeX reader,
// images, sounds, linked documents. A local file is "file:///" followed by
// its absolute path; the host hands every document its own URL in that form
// or as the URL it came from.
#pragma once

#include "platform/CString.h"

// A URL split into scheme, host, path, file, fragment and query. The path
// holds the directories only and never ends with '/'; the file is what
// follows the last '/'. Parsing never fails: any text parses, at worst into
// a file alone.
class TUrl {
 public:
  TUrl() = default;
  explicit TUrl(const char* text);
  TUrl(const TUrl&) = default;
  TUrl& operator=(const TUrl&) = default;
  virtual ~TUrl() = default;

  CString Compose() const;
  // This URL as the base of a relative reference.
  TUrl Resolve(const TUrl& reference) const;
  // Drops empty and "." segments of the path and each ".." together with
  // the ordinary segment before it; a ".." with nothing to climb out of stays.
  void NormaliseDotSegments();

  const CString& GetScheme() const { return scheme_; }
  const CString& GetHost() const { return host_; }
  const CString& GetPath() const { return path_; }
  const CString& GetFile() const { return file_; }
  const CString& GetFragment() const { return fragment_; }
  const CString& GetQuery() const { return query_; }

 private:
  // Whether the scheme was followed by "//" and a host ("x://h/..."): a
  // scheme without one ("mailto:a", "c:/a/b") is composed with ':' alone.
  bool authority_ = false;
  CString scheme_;
  CString host_;
  CString path_;
  CString file_;
  CString fragment_;
  CString query_;
};

// The reference resolved against the base and composed again.
CString ResolveUrl(const char* base, const char* reference);

// Whether two URL texts name the same thing: scheme and host compare without
// regard to case, the rest exactly (Linux file names are case-sensitive).
// False when either is null.
bool SameUrl(const char* a, const char* b);

// '\' becomes '/', "%20" a blank and "%7C" or "%7c" a '|'; nothing else is
// decoded here.
void DecodeUrlText(const char* text, CString& out);
// The first step of parsing: "file://" texts get their third '/', and the
// text is decoded (except a "file://" text without the third '/', whose
// escapes stay).
void NormaliseUrlText(const char* text, CString& out);
// The common form of local-file URLs for comparison.
void NormaliseFileUrl(const char* text, CString& out);

// The scheme of a URL text as RFC 3986 reads it: the letters, digits, '+',
// '-' and '.' before the first ':', beginning with a letter, in lower case;
// empty when the text has none (a relative reference).
CString UrlScheme(const char* text);
// Whether the text is a file: URL, however it spells the scheme and
// whatever follows it ("file:/x", "FILE://h/x").
bool IsFileUrl(const char* text);
// Whether the text names a file of this machine: "file:///" or
// "file://localhost/" (letters in any case). Another host's file URL is no
// local file, and neither is a file: text of another form.
bool IsLocalFileUrl(const char* text);
// The origin of a URL with a host: its scheme and host (the user part
// dropped) and its port, in lower case, a scheme's default port left out
// ("http://w.org", "https://w.org:8443"); empty for a URL without a host.
CString UrlOrigin(const char* text);
// The local path of a "file:///" (or "file://localhost/") URL, with every
// %XX escape decoded once and the fragment and query dropped. False for a
// URL of another scheme or host, and for one that holds "%00".
bool FileUrlToPath(const char* url, CString& path);
// The "file:///" URL of an absolute path, escaping what URL parsing would
// otherwise take apart ('%', '#', '?', '\', blanks and control bytes).
// Empty for a relative path.
CString PathToFileUrl(const char* absolutePath);

// Whether the path names a regular file that can be opened for reading. Linux
// has no share modes, so the Windows share-deny-write test reduces to that;
// directories and devices do not count, and opening never blocks (a FIFO
// without a writer is no file). No error is reported.
bool FileExists(const char* path);
