/*
 * Reads an Adobe Font Metrics text into the public fields of one object. ReadAfmFile runs a
 * keyword loop: it hands each section to its reader, which consumes the section and returns the
 * next keyword, an empty one meaning the end of the file. The section readers share the open
 * stream in file_ and take from it through NextToken and RestOfLine, so the order of calls must
 * follow the order of the text. A break of the format is thrown as an AFMParseException with a
 * number, which ReadAfmFile stores in lastError_ before it returns FALSE.
 */
#include "format/TAfmFontMetrics.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// A token or a line longer than this is consumed whole but kept only up to
// the limit: no metrics value is anywhere near it.
constexpr size_t kMaxTextLength = 4096;

// A fixed set of blanks, independent of the locale. The carriage return is among them, so lines
// ending in CR LF read like those ending in LF.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && ::strncasecmp(s.c_str(), prefix, n) == 0;
}

// A text of blanks alone gives an empty string, because the two indexes meet.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Cuts at runs of blanks, so no item is ever empty: " WX  278 " gives "WX" and "278", and a blank
// text gives an empty list.
std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(static_cast<unsigned char>(s[i]))) ++i;
    size_t b = i;
    while (i < s.size() && !IsBlank(static_cast<unsigned char>(s[i]))) ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// A number at the start of the text, in the C locale ("-180", "12.5", "1e3").
bool ParseDouble(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  // Only the start of the text has to be a number: "12.5pt" gives 12.5. Infinity and NaN, which
  // from_chars also reads, are refused.
  return ec == std::errc() && p != b && std::isfinite(out);
}

// Integer fields accept a written fraction ("-168.0") and truncate it, as the
// C library's conversion of such files does; the value must fit an int.
bool ParseInt(const std::string& s, int& out) {
  double d;
  // The range is checked before the cast, because converting a double that does not fit an int is
  // undefined behaviour.
  if (!ParseDouble(s, d) || d < -2147483648.0 || d > 2147483647.0) return false;
  out = int(d);
  return true;
}

bool ParseHexCode(const std::string& s, int& out) {
  // One digit between the brackets is the least, hence three characters: "<20>" gives 32, "<>" is
  // refused.
  if (s.size() < 3 || s.front() != '<' || s.back() != '>') return false;
  const char* b = s.data() + 1;
  const char* e = s.data() + s.size() - 1;
  auto [p, ec] = std::from_chars(b, e, out, 16);
  // The test of p refuses trailing characters, as in "<2G>"; the last test refuses a negative code
  // such as "<-1>", which from_chars would accept.
  return ec == std::errc() && p == e && out >= 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(AFMParseException, CException)

TAfmFontMetrics::TAfmFontMetrics(const char* metricsPathIn, const char* outlinePathIn, int sizeIn)
    : metricsPath(metricsPathIn), outlinePath(outlinePathIn), size(sizeIn) {}

TAfmFontMetrics::~TAfmFontMetrics() = default;

// The header is read once. After it only the section keywords and "EndFontMetrics" count, compared
// with exact case, and other words are passed over one token at a time.
BOOL TAfmFontMetrics::ReadAfmFile() {
  lastError_ = 0;
  try {
    file_.reset(std::fopen(metricsPath, "rb"));
    if (!file_) throw new AFMParseException(AFMParseException::kCannotOpen);
    if (NextToken() != "StartFontMetrics") throw new AFMParseException(AFMParseException::kNotAfm);
    // A version that is not a number does not fail the read; its token is consumed all the same,
    // so the header starts at the next word.
    ParseDouble(NextToken(), formatVersion);

    std::string key = ReadAfmHeader();
    for (;;) {
      // At the end of the file NextToken keeps returning an empty string, so without this test the
      // loop would never finish.
      if (key.empty()) throw new AFMParseException(AFMParseException::kNotAfm);
      if (key == "EndFontMetrics") break;
      if (key == "StartCharMetrics") {
        key = ReadAfmCharMetrics();
      } else if (key == "StartKernData") {
        key = ReadAfmKernData();
      } else if (key == "StartComposites") {
        key = ReadAfmComposites();
      } else if (key == "StartDirection") {
        key = ReadAfmDirection();
      } else {
        // This also passes over the "EndCharMetrics" that is left when ReadAfmCharMetrics stops at
        // its count.
        key = NextToken();
      }
    }
  } catch (AFMParseException* e) {
    lastError_ = e->GetError();
    // The exception was thrown as a pointer, so it must be deleted once its number has been taken.
    e->Delete();
    file_.reset();
    return FALSE;
  }
  file_.reset();
  return TRUE;
}

// ---- tokens ------------------------------------------------------------

std::string TAfmFontMetrics::NextToken() {
  std::FILE* f = file_.get();
  int c;
  do c = std::getc(f);
  while (c != EOF && IsBlank(c));
  std::string token;
  while (c != EOF && !IsBlank(c)) {
    if (token.size() < kMaxTextLength) token += char(c);
    c = std::getc(f);
  }
  // Leave the end of the line for RestOfLine and the line readers.
  if (c != EOF) std::ungetc(c, f);
  return token;
}

// Starts where NextToken stopped, at the blank it put back. A keyword with nothing after it
// therefore gives an empty text and not the next line.
std::string TAfmFontMetrics::RestOfLine() {
  std::FILE* f = file_.get();
  std::string line;
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') {
    if (line.size() < kMaxTextLength) line += char(c);
  }
  return Trim(line);
}

