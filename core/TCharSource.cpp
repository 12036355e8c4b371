#include "core/TCharSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Encodings.h"
#include "platform/CodePage.h"

IMPLEMENT_DYNAMIC(TCharSource, CObject)
IMPLEMENT_DYNAMIC(TBufferedCharSource, TCharSource)
IMPLEMENT_DYNAMIC(TFileCharSource, TBufferedCharSource)
IMPLEMENT_DYNAMIC(TStringCharSource, TBufferedCharSource)
IMPLEMENT_DYNAMIC(TDecodingCharSource, TCharSource)

int TCharSource::ReadCharFromSource(int* ch) {
  for (;;) {
    if (!ReadRawChar(ch)) return 0;
    if (*ch == '\n' && m_afterCR) {  // the LF of a CR LF already delivered
      m_afterCR = false;
      continue;
    }
    m_afterCR = *ch == '\r';
    if (m_afterCR) *ch = '\n';
    if (*ch == '\n') ++m_line;
    return 1;
  }
}

const char* TCharSource::GetEncodingName() const { return EncodingName(m_encoding); }

UINT TCharSource::SetEncodingByName(const char* name) {
  m_windowEnd = m_window;
  UINT named = EncodingFromName(name);
  // Every 8-bit entity is detected as UTF-8, so a declaration of one of the
  // two 8-bit encodings is taken as it stands: read one byte per character.
  bool eightBit = named == kEncodingLatin1 || named == kEncodingAscii;
  if (m_encoding == kEncodingUtf8 && eightBit) m_encoding = named;
  m_encoding = m_encoding != kEncodingDetect && named != m_encoding ? kEncodingDetect : named;
  return m_encoding;
}

TBufferedCharSource::TBufferedCharSource() { m_encoding = kEncodingLatin1; }

bool TBufferedCharSource::EnsureData() {
  CloseWindow();
  if (m_pos < m_fill) return true;
  Refill();
  if (m_fill <= 0) {
    m_fill = 0;
    m_pos = 0;
    return false;
  }
  m_pos = 0;
  return true;
}

int TBufferedCharSource::ReadRawChar(int* ch) {
  if (!EnsureData()) return 0;
  *ch = m_buffer[size_t(m_pos++)];
  m_window = m_buffer.data() + m_pos;
  m_windowEnd = m_buffer.data() + m_fill;
  return 1;
}

TFileCharSource::TFileCharSource(FILE* file, const char* name) : m_file(file) {
  SetName(name);
  m_buffer.resize(kBlockSize);
}

TFileCharSource::~TFileCharSource() {
  if (m_file) fclose(m_file);
}

void TFileCharSource::Refill() {
  m_fill = m_file ? int(fread(m_buffer.data(), 1, kBlockSize, m_file)) : 0;
}

TStringCharSource::TStringCharSource(const char* text, const char* name)
    : TStringCharSource(text, text ? int(strlen(text)) : 0, name) {}

TStringCharSource::TStringCharSource(const char* bytes, int length, const char* name) {
  SetName(name);
  // As bytes, so the copy is one block move rather than a conversion per byte.
  const auto* first = reinterpret_cast<const BYTE*>(bytes);
  if (bytes && length > 0) m_buffer.assign(first, first + length);
  m_fill = int(m_buffer.size());
}

void TStringCharSource::Refill() {
  std::vector<BYTE>().swap(m_buffer);
  m_fill = 0;
}

TDecodingCharSource::TDecodingCharSource(std::unique_ptr<TBufferedCharSource> inner)
    : m_inner(std::move(inner)) {
  m_deliversUnicode = true;
  if (m_inner) SetName(m_inner->GetName());
}

// Detection looks at the first bytes of the entity. A code set back to 0
// later (a declaration that named another encoding) is decided at the
// current position, where no byte-order mark or "<" pattern stands: UTF-8.
void TDecodingCharSource::ChooseEncoding(const BYTE* bytes, int length, int* pos) {
  if (m_started) {
    m_encoding = kEncodingUtf8;
    return;
  }
  m_encoding = DetectEncoding(bytes, length, pos, &m_bigEndian);
  m_started = true;
}

// The characters ReadChar took from the window are read: the inner
// position moves past them.
void TDecodingCharSource::CloseWindow() {
  m_inner->SetPos(m_windowPos + int(m_window - m_windowBase) * m_windowUnit);
  m_window = m_windowEnd = m_windowBase = nullptr;
}

namespace {

// The code unit of a 16- or 32-bit form at `at`.
UINT UnitAt(const BYTE* at, int unit, bool bigEndian) {
  if (unit == 2) return bigEndian ? UINT(at[0]) << 8 | at[1] : UINT(at[1]) << 8 | at[0];
  return bigEndian ? UINT(at[0]) << 24 | UINT(at[1]) << 16 | UINT(at[2]) << 8 | at[3]
                   : UINT(at[3]) << 24 | UINT(at[2]) << 16 | UINT(at[1]) << 8 | at[0];
}

}  // namespace

// In a 16- or 32-bit form, decodes the ASCII characters from `pos` on (a
// unit below 0x80 is a whole character in each) into the window, up to a
// block at a time, so that ReadChar takes them without a call each. It
// stops where ReadChar would leave the window anyway (a line end, a
// character outside ASCII), so no character is decoded twice.
void TDecodingCharSource::DecodeAhead(const BYTE* bytes, int fill, int pos) {
  constexpr int kAhead = 4096;
  const int unit = m_encoding == kEncodingUcs4 ? 4 : 2;
  if (m_ahead.empty()) m_ahead.resize(kAhead);
  int n = 0;
  for (int at = pos; n < kAhead && fill - at >= unit; at += unit) {
    UINT c = UnitAt(bytes + at, unit, m_bigEndian);
    if (c >= 0x80 || c == '\r' || c == '\n') break;
    m_ahead[size_t(n++)] = BYTE(c);
  }
  if (n == 0) return;
  m_windowBase = m_window = m_ahead.data();
  m_windowEnd = m_window + n;
  m_windowPos = pos;
  m_windowUnit = unit;
}

