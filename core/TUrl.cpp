#include "core/TUrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The length of an RFC 3986 scheme at the start of the text (a letter, then
// letters, digits, '+', '-' or '.') when a ':' follows it; else 0.
size_t SchemeLength(std::string_view s) {
  if (s.empty() || LowerAscii(s[0]) < 'a' || LowerAscii(s[0]) > 'z') return 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = LowerAscii(s[i]);
    if (c == ':') return i;
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return 0;
  }
  return 0;
}

// The remainder of a "file://" text after its two slashes, with '\' made
// '/'. The Windows form also made ':' a '|' here (drive letters); on Linux a
// ':' is an ordinary character of a file name and stays. The host name
// "localhost" names this machine, so "file://localhost/etc/x" is /etc/x.
std::string FileRemainder(std::string_view text) {
  text.remove_prefix(7);
  if (StartsWithNoCase(text, "localhost/")) text.remove_prefix(10);
  std::string out(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void DecodeUrlText(const char* text, CString& out) {
  std::string s;
  const std::string_view in = View(text);
  s.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\\') {
      s += '/';
    } else if (c == '%' && in.substr(i + 1, 2) == "20") {
      s += ' ';
      i += 2;
    } else if (c == '%' && (in.substr(i + 1, 2) == "7C" || in.substr(i + 1, 2) == "7c")) {
      s += '|';
      i += 2;
    } else {
      s += c;
    }
  }
  out = CString(std::move(s));
}

// The Windows form also turned a text that begins with a letter and ':'
// into a drive path. Linux has no drive letters, and the rule would misread
// any one-letter scheme ("x://h/a"), so it is not applied here.
void NormaliseUrlText(const char* text, CString& out) {
  const std::string_view in = View(text);
  if (!StartsWithNoCase(in, "file:///") && StartsWithNoCase(in, "file://")) {
    out = CString("file:///" + FileRemainder(in));
    return;
  }
  DecodeUrlText(text, out);
}

void NormaliseFileUrl(const char* text, CString& out) {
  const std::string_view in = View(text);
  if (StartsWithNoCase(in, "file:///")) {
    std::string s(in);
    for (char& c : s)
      if (c == '\\') c = '/';
    out = CString(std::move(s));
  } else if (StartsWithNoCase(in, "file://")) {
    out = CString("file:///" + FileRemainder(in));
  } else {
    out = CString(in);
  }
}

TUrl::TUrl(const char* text) {
  CString normalised;
  NormaliseUrlText(text, normalised);
  std::string w = normalised.str();

  // The query is split off first, at the last '?', so "a?b#c" has the
  // query "b#c" and no fragment; then the fragment at the last '#'.
  if (size_t q = w.rfind('?'); q != std::string::npos) {
    query_ = CString(w.substr(q + 1));
    w.resize(q);
  }
  if (size_t h = w.rfind('#'); h != std::string::npos) {
    fragment_ = CString(w.substr(h + 1));
    w.resize(h);
  }

  const std::string_view given = View(text);
  if (StartsWithNoCase(given, "file://")) {
    w.erase(0, 7);  // "file://"; the '/' of the absolute path stays
    scheme_ = "file";
    authority_ = true;
  } else if (const size_t colon = SchemeLength(w); colon != 0) {
    // The scheme is what comes before the first ':' (RFC 3986), whatever
    // follows: "file:/a://b" is a file: URL, not one of the scheme "file:/a".
    scheme_ = CString(w.substr(0, colon));
    w.erase(0, colon + 1);
    if (EqualNoCase(scheme_.str(), "file")) {
      scheme_ = "file";
      authority_ = true;  // composed as "file://" and its path
    } else if (w.compare(0, 2, "//") == 0) {
      authority_ = true;
      w.erase(0, 2);
      // With no '/' after the host the host stays empty and the whole rest
      // is the file: "x://h" has the file "h".
      if (size_t slash = w.find('/'); slash != std::string::npos) {
        host_ = CString(w.substr(0, slash));
        w.erase(0, slash + 1);
      }
    } else if (EqualNoCase(scheme_.str(), "mailto")) {
      scheme_ = "mailto";
      file_ = CString(std::move(w));
      return;
    }
  }

  if (size_t slash = w.rfind('/'); slash != std::string::npos) {
    path_ = CString(w.substr(0, slash));
    file_ = CString(w.substr(slash + 1));
  } else {
    file_ = CString(std::move(w));
  }
  NormaliseDotSegments();
}

void TUrl::NormaliseDotSegments() {
  const std::string& path = path_.str();
  if (path.empty()) return;
  const bool absolute = path[0] == '/';

  // One pass with a stack gives what repeatedly removing the first
  // "segment/.." pair gives, without the quadratic rescans.
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == ".." && !kept.empty() && kept.back() != "..")
      kept.pop_back();
    else
      kept.push_back(segment);
  }

  std::string out;
  if (!kept.empty()) {
    if (absolute) out += '/';
    for (size_t i = 0; i < kept.size(); ++i) {
      if (i) out += '/';
      out += kept[i];
    }
  }
  path_ = CString(std::move(out));
}

