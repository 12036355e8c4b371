// Character sources: objects that deliver the characters of one file or
// one text, one at a time, and count its lines. Byte sources deliver bytes
// unchanged (the TeX reader); a decoding source detects and applies the XML
// encodings over a byte source and delivers Unicode characters.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/wintypes.h"

class TCharSource : public CObject {
  DECLARE_DYNAMIC(TCharSource)

 public:
  TCharSource() = default;
  TCharSource(const TCharSource&) = delete;
  TCharSource& operator=(const TCharSource&) = delete;

  // Stores the next character and answers 1, or answers 0 when the source
  // is exhausted. Line ends follow XML's rule: CR LF and a lone CR are
  // delivered as one line feed, also when a fill boundary splits CR and LF.
  // A character of the window is taken here, without a call per character.
  int ReadChar(int* ch) {
    if (m_window < m_windowEnd && *m_window < 0x80 && *m_window != '\r' && *m_window != '\n') {
      *ch = *m_window++;
      m_afterCR = false;
      return 1;
    }
    return ReadCharFromSource(ch);
  }

  // The characters ahead that ReadChar takes without a call, as bytes
  // (ReadChar itself checks each for ASCII and line ends); empty when there
  // are none. A reader may take any number of the leading ASCII ones that
  // are no line end at once with TakeWindow, as ReadChar would one by one.
  const BYTE* GetWindow() const { return m_window; }
  const BYTE* GetWindowEnd() const { return m_windowEnd; }
  void TakeWindow(const BYTE* to) {
    if (to <= m_window) return;
    m_window = to;
    m_afterCR = false;
  }
  // Puts the character last taken from the window, at `at`, back into it;
  // false (and nothing done) when the window has moved on since.
  bool GiveBackToWindow(const BYTE* at) {
    if (!at || m_window != at + 1) return false;
    m_window = at;
    return true;
  }

  void SetName(const char* name) { m_name = name; }
  const CString& GetName() const { return m_name; }

  // The address whose rights what this source delivers has (RightsUrl,
  // HostServices.h): empty for a document's own text; the reader sets it
  // on what it read from elsewhere and on the sources pushed over that.
  void SetSourceUrl(const char* url) { m_sourceUrl = url ? url : ""; }
  const CString& GetSourceUrl() const { return m_sourceUrl; }

  // An opaque word kept for the TeX reader; never read here.
  void SetNestingLevel(UINT_PTR level) { m_nestingLevel = level; }
  UINT_PTR GetNestingLevel() const { return m_nestingLevel; }

  UINT GetEncoding() const { return m_encoding; }
  const char* GetEncodingName() const;

  // Takes the code of `name` when it agrees with the code the source
  // already has (or the source has none yet), or names ISO-8859-1 or ASCII
  // for a source read as UTF-8; otherwise the code becomes 0, so that a
  // decoding source detects again. Answers the new code.
  UINT SetEncodingByName(const char* name);

  // Line number of the character last delivered; 1 at first.
  int GetLine() const { return m_line; }

  // True when the codes delivered are Unicode characters (a decoding
  // source) rather than bytes of the Windows code page (byte sources).
  bool DeliversUnicode() const { return m_deliversUnicode; }

 protected:
  // The next character before line ends are normalised.
  virtual int ReadRawChar(int* ch) = 0;

  UINT m_encoding = 0;
  bool m_deliversUnicode = false;
  // Bytes ahead that are characters as they stand (ASCII in an 8-bit
  // encoding), which ReadChar takes itself; set by a subclass over its
  // buffer (or over characters it decoded ahead), which must take the bytes
  // taken into account at its next ReadRawChar. A change of encoding closes
  // the window (its end moves to its start).
  const BYTE* m_window = nullptr;
  const BYTE* m_windowEnd = nullptr;

 private:
  UINT_PTR m_nestingLevel = 0;
  CString m_name;
  CString m_sourceUrl;
  int m_line = 1;
  bool m_afterCR = false;  // the last character delivered came from a CR

  int ReadCharFromSource(int* ch);
};

// A source over a byte buffer that a subclass refills.
class TBufferedCharSource : public TCharSource {
  DECLARE_DYNAMIC(TBufferedCharSource)

 public:
  TBufferedCharSource();

  // Answers true while bytes remain; when all are read, refills the buffer
  // and answers false when nothing was left to read.
  bool EnsureData();

