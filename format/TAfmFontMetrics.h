// Reader of Adobe Font Metrics files (the keywords of format version 4.x).
// The Select PostScript Font dialog reads a metrics file with it and offers
// the font under the FontName found there. It keeps the global font
// information, the writing-direction metrics and the character metrics;
// kerning and composite data are skipped.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/CException.h"
#include "platform/CString.h"
#include "platform/wintypes.h"

// Thrown (as a pointer, like every exception of the system) inside the
// reader when a file breaks the format; ReadAfmFile catches every one itself
// and answers 0, so none ever reaches a caller.
class AFMParseException : public CException {
  DECLARE_DYNAMIC(AFMParseException)

 public:
  enum {
    kCannotOpen = 2,      // the file cannot be opened
    kNotAfm = 3,          // no "StartFontMetrics" first, or no "EndFontMetrics" before the end
    kBadHeaderKey = 4,    // a header keyword outside the format's list
    kBadDirection = 5,    // error in a "StartDirection" section
    kBadCharMetrics = 6,  // bad count or bad item in the character metrics
    kCharMetricsCut = 7,  // the file ends inside the character metrics
    kKernDataCut = 7,     // kerning data without "EndKernData"
    kCompositesCut = 8,   // composites without "EndComposites"
  };

  explicit AFMParseException(int error) : error_(error) {}
  int GetError() const { return error_; }
  // It carries no message text: GetErrorMessage answers FALSE.

 private:
  int error_;
};

// Metrics of one writing direction (0 horizontal, 1 vertical).
struct TAfmDirectionMetrics {
  double underlinePosition = 0.0;
  double underlineThickness = 0.0;
  double italicAngle = 0.0;
  int charWidth[2] = {0, 0};
  BOOL hasCharWidth = FALSE;
  BOOL isFixedPitch = FALSE;
};

struct TAfmLigature {
  std::string successor;
  std::string ligature;
};

// One line of the character metrics.
struct TAfmCharMetrics {
  int code = -1;             // "C" (decimal) or "CH" (hexadecimal); -1 unencoded
  double wx = 0.0;           // "WX" or "W0X"
  double w1x = 0.0;          // "W1X"
  double wy = 0.0;           // "WY" or "W0Y"
  double w1y = 0.0;          // "W1Y"
  double w0[2] = {0, 0};     // "W" or "W0"
  double w1[2] = {0, 0};     // "W1"
  double vv[2] = {0, 0};     // "VV"
  std::string name;          // "N"
  double bbox[4] = {0, 0, 0, 0};  // "B": left, bottom, right, top
  std::vector<TAfmLigature> ligatures;  // "L"
};

class TAfmFontMetrics {
 public:
  // The reader accepts at most this many character lines, whatever the file claims.
  static constexpr int kMaxCharMetrics = 65535;

  TAfmFontMetrics(const char* metricsPath, const char* outlinePath, int size);
  ~TAfmFontMetrics();
  TAfmFontMetrics(const TAfmFontMetrics&) = delete;
  TAfmFontMetrics& operator=(const TAfmFontMetrics&) = delete;

  // Reads the metrics file: 1 on success, 0 on any failure (what was read so
  // far stays). The error number of the last failure is kept for diagnosis.
  BOOL ReadAfmFile();
  CString GetFontName() const { return fontName; }
  int GetLastError() const { return lastError_; }

  CString metricsPath;
  CString outlinePath;
  int size;

  double formatVersion = 0.0;

  CString fontName, fullName, familyName, weight, version, notice;
  CString encodingScheme, characterSet, comments;
  int fontBBox[4] = {0, 0, 0, 0};

  int mappingScheme = -1;
  int escChar = -1;
  int characters = -1;
  BOOL isBaseFont = TRUE;
  int vVector[2] = {0, 0};
  BOOL hasVVector = FALSE;
  BOOL isFixedV = FALSE;
  BOOL isCIDFont = FALSE;

  double capHeight = -1.0;
  double xHeight = -1.0;
  double ascender = -1.0;
  double descender = -1.0;
  double stdHW = -1.0;
  double stdVW = -1.0;
  int metricsSets = 0;

  TAfmDirectionMetrics direction[2];

  // The count given after "StartCharMetrics" and the lines actually read
  // (never more than the count).
  int charMetricsCount = 0;
  std::vector<TAfmCharMetrics> charMetrics;

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  // Section readers; each returns the first keyword it does not consume.
  std::string ReadAfmHeader();
  std::string ReadAfmCharMetrics();
  std::string ReadAfmKernData();
  std::string ReadAfmComposites();
  std::string ReadAfmDirection();

  BOOL ReadDirectionKey(const std::string& key, TAfmDirectionMetrics& d);
  void ReadCharLine(const std::string& line, TAfmCharMetrics& m);

  // Tokens: a run of non-space characters after white space; empty at the end.
  std::string NextToken();
  // The rest of the current line without its leading and trailing blanks.
  std::string RestOfLine();
  std::string SkipUntil(const char* endKey, int error);
  int NextInt(int error);
  double NextDouble(int error);
  BOOL NextBool(int error);

  std::unique_ptr<std::FILE, FileCloser> file_;
  int lastError_ = 0;
};