int TDecodingCharSource::ReadRawChar(int* ch) {
  if (!m_inner) return 0;
  if (m_window) CloseWindow();
  if (m_carryCount == 0) {
    if (!m_inner->EnsureData()) return 0;
    const BYTE* bytes = m_inner->GetBuffer();
    int fill = m_inner->GetFill();
    int pos = m_inner->GetPos();
    // Most characters of most documents: ASCII in an 8-bit form.
    if (bytes[pos] < 0x80 && (m_encoding == kEncodingUtf8 || m_encoding == kEncodingLatin1)) {
      *ch = bytes[pos];
      m_inner->SetPos(pos + 1);
      // The rest of the fill is read through the window while it is ASCII.
      m_windowBase = m_window = bytes + pos + 1;
      m_windowEnd = bytes + fill;
      m_windowPos = pos + 1;
      m_windowUnit = 1;
      return 1;
    }
    // ASCII in a 16- or 32-bit form: the character, and those after it
    // decoded ahead.
    const bool wide = m_encoding == kEncodingUtf16 || m_encoding == kEncodingUcs2 || m_encoding == kEncodingUcs4;
    if (wide && m_started) {
      const int unit = m_encoding == kEncodingUcs4 ? 4 : 2;
      if (fill - pos >= unit && UnitAt(bytes + pos, unit, m_bigEndian) < 0x80) {
        *ch = int(UnitAt(bytes + pos, unit, m_bigEndian));
        m_inner->SetPos(pos + unit);
        DecodeAhead(bytes, fill, pos + unit);
        return 1;
      }
    }
    bool detectFromCarry = !m_started && m_encoding == kEncodingDetect && fill - pos < 4;
    if (!detectFromCarry) {
      if (m_encoding == kEncodingDetect) ChooseEncoding(bytes, fill, &pos);
      m_started = true;
      if (pos < fill && DecodeChar(m_encoding, bytes, fill, &pos, ch, m_bigEndian, false)) {
        m_inner->SetPos(pos);
        return 1;
      }
    }
    // The character (or the bytes detection needs) runs past this fill.
    m_carryCount = fill - pos;
    memcpy(m_carry, bytes + pos, size_t(m_carryCount));
    m_inner->SetPos(fill);
    m_carriedFromFill = m_carryCount;
  }
  return ReadThroughCarry(ch);
}

// Decodes from the carried bytes, topped up from the following fills to
// four bytes: the longest sequence a decoder waits for. With four bytes, or
// at the end of the input, every decoder decides.
int TDecodingCharSource::ReadThroughCarry(int* ch) {
  for (;;) {
    while (m_carryCount < 4) {
      // An exhausted source keeps no fill to give bytes back to.
      if (!m_inner->EnsureData()) {
        m_carriedFromFill = 0;
        break;
      }
      int pos = m_inner->GetPos();
      if (pos == 0) m_carriedFromFill = 0;  // a fresh fill
      m_carry[m_carryCount++] = m_inner->GetBuffer()[pos];
      m_inner->SetPos(pos + 1);
      ++m_carriedFromFill;
    }
    if (m_carryCount == 0) return 0;
    int pos = 0;
    if (m_encoding == kEncodingDetect) ChooseEncoding(m_carry, m_carryCount, &pos);
    m_started = true;
    bool decoded = pos == 0 && DecodeChar(m_encoding, m_carry, m_carryCount, &pos, ch, m_bigEndian, true);
    // After a byte-order mark, top up again before decoding.
    m_carryCount -= pos;
    memmove(m_carry, m_carry + pos, size_t(m_carryCount));
    m_carriedFromFill = std::min(m_carriedFromFill, m_carryCount);
    if (decoded) {
      if (m_carryCount > 0 && m_carryCount == m_carriedFromFill) {
        m_inner->SetPos(m_inner->GetPos() - m_carryCount);
        m_carryCount = m_carriedFromFill = 0;
      }
      return 1;
    }
  }
}

// ----- TCodePageCharSource -----

IMPLEMENT_DYNAMIC(TCodePageCharSource, TCharSource)

TCodePageCharSource::TCodePageCharSource(std::unique_ptr<TBufferedCharSource> bytes, std::function<void()> unmapped)
    : m_decoded(std::move(bytes)), m_unmapped(std::move(unmapped)) {
  SetName(m_decoded.GetName());
  m_encoding = kEncodingLatin1;
}

bool TCodePageCharSource::StartsWithByteOrderMark(TBufferedCharSource& bytes) {
  if (!bytes.EnsureData()) return false;
  const BYTE* b = bytes.GetBuffer() + bytes.GetPos();
  const int n = bytes.GetFill() - bytes.GetPos();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
  return n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE));
}

int TCodePageCharSource::ReadRawChar(int* ch) {
  int code = 0;
  if (!m_decoded.ReadChar(&code)) return 0;
  const int byte = qv::UnicodeToCp1252(uint32_t(code));
  if (byte >= 0) {
    *ch = byte;
    return 1;
  }
  *ch = '?';
  if (m_unmapped) std::exchange(m_unmapped, nullptr)();
  return 1;
}
