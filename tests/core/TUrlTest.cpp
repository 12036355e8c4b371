#include "core/TUrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/TestEnvironment.h"

namespace {

TEST(Url, ResolvesReferencesAgainstBases) {
  struct Row {
    const char* base;
    const char* reference;
    const char* resolved;
  };
  const Row rows[] = {
      {"x://h/a/b/c.html", "../y/z.tex", "x://h/a/y/z.tex"},
      {"x://h/a/b/c.html", "#sec", "x://h/a/b/#sec"},  // the base's file is dropped
      {"file:///home/u/a.tex", "x.tex", "file:///home/u/x.tex"},
      {"file:///home/u/a.tex", "../y.tex", "file:///home/y.tex"},
      {"file:///home/u/a.tex", "sub/./z.tex#f?q", "file:///home/u/sub/z.tex#f?q"},
      // A reference with a scheme stands as it is.
      {"file:///home/u/a.tex", "http://w.org/p/q.tex", "http://w.org/p/q.tex"},
      {"x://h/a/c.html", "mailto:me@w.org", "mailto:me@w.org"},
      // A path that begins with '/' is appended to the base's path.
      {"x://h/a/c.html", "/b/d.tex", "x://h/a/b/d.tex"},
      // A reference without a path keeps the base's host and path.
      {"http://w.org/docs/index.html", "", "http://w.org/docs/"},
      // Files in the root folder keep the third '/', also after climbing.
      {"file:///a.tex", "b.tex", "file:///b.tex"},
      {"file:///home/a.tex", "../b.tex", "file:///b.tex"},
      {"file:///a.tex", "sub/b.tex", "file:///sub/b.tex"},
      // The drive-letter rule is not applied: a one-letter scheme is a scheme.
      {"c:/dir/a.tex", "x.tex", "c:/dir/x.tex"},
      {"", "x.tex", "x.tex"},
      // The scheme is what precedes the first ':' (RFC 3986): these are
      // file: URLs however the rest is spelled, and come back as local
      // paths, not as texts a browser would read as such.
      {"http://w.org/d/a.tex", "file:/ab://../../secret.tex", "file:///../secret.tex"},
      {"http://w.org/d/a.tex", "FILE:/etc/passwd", "file:///etc/passwd"},
      {"http://w.org/d/a.tex", "file:etc/x", "file:///etc/x"},
      // A colon after the first segment is no scheme.
      {"http://w.org/d/a.tex", "sub/a:b.tex", "http://w.org/d/sub/a:b.tex"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ResolveUrl(r.base, r.reference), r.resolved) << r.base << " + " << r.reference;
}

TEST(Url, ParsesIntoItsSixParts) {
  struct Row {
    const char* text;
    const char* scheme;
    const char* host;
    const char* path;
    const char* file;
    const char* fragment;
    const char* query;
    const char* composed;
  };
  const Row rows[] = {
      {"x://h/a/b/c.html", "x", "h", "a/b", "c.html", "", "", "x://h/a/b/c.html"},
      {"a?b#c", "", "", "", "a", "", "b#c", "a?b#c"},
      {"a#b?c", "", "", "", "a", "b", "c", "a#b?c"},
      {"x://h", "x", "", "", "h", "", "", "x://h"},  // no '/' after the host
      {"FILE:///home/u/a.tex", "file", "", "/home/u", "a.tex", "", "", "file:///home/u/a.tex"},
      {"file://home/u/a.tex", "file", "", "/home/u", "a.tex", "", "", "file:///home/u/a.tex"},
      {"file://LocalHost/etc/a.tex", "file", "", "/etc", "a.tex", "", "", "file:///etc/a.tex"},
      {"file:///x.tex", "file", "", "", "x.tex", "", "", "file:///x.tex"},
      {"mailto:me@w.org#x", "mailto", "", "", "me@w.org", "x", "", "mailto:me@w.org#x"},
      {"dir\\sub\\f.tex", "", "", "dir/sub", "f.tex", "", "", "dir/sub/f.tex"},
      // Dot segments of the path; a "." or ".." in the file position stays.
      {"a/../../b/f", "", "", "../b", "f", "", "", "../b/f"},
      {"./a//b/f", "", "", "a/b", "f", "", "", "a/b/f"},
      {"/a/../f", "", "", "", "f", "", "", "f"},
      {"/../f", "", "", "/..", "f", "", "", "/../f"},
      {"a/..", "", "", "a", "..", "", "", "a/.."},
      {"", "", "", "", "", "", "", ""},
      // RFC 3986 schemes, whatever "://" follows later.
      {"file:/ab://../../s.tex", "file", "", "/..", "s.tex", "", "", "file:///../s.tex"},
      {"x+y.z-1://h/f", "x+y.z-1", "h", "", "f", "", "", "x+y.z-1://h/f"},
      {"pseudo:aboveTopic", "pseudo", "", "", "aboveTopic", "", "", "pseudo:aboveTopic"},
      {"1a://h/f", "", "", "1a:/h", "f", "", "", "1a:/h/f"},  // a scheme begins with a letter
  };
  for (const Row& r : rows) {
    const TUrl url(r.text);
    EXPECT_EQ(url.GetScheme(), r.scheme) << r.text;
    EXPECT_EQ(url.GetHost(), r.host) << r.text;
    EXPECT_EQ(url.GetPath(), r.path) << r.text;
    EXPECT_EQ(url.GetFile(), r.file) << r.text;
    EXPECT_EQ(url.GetFragment(), r.fragment) << r.text;
    EXPECT_EQ(url.GetQuery(), r.query) << r.text;
    EXPECT_EQ(url.Compose(), r.composed) << r.text;
  }
  EXPECT_EQ(TUrl(static_cast<const char*>(nullptr)).Compose(), "");
}

TEST(Url, DecodesBlanksAndBarsButNotInTwoSlashFileTexts) {
  struct Row {
    const char* text;
    const char* normalised;
  };
  const Row rows[] = {
      {"a%20b%7Cc%7cd%41", "a b|c|d%41"},  // nothing else is decoded
      {"file:///a%20b\\c", "file:///a b/c"},
      {"File://a%20b\\c:d", "file:///a%20b/c:d"},  // no third '/': escapes stay
      {"%2", "%2"},
      {"%", "%"},
  };
  for (const Row& r : rows) {
    CString out;
    NormaliseUrlText(r.text, out);
    EXPECT_EQ(out, r.normalised) << r.text;
  }
}

TEST(Url, SameUrlIgnoresCaseOfSchemeAndHostOnly) {
  struct Row {
    const char* a;
    const char* b;
    bool same;
  };
  const Row rows[] = {
      {"file:///home/u/x.tex", "FILE:///home/u/x.tex", true},
      {"file://home/u/x.tex", "file:///home/u/x.tex", true},
      {"file://localhost/home/u/x.tex", "file:///home/u/x.tex", true},
      {"file:///home\\u\\x.tex", "file:///home/u/x.tex", true},
      {"HTTP://W.ORG/a/b.tex", "http://w.org/a/b.tex", true},
      {"http://w.org/a/B.tex", "http://w.org/a/b.tex", false},
      {"file:///home/u/X.tex", "file:///home/u/x.tex", false},
      {"MAILTO:me@w.org", "mailto:me@w.org", true},
      {"a.tex", "A.tex", false},
      {"x.tex", "x.tex", true},
  };
  for (const Row& r : rows) EXPECT_EQ(SameUrl(r.a, r.b), r.same) << r.a << " vs " << r.b;
  EXPECT_FALSE(SameUrl(nullptr, "x"));
  EXPECT_FALSE(SameUrl("x", nullptr));
}

TEST(Url, FileUrlsTurnIntoPathsDecodingEachEscapeOnce) {
  struct Row {
    const char* url;
    bool ok;
    const char* path;
  };
  const Row rows[] = {
      {"file:///home/u/a.tex", true, "/home/u/a.tex"},
      {"FILE:///home/u/a%2520b.tex", true, "/home/u/a%20b.tex"},
      {"file:///a%C3%A9%7e.tex#sec?q", true, "/a\xC3\xA9~.tex"},
      {"file://localhost/etc/x", true, "/etc/x"},
      {"file:///a%zz%4", true, "/a%zz%4"},
      {"file:///a%00b", false, ""},  // a NUL would cut the path
      {"file://server/share/x", false, ""},
      {"http://w.org/x", false, ""},
      {"file:///home/u/x.tex", true, "/home/u/x.tex"},
  };
  for (const Row& r : rows) {
    CString path;
    EXPECT_EQ(FileUrlToPath(r.url, path), r.ok) << r.url;
    EXPECT_EQ(path, r.path) << r.url;
  }
}

// What counts as a file of this machine, and the origin a document from
// the network may read from.
TEST(Url, LocalFilesAndOriginsAreTold) {
  struct Row {
    const char* text;
    const char* scheme;
    bool file;
    bool local;
    const char* origin;
  };
  const Row rows[] = {
      {"file:///home/u/a.tex", "file", true, true, ""},
      {"FILE:///home/u/a.tex", "file", true, true, ""},
      {"file://localhost/home/u/a.tex", "file", true, true, "file://localhost"},
      {"file://LOCALHOST/home/u/a.tex", "file", true, true, "file://localhost"},
      {"file://evil.example/share/a.tex", "file", true, false, "file://evil.example"},
      {"file://localhost.evil.example/a.tex", "file", true, false, "file://localhost.evil.example"},
      {"file:/ab://../../s.tex", "file", true, false, ""},
      {"file:a.tex", "file", true, false, ""},
      {"http://W.org/d/a.tex", "http", false, false, "http://w.org"},
      {"HTTP://w.org:80/d/a.tex", "http", false, false, "http://w.org"},
      {"http://w.org:8080/a", "http", false, false, "http://w.org:8080"},
      {"https://w.org:443/a", "https", false, false, "https://w.org"},
      {"https://w.org:80/a", "https", false, false, "https://w.org:80"},
      {"http://user:pw@w.org/a", "http", false, false, "http://w.org"},
      {"http://w.org", "http", false, false, "http://w.org"},
      {"http://w.org?q", "http", false, false, "http://w.org"},
      {"http:/w.org/a", "http", false, false, ""},
      {"mailto:me@w.org", "mailto", false, false, ""},
      {"a.tex", "", false, false, ""},
      {"", "", false, false, ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UrlScheme(r.text), r.scheme) << r.text;
    EXPECT_EQ(IsFileUrl(r.text), r.file) << r.text;
    EXPECT_EQ(IsLocalFileUrl(r.text), r.local) << r.text;
    EXPECT_EQ(UrlOrigin(r.text), r.origin) << r.text;
  }
  EXPECT_FALSE(IsFileUrl(nullptr));
  EXPECT_FALSE(IsLocalFileUrl(nullptr));
  EXPECT_EQ(UrlOrigin(nullptr), "");
}

TEST(Url, PathsSurviveTheRoundTripThroughUrls) {
  // Odd characters in folder and file names: the document's own URL and a
  // sibling resolved against it both come back as the right paths.
  const char* folders[] = {"/home/u v", "/tmp/100%", "/tmp/x#1?", "/tmp/a\\b:c|d", "/tmp/a%20b",
                           "/tmp/caf\xC3\xA9", "/t/a\tb"};
  for (const char* folder : folders) {
    const std::string name = std::string(folder).substr(std::string(folder).rfind('/') + 1);
    const std::string document = std::string(folder) + "/" + name + ".tex";
    const CString base = PathToFileUrl(document.c_str());
    CString path;
    ASSERT_TRUE(FileUrlToPath(TUrl(base).Compose(), path)) << base.c_str();
    EXPECT_EQ(path.str(), document) << base.c_str();
    ASSERT_TRUE(FileUrlToPath(ResolveUrl(base, "x.tex"), path)) << base.c_str();
    EXPECT_EQ(path.str(), std::string(folder) + "/x.tex") << base.c_str();
  }
  EXPECT_EQ(PathToFileUrl("relative/x.tex"), "");
}

TEST(Url, FileExistsOnlyForReadableRegularFiles) {
  const std::string dir = qvtest::MakeTempDir("qvtest-url-");
  const std::string file = dir + "/a.tex";
  std::ofstream(file) << "x";
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_FALSE(FileExists(dir.c_str()));
  EXPECT_FALSE(FileExists((dir + "/none.tex").c_str()));
  EXPECT_FALSE(FileExists(fifo.c_str()));  // and does not block
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
  qvtest::RemoveTree(dir);
}

}  // namespace