  // The buffer as filled last, for a decoding source reading through it.
  // The position counts the bytes ReadChar took from the window.
  const BYTE* GetBuffer() const { return m_buffer.data(); }
  int GetFill() const { return m_fill; }
  int GetPos() const { return m_window ? int(m_window - m_buffer.data()) : m_pos; }
  void SetPos(int pos) {
    CloseWindow();
    m_pos = pos;
  }

 protected:
  // Delivers one byte and opens the window over the rest of the fill, so
  // that the bytes after it are taken without a call each: a byte source
  // delivers every byte as it stands, and ReadChar itself leaves the window
  // at a line end or a byte outside ASCII.
  int ReadRawChar(int* ch) override;

  // Refills m_buffer and sets m_fill; m_fill 0 when nothing is left.
  virtual void Refill() = 0;

  std::vector<BYTE> m_buffer;
  int m_fill = 0;
  int m_pos = 0;

 private:
  // Moves the position past the bytes taken from the window, and closes it.
  void CloseWindow() {
    if (!m_window) return;
    m_pos = int(m_window - m_buffer.data());
    m_window = m_windowEnd = nullptr;
  }
};

// Reads an open file in blocks of 4096 bytes and closes it at the end. A
// file that cannot be read ends like an exhausted one.
class TFileCharSource : public TBufferedCharSource {
  DECLARE_DYNAMIC(TFileCharSource)

 public:
  static constexpr int kBlockSize = 4096;
  TFileCharSource(FILE* file, const char* name);
  ~TFileCharSource() override;

 protected:
  void Refill() override;

 private:
  FILE* m_file;
};

// Reads a private copy of a text (its bytes without the terminating zero).
class TStringCharSource : public TBufferedCharSource {
  DECLARE_DYNAMIC(TStringCharSource)

 public:
  TStringCharSource(const char* text, const char* name);
  TStringCharSource(const char* bytes, int length, const char* name);

 protected:
  void Refill() override;
};

// Decodes the bytes of an inner byte source as an XML entity: detects the
// encoding from the first bytes (encoding code 0 until then), keeps its own
// byte order, and completes a character whose bytes a fill boundary splits.
class TDecodingCharSource : public TCharSource {
  DECLARE_DYNAMIC(TDecodingCharSource)

 public:
  explicit TDecodingCharSource(std::unique_ptr<TBufferedCharSource> inner);

  bool IsBigEndian() const { return m_bigEndian; }

 protected:
  int ReadRawChar(int* ch) override;

 private:
  void ChooseEncoding(const BYTE* bytes, int length, int* pos);
  int ReadThroughCarry(int* ch);
  void CloseWindow();
  void DecodeAhead(const BYTE* bytes, int fill, int pos);

  std::unique_ptr<TBufferedCharSource> m_inner;
  bool m_bigEndian = false;
  bool m_started = false;  // the encoding was chosen once from the first bytes
  // Bytes taken from the inner source but not yet decoded: the start of a
  // character cut by a fill boundary, or the first bytes of a short entity.
  BYTE m_carry[8];
  int m_carryCount = 0;
  // How many of the carried bytes, the last ones, came from the inner
  // source's current fill: bytes left over after a character is decoded
  // go back there when all of them did, so the next characters are read
  // from the fill again rather than through the carry one by one.
  int m_carriedFromFill = 0;
  // The window's first byte stands for the character at m_windowPos of the
  // inner fill, each window byte for m_windowUnit bytes there: 1 over the
  // fill itself (8-bit forms), 2 or 4 over m_ahead, where the ASCII
  // characters of a 16- or 32-bit form are decoded ahead.
  const BYTE* m_windowBase = nullptr;
  int m_windowPos = 0;
  int m_windowUnit = 1;
  std::vector<BYTE> m_ahead;
};

// Text whose byte-order mark names its encoding, given as the bytes of
// Windows-1252 that the TeX reader reads: the mark is dropped and the rest
// decoded. A character that code page has no byte for is given as "?",
// and the first one is told to `unmapped` (once per source).
class TCodePageCharSource : public TCharSource {
  DECLARE_DYNAMIC(TCodePageCharSource)

 public:
  TCodePageCharSource(std::unique_ptr<TBufferedCharSource> bytes, std::function<void()> unmapped);

  // Whether the bytes the source holds begin with a byte-order mark (of
  // UTF-8, UTF-16 or UCS-4); reads its first fill.
  static bool StartsWithByteOrderMark(TBufferedCharSource& bytes);

 protected:
  int ReadRawChar(int* ch) override;

 private:
  TDecodingCharSource m_decoded;
  std::function<void()> m_unmapped;
};
