/*
 * Converts between entity bytes and Unicode characters, one character per call. A reader first
 * settles the encoding, by name or from the leading bytes, then passes that code and byte order to
 * DecodeChar, which hands over to one decoder per encoding; EncodeChar mirrors this for output.
 * Nothing is remembered between calls: the caller owns the buffer, the position and the byte
 * order, so decoding resumes wherever *pos was left.
 */
#include "core/Encodings.h"

#include <strings.h>

#include <initializer_list>

namespace {

// Indexed by encoding code, so the order must match the enumerators in the header.
// EncodingFromName searches from 1, which keeps "Unknown" from matching as a name.
const char* const kNames[] = {"Unknown", "ASCII", "ISO-8859-1", "UTF-8", "UTF-16", "ISO-10646-UCS-2",
                              "ISO-10646-UCS-4"};

bool IsSurrogate(UINT c) { return c >= 0xD800 && c <= 0xDFFF; }

// Cut-short sequence: wait for more input, or at the end substitute U+FFFD
// for the bytes that are there.
bool CutShort(int length, int* pos, int* result, bool atEnd) {
  // Position and result stay untouched here, so the caller can retry from the same byte once more
  // input has arrived.
  if (!atEnd) return false;
  *result = kReplacementChar;
  *pos = length;
  return true;
}

UINT ReadUnit16(const BYTE* p, bool bigEndian) {
  return bigEndian ? (UINT(p[0]) << 8) | p[1] : (UINT(p[1]) << 8) | p[0];
}

UINT ReadUnit32(const BYTE* p, bool bigEndian) {
  if (bigEndian) return (UINT(p[0]) << 24) | (UINT(p[1]) << 16) | (UINT(p[2]) << 8) | p[3];
  return (UINT(p[3]) << 24) | (UINT(p[2]) << 16) | (UINT(p[1]) << 8) | p[0];
}

void WriteUnit16(BYTE* buffer, int* pos, UINT unit, bool bigEndian) {
  BYTE hi = BYTE(unit >> 8), lo = BYTE(unit);
  buffer[(*pos)++] = bigEndian ? hi : lo;
  buffer[(*pos)++] = bigEndian ? lo : hi;
}

}  // namespace

const char* EncodingName(UINT code) {
  return code >= 1 && code <= 6 ? kNames[code] : kNames[0];
}

UINT EncodingFromName(const char* name) {
  if (!name) return kEncodingDetect;
  if (strcasecmp(name, "US-ASCII") == 0) return kEncodingAscii;
  for (UINT code = 1; code <= 6; ++code)
    if (strcasecmp(name, kNames[code]) == 0) return code;
  return kEncodingDetect;
}

UINT DetectEncoding(const BYTE* bytes, int length, int* pos, bool* bigEndian) {
  const BYTE* b = bytes + *pos;
  int n = length - *pos;
  // Matches a pattern at the current position; -1 accepts any value, but that byte must still be
  // present. The size test comes first so that b[i] is never read past the input.
  auto starts = [&](std::initializer_list<int> pattern) {
    if (int(pattern.size()) > n) return false;
    int i = 0;
    for (int want : pattern) {
      if (want >= 0 && b[i] != want) return false;
      ++i;
    }
    return true;
  };
  *bigEndian = false;
  if (starts({0xFE, 0xFF})) {
    *bigEndian = true;
    *pos += 2;
    return kEncodingUtf16;
  }
  if (starts({0xFF, 0xFE})) {
    *pos += 2;
    return kEncodingUtf16;
  }
  if (starts({0xEF, 0xBB, 0xBF})) {
    *pos += 3;
    return kEncodingUtf8;
  }
  // From here on the patterns are an unmarked "<" in each layout. These bytes are content, so *pos
  // stays put and the character is decoded later.
  if (starts({0x00, 0x00, 0x00, 0x3C})) {
    *bigEndian = true;
    return kEncodingUcs4;
  }
  if (starts({0x3C, 0x00, 0x00, 0x00})) return kEncodingUcs4;
  // The fourth byte must be nonzero, as the second half of a real character following "<"; 00 3C
  // 00 00 falls through to UTF-8.
  if (starts({0x00, 0x3C, 0x00, -1}) && b[3] != 0) {
    *bigEndian = true;
    return kEncodingUtf16;
  }
  if (starts({0x3C, 0x00, -1}) && b[2] != 0) return kEncodingUtf16;
  return kEncodingUtf8;
}