// Compares whole tokens and, like the other section readers, returns the keyword after the
// section. The caller picks the error for a file that ends before endKey.
std::string TAfmFontMetrics::SkipUntil(const char* endKey, int error) {
  for (;;) {
    std::string token = NextToken();
    if (token.empty()) throw new AFMParseException(error);
    if (token == endKey) return NextToken();
  }
}

// At the end of the file the token is empty, which fails to parse, so a missing value throws like
// a malformed one.
int TAfmFontMetrics::NextInt(int error) {
  int v;
  if (!ParseInt(NextToken(), v)) throw new AFMParseException(error);
  return v;
}

double TAfmFontMetrics::NextDouble(int error) {
  double v;
  if (!ParseDouble(NextToken(), v)) throw new AFMParseException(error);
  return v;
}

BOOL TAfmFontMetrics::NextBool(int error) {
  std::string token = NextToken();
  if (token == "true") return TRUE;
  if (token == "false") return FALSE;
  throw new AFMParseException(error);
}

// ---- header ------------------------------------------------------------

namespace {

// Pairs a keyword with the member that receives its value, so another keyword of this kind needs
// only a row in the table.
struct TextKey {
  const char* key;
  CString TAfmFontMetrics::*field;
};
const TextKey kTextKeys[] = {
    {"FontName", &TAfmFontMetrics::fontName},
    {"FullName", &TAfmFontMetrics::fullName},
    {"FamilyName", &TAfmFontMetrics::familyName},
    {"Weight", &TAfmFontMetrics::weight},
    {"Version", &TAfmFontMetrics::version},
    {"Notice", &TAfmFontMetrics::notice},
    {"EncodingScheme", &TAfmFontMetrics::encodingScheme},
    {"CharacterSet", &TAfmFontMetrics::characterSet},
};

struct IntKey {
  const char* key;
  int TAfmFontMetrics::*field;
};
const IntKey kIntKeys[] = {
    {"MappingScheme", &TAfmFontMetrics::mappingScheme},
    {"EscChar", &TAfmFontMetrics::escChar},
    {"Characters", &TAfmFontMetrics::characters},
    {"MetricsSets", &TAfmFontMetrics::metricsSets},
};

struct DoubleKey {
  const char* key;
  double TAfmFontMetrics::*field;
};
const DoubleKey kDoubleKeys[] = {
    {"CapHeight", &TAfmFontMetrics::capHeight}, {"XHeight", &TAfmFontMetrics::xHeight},
    {"Ascender", &TAfmFontMetrics::ascender},   {"Descender", &TAfmFontMetrics::descender},
    {"StdHW", &TAfmFontMetrics::stdHW},         {"StdVW", &TAfmFontMetrics::stdVW},
};

struct BoolKey {
  const char* key;
  BOOL TAfmFontMetrics::*field;
};
const BoolKey kBoolKeys[] = {
    {"IsBaseFont", &TAfmFontMetrics::isBaseFont},
    {"IsFixedV", &TAfmFontMetrics::isFixedV},
    {"IsCIDFont", &TAfmFontMetrics::isCIDFont},
};

}  // namespace