CString TUrl::Compose() const {
  std::string out;
  if (!scheme_.IsEmpty()) {
    out += scheme_.str();
    out += authority_ ? "://" : ":";
  }
  if (!host_.IsEmpty()) {
    out += host_.str();
    out += '/';
  }
  // A local file URL always has the third '/': a file in the root folder
  // (empty path) or a path resolved to a relative one must not turn its
  // first name into a host ("file://x.tex").
  if (scheme_ == "file" && host_.IsEmpty() && (path_.IsEmpty() || path_[0] != '/')) out += '/';
  if (!path_.IsEmpty()) {
    out += path_.str();
    out += '/';
  }
  out += file_.str();
  if (!fragment_.IsEmpty()) {
    out += '#';
    out += fragment_.str();
  }
  if (!query_.IsEmpty()) {
    out += '?';
    out += query_.str();
  }
  return CString(std::move(out));
}

// The base's file, fragment and query are dropped; a reference path that
// begins with '/' is appended to the base's path like any other.
TUrl TUrl::Resolve(const TUrl& reference) const {
  if (!reference.scheme_.IsEmpty()) return reference;
  TUrl result(reference);
  if (!path_.IsEmpty()) {
    result.path_ = reference.path_.IsEmpty() ? path_ : path_ + "/" + reference.path_;
    result.NormaliseDotSegments();
  }
  if (result.host_.IsEmpty()) result.host_ = host_;
  result.scheme_ = scheme_;
  result.authority_ = authority_;
  return result;
}

CString ResolveUrl(const char* base, const char* reference) {
  return TUrl(base).Resolve(TUrl(reference)).Compose();
}

namespace {

// Length of the part of a URL text that compares without regard to case:
// the scheme with its "://" and the host, or a scheme with its ':' alone.
size_t SchemeAndHostLength(std::string_view s) {
  if (size_t p = s.find("://"); p != std::string_view::npos) {
    const size_t slash = s.find('/', p + 3);
    return slash == std::string_view::npos ? s.size() : slash;
  }
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return 0;
  for (size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '+' || c == '-' || c == '.';
    if (!schemeChar) return 0;
  }
  return colon + 1;
}

}  // namespace

bool SameUrl(const char* a, const char* b) {
  if (!a || !b) return false;
  CString na, nb;
  NormaliseFileUrl(a, na);
  NormaliseFileUrl(b, nb);
  const std::string_view x = na.str(), y = nb.str();
  const size_t n = SchemeAndHostLength(x);
  if (n != SchemeAndHostLength(y)) return false;
  return EqualNoCase(x.substr(0, n), y.substr(0, n)) && x.substr(n) == y.substr(n);
}

CString UrlScheme(const char* text) {
  const std::string_view s = View(text);
  std::string scheme(s.substr(0, SchemeLength(s)));
  for (char& c : scheme) c = LowerAscii(c);
  return CString(std::move(scheme));
}

bool IsFileUrl(const char* text) { return UrlScheme(text) == "file"; }

bool IsLocalFileUrl(const char* text) {
  const std::string_view s = View(text);
  return StartsWithNoCase(s, "file:///") || StartsWithNoCase(s, "file://localhost/");
}

CString UrlOrigin(const char* text) {
  const std::string_view s = View(text);
  const size_t colon = SchemeLength(s);
  if (colon == 0 || s.compare(colon, 3, "://") != 0) return CString();
  std::string_view host = s.substr(colon + 3);
  host = host.substr(0, host.find_first_of("/?#\\"));
  if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.empty()) return CString();
  std::string origin(s.substr(0, colon));
  origin += "://";
  origin += host;
  for (char& c : origin) c = LowerAscii(c);
  // A scheme's own port is the same origin as no port.
  const std::string_view scheme = std::string_view(origin).substr(0, colon);
  const char* defaultPort = scheme == "http" ? ":80" : scheme == "https" ? ":443" : nullptr;
  if (defaultPort && origin.size() > std::strlen(defaultPort) &&
      origin.compare(origin.size() - std::strlen(defaultPort), std::string::npos, defaultPort) == 0)
    origin.resize(origin.size() - std::strlen(defaultPort));
  return CString(std::move(origin));
}

bool FileUrlToPath(const char* url, CString& path) {
  path.Empty();
  std::string_view in = View(url);
  if (!StartsWithNoCase(in, "file://")) return false;
  in.remove_prefix(7);
  if (StartsWithNoCase(in, "localhost/")) in.remove_prefix(9);
  if (in.empty() || in[0] != '/') return false;  // another machine's file
  in = in.substr(0, in.find_first_of("?#"));

  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const int hi = in[i] == '%' && i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(in[i + 2]) : -1;
    if (lo < 0) {
      out += in[i];
      continue;
    }
    const char c = char(hi * 16 + lo);
    if (c == '\0') return false;  // a NUL would cut the path short
    out += c;
    i += 2;
  }
  path = CString(std::move(out));
  return true;
}

CString PathToFileUrl(const char* absolutePath) {
  const std::string_view in = View(absolutePath);
  if (in.empty() || in[0] != '/') return CString();
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char ch : in) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool escape = c <= 0x20 || c == 0x7F || c == '%' || c == '#' || c == '?' || c == '\\';
    if (!escape) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return CString(std::move(out));
}

bool FileExists(const char* path) {
  if (!path || !*path) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}