// Strict UTF-8 after the well-formed byte sequences of the Unicode
// standard. An ill-formed sequence becomes one U+FFFD for its longest
// well-formed prefix (at least the lead byte), so the byte that broke it
// is decoded afresh and never swallowed.
bool DecodeUtf8(const BYTE* bytes, int length, int* pos, int* result, bool atEnd) {
  const BYTE* b = bytes + *pos;
  int avail = length - *pos;
  UINT lead = b[0];
  if (lead < 0x80) {
    *result = int(lead);
    *pos += 1;
    return true;
  }
  int count;  // bytes in the whole sequence
  // Only the second byte can have a narrowed range; the loop widens it again after that byte. E0
  // 80 therefore fails at once: E0 becomes U+FFFD, and 80 becomes another on the next call.
  UINT lo = 0x80, hi = 0xBF;  // range of the second byte
  UINT ch;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    ch = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    ch = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    // A continuation byte without a lead, C0/C1 (always overlong), F5-FF.
    *result = kReplacementChar;
    *pos += 1;
    return true;
  }
  for (int i = 1; i < count; ++i) {
    // Reached only when the bytes so far are well formed. E2 82 at the end of a chunk waits for
    // more, while E2 41 is replaced immediately.
    if (i >= avail) return CutShort(length, pos, result, atEnd);
    UINT c = b[i];
    if (c < lo || c > hi) {
      *result = kReplacementChar;
      *pos += i;
      return true;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    ch = (ch << 6) | (c & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  *result = int(ch);
  *pos += count;
  return true;
}

bool DecodeUtf16(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd) {
  const BYTE* b = bytes + *pos;
  int avail = length - *pos;
  if (avail < 2) return CutShort(length, pos, result, atEnd);
  UINT first = ReadUnit16(b, bigEndian);
  if (!IsSurrogate(first)) {
    *result = int(first);
    *pos += 2;
    return true;
  }
  if (first >= 0xDC00) {  // a low surrogate without a high one
    *result = kReplacementChar;
    *pos += 2;
    return true;
  }
  // CutShort is not used here because it would consume everything left. With three bytes
  // remaining, only the high surrogate is replaced and the odd byte is left for the next call.
  if (avail < 4) {
    if (!atEnd) return false;
    *result = kReplacementChar;  // unpaired; what follows is decoded afresh
    *pos += 2;
    return true;
  }
  // A unit that is not a low surrogate stays unread, since it may be a character itself. For D83D
  // DE00 the halves give 0x3D << 10 plus 0x200, or 0xF600, and adding 0x10000 yields U+1F600.
  UINT second = ReadUnit16(b + 2, bigEndian);
  if (second < 0xDC00 || second > 0xDFFF) {
    *result = kReplacementChar;
    *pos += 2;
    return true;
  }
  *result = int(0x10000 + ((first & 0x3FF) << 10) + (second & 0x3FF));
  *pos += 4;
  return true;
}

bool DecodeUcs2(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd) {
  if (length - *pos < 2) return CutShort(length, pos, result, atEnd);
  UINT unit = ReadUnit16(bytes + *pos, bigEndian);
  *result = IsSurrogate(unit) ? kReplacementChar : int(unit);
  *pos += 2;
  return true;
}

bool DecodeUcs4(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd) {
  if (length - *pos < 4) return CutShort(length, pos, result, atEnd);
  UINT unit = ReadUnit32(bytes + *pos, bigEndian);
  *result = unit > 0x10FFFF || IsSurrogate(unit) ? kReplacementChar : int(unit);
  *pos += 4;
  return true;
}

bool DecodeChar(UINT code, const BYTE* bytes, int length, int* pos, int* result, bool bigEndian,
                bool atEnd) {
  // The decoders count on this check: DecodeUtf8 reads its lead byte without testing the length,
  // so a direct caller must ensure *pos is below length.
  if (*pos >= length) return false;
  switch (code) {
    case kEncodingUtf8: return DecodeUtf8(bytes, length, pos, result, atEnd);
    case kEncodingUtf16: return DecodeUtf16(bytes, length, pos, result, bigEndian, atEnd);
    case kEncodingUcs2: return DecodeUcs2(bytes, length, pos, result, bigEndian, atEnd);
    case kEncodingUcs4: return DecodeUcs4(bytes, length, pos, result, bigEndian, atEnd);
    default:
      *result = bytes[(*pos)++];
      return true;
  }
}

void EncodeUtf8(BYTE* buffer, int* pos, UINT ch) {
  if (ch < 0x80) {
    buffer[(*pos)++] = BYTE(ch);
    return;
  }
  int count = ch < 0x800 ? 2 : ch < 0x10000 ? 3 : ch < 0x200000 ? 4 : ch < 0x4000000 ? 5 : ch < 0x80000000 ? 6 : 0;
  if (count == 0) return;
  static const BYTE kLeadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  // Fills the continuation bytes from last to first, so the bits left in ch are those that fit
  // beside the lead mark. U+20AC writes AC, then 82, and the remaining 2 makes the lead E2.
  for (int i = count - 1; i > 0; --i) {
    buffer[*pos + i] = BYTE(0x80 | (ch & 0x3F));
    ch >>= 6;
  }
  buffer[*pos] = BYTE(kLeadMark[count] | ch);
  *pos += count;
}

void EncodeUtf16(BYTE* buffer, int* pos, UINT ch, bool bigEndian) {
  if (ch < 0x10000) {
    WriteUnit16(buffer, pos, ch, bigEndian);
  } else if (ch <= 0x10FFFF) {
    // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
    // DE00.
    ch -= 0x10000;
    WriteUnit16(buffer, pos, 0xD800 + (ch >> 10), bigEndian);
    WriteUnit16(buffer, pos, 0xDC00 + (ch & 0x3FF), bigEndian);
  }
}

void EncodeUcs2(BYTE* buffer, int* pos, UINT ch, bool bigEndian) {
  if (ch <= 0xFFFF) WriteUnit16(buffer, pos, ch, bigEndian);
}

void EncodeUcs4(BYTE* buffer, int* pos, UINT ch, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    // Big-endian shifts run 24, 16, 8, 0; little-endian ones run 0, 8, 16, 24.
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    buffer[(*pos)++] = BYTE(ch >> shift);
  }
}

// No status is returned: an unchanged *pos is how a caller can tell that the character could not
// be written.
void EncodeChar(UINT code, BYTE* buffer, int* pos, UINT ch, bool bigEndian) {
  switch (code) {
    case kEncodingUtf8: EncodeUtf8(buffer, pos, ch); break;
    case kEncodingUtf16: EncodeUtf16(buffer, pos, ch, bigEndian); break;
    case kEncodingUcs2: EncodeUcs2(buffer, pos, ch, bigEndian); break;
    case kEncodingUcs4: EncodeUcs4(buffer, pos, ch, bigEndian); break;
    default: buffer[(*pos)++] = BYTE(ch); break;
  }
}