// Stops at the first keyword that starts with "Start" or "End" in any case, or at the end of the
// file, and returns it unhandled. An unknown keyword is an error here, whereas ReadCharLine skips
// unknown keys.
std::string TAfmFontMetrics::ReadAfmHeader() {
  constexpr int err = AFMParseException::kBadHeaderKey;
  for (;;) {
    std::string key = NextToken();
    if (key.empty() || StartsWithNoCase(key, "Start") || StartsWithNoCase(key, "End")) return key;

    if (key == "Comment") {
      std::string text = RestOfLine();
      // Several comment lines are joined: "A" and then "B" give "A / B".
      if (!comments.IsEmpty()) comments += " / ";
      comments += text.c_str();
      continue;
    }
    // Reading a value moves the stream on, so once a table has served the key the later ones must
    // not read again.
    bool done = false;
    for (const TextKey& k : kTextKeys) {
      if (key == k.key) { this->*k.field = RestOfLine(); done = true; break; }
    }
    for (const IntKey& k : kIntKeys) {
      if (!done && key == k.key) { this->*k.field = NextInt(err); done = true; }
    }
    for (const DoubleKey& k : kDoubleKeys) {
      if (!done && key == k.key) { this->*k.field = NextDouble(err); done = true; }
    }
    for (const BoolKey& k : kBoolKeys) {
      if (!done && key == k.key) { this->*k.field = NextBool(err); done = true; }
    }
    if (done) continue;

    if (key == "FontBBox") {
      for (int& v : fontBBox) v = NextInt(err);
    } else if (key == "VVector") {
      for (int& v : vVector) v = NextInt(err);
      // Tells a vector given as 0 0 from one that is absent.
      hasVVector = TRUE;
    } else if (metricsSets != 0 || !ReadDirectionKey(key, direction[0])) {
      // Direction keywords belong to the header only for fonts that have
      // no "StartDirection" sections.
      throw new AFMParseException(err);
    }
  }
}

// ---- writing directions ----------------------------------------------------

BOOL TAfmFontMetrics::ReadDirectionKey(const std::string& key, TAfmDirectionMetrics& d) {
  constexpr int err = AFMParseException::kBadDirection;
  if (key == "UnderlinePosition") {
    d.underlinePosition = NextDouble(err);
  } else if (key == "UnderlineThickness") {
    d.underlineThickness = NextDouble(err);
  } else if (key == "ItalicAngle") {
    d.italicAngle = NextDouble(err);
  } else if (key == "CharWidth") {
    d.charWidth[0] = NextInt(err);
    d.charWidth[1] = NextInt(err);
    d.hasCharWidth = TRUE;
  } else if (key == "IsFixedPitch") {
    d.isFixedPitch = NextBool(err);
  } else {
    // Nothing was consumed, so the caller decides what an unknown keyword means: both callers
    // throw, each with its own error number.
    return FALSE;
  }
  return TRUE;
}

std::string TAfmFontMetrics::ReadAfmDirection() {
  constexpr int err = AFMParseException::kBadDirection;
  int which = NextInt(err);
  // The number is used as an index into direction, which has two elements.
  if (which != 0 && which != 1) throw new AFMParseException(err);
  for (;;) {
    std::string key = NextToken();
    if (key.empty()) throw new AFMParseException(err);
    if (key == "EndDirection") return NextToken();
    if (!ReadDirectionKey(key, direction[which])) throw new AFMParseException(err);
  }
}

// ---- character metrics -------------------------------------------------------

std::string TAfmFontMetrics::ReadAfmCharMetrics() {
  constexpr int err = AFMParseException::kBadCharMetrics;
  // The count decides how many lines are read; a file may claim anything.
  std::string countText = NextToken();
  int count = -1;
  auto [p, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
  // The whole token must be a decimal count from 0 to kMaxCharMetrics. "315x" is refused here,
  // though NextInt would read it as 315.
  if (ec != std::errc() || p != countText.data() + countText.size() || count < 0 || count > kMaxCharMetrics)
    throw new AFMParseException(err);
  charMetricsCount = count;
  charMetrics.clear();
  // Room for at most 1024 lines is set aside at first, so a large claimed count costs no memory
  // until the lines are really there.
  charMetrics.reserve(size_t(std::min(count, 1024)));

  for (int i = 0; i < count; ++i) {
    std::string line = NextToken();
    if (line.empty()) throw new AFMParseException(AFMParseException::kCharMetricsCut);
    // Fewer lines than claimed are accepted; charMetricsCount then stays larger than the size of
    // charMetrics.
    if (line == "EndCharMetrics") return NextToken();
    // NextToken has already taken the first word, so the line is put together again: "C" and "32 ;
    // WX 278 ;" become "C 32 ; WX 278 ;".
    line += ' ';
    line += RestOfLine();
    TAfmCharMetrics m;
    ReadCharLine(line, m);
    charMetrics.push_back(std::move(m));
  }
  return NextToken();
}

// One line: items of the form "key values ;".
void TAfmFontMetrics::ReadCharLine(const std::string& line, TAfmCharMetrics& m) {
  constexpr int err = AFMParseException::kBadCharMetrics;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(';', start);
    // The last item may lack its semicolon; it then runs to the end of the line, and start moves
    // past the end and stops the loop.
    if (end == std::string::npos) end = line.size();
    std::vector<std::string> item = SplitBlanks(line.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;

    const std::string& key = item[0];
    // The values after the key have the indexes 1 to n.
    size_t n = item.size() - 1;
    auto number = [&](size_t i) {
      double v;
      // The index is tested first, so a missing value throws and is never read past the end of the
      // item.
      if (i > n || !ParseDouble(item[i], v)) throw new AFMParseException(err);
      return v;
    };
    auto pair = [&](double* out) { out[0] = number(1); out[1] = number(2); };

    if (key == "C") {
      if (n < 1 || !ParseInt(item[1], m.code)) throw new AFMParseException(err);
    } else if (key == "CH") {
      if (n < 1 || !ParseHexCode(item[1], m.code)) throw new AFMParseException(err);
    } else if (key == "WX" || key == "W0X") {
      m.wx = number(1);
    } else if (key == "W1X") {
      m.w1x = number(1);
    } else if (key == "WY" || key == "W0Y") {
      m.wy = number(1);
    } else if (key == "W1Y") {
      m.w1y = number(1);
    } else if (key == "W" || key == "W0") {
      pair(m.w0);
    } else if (key == "W1") {
      pair(m.w1);
    } else if (key == "VV") {
      pair(m.vv);
    } else if (key == "N") {
      if (n < 1) throw new AFMParseException(err);
      m.name = item[1];
    } else if (key == "B") {
      for (size_t i = 0; i < 4; ++i) m.bbox[i] = number(i + 1);
    } else if (key == "L") {
      if (n < 2) throw new AFMParseException(err);
      // A line may have several of these items and each adds an entry: "L i fi" stores the
      // successor "i" and the ligature "fi".
      m.ligatures.push_back({item[1], item[2]});
    }
    // Keys of later format versions are skipped, as the format asks of readers.
  }
}

// ---- skipped sections ----------------------------------------------------------

std::string TAfmFontMetrics::ReadAfmKernData() {
  // The contents are not checked; only a missing end keyword makes the section fail.
  return SkipUntil("EndKernData", AFMParseException::kKernDataCut);
}

std::string TAfmFontMetrics::ReadAfmComposites() {
  return SkipUntil("EndComposites", AFMParseException::kCompositesCut);
}
