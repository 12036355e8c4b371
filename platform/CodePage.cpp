/*
 * Converts 8-bit Windows text to and from Unicode, UTF-8 and Latin-1, and maps its case. One
 * 32-entry table serves both directions: Cp1252ToUnicode indexes it and UnicodeToCp1252 searches
 * it, and the string conversions go through these two. The decoding conversions put '?' for what
 * has no byte, so they never fail. CharLowerBuff and CharUpperBuff apply the same case mapping in
 * place.
 */
#include "platform/CodePage.h"

#include "platform/winuser.h"

namespace qv {
namespace {

// Windows-1252 bytes 0x80-0x9F; the others are Latin-1.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

uint32_t Cp1252ToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

int UnicodeToCp1252(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return int(code);
  // The high block's characters lie between U+0081 and U+2122 (TM).
  if (code > 0x2122) return -1;
  // The position in the table gives the byte: U+20AC is entry 0 and answers 0x80, U+2122 is entry
  // 25 and answers 0x99.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == code) return 0x80 + i;
  return -1;
}

unsigned char Cp1252ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Upper and lower case lie 32 apart here, so 0xC9 becomes 0xE9. 0xD7 is the multiplication sign,
  // not a letter; its counterpart 0xF7, the division sign, is left out in Cp1252ToUpper.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

unsigned char Cp1252ToUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char byte : text) {
    const uint32_t c = Cp1252ToUnicode(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: 0xE9 becomes 0xC3 0xA9.
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      // Three bytes are enough for the rest, as the table goes no higher than U+2122.
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::string Cp1252ToLatin1(std::string_view text) {
  std::string latin1(text);
  for (char& byte : latin1)
    if (static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) < 0xA0) byte = '?';
  return latin1;
}

namespace {

char Cp1252Or(uint32_t code) {
  const int c = UnicodeToCp1252(code);
  return c < 0 ? '?' : char(c);
}

// The length of the UTF-8 sequence at the start of the text and its
// character, or 0 when it is no well-formed sequence.
size_t DecodeUtf8(std::string_view text, uint32_t* code) {
  // The text must not be empty, since its first byte is read unchecked; Utf8ToCp1252 sees to that.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t c = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: 0xE2 0x82 0xAC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // A value below the least one for its length is an overlong form: 0xC0 0x80 decodes to 0, under
  // 0x80, and is refused.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return length;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // A run of ASCII is the same in both.
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    out.append(text.data(), ascii);
    text.remove_prefix(ascii);
    if (text.empty()) break;
    uint32_t code = 0;
    const size_t n = DecodeUtf8(text, &code);
    out += n ? Cp1252Or(code) : '?';
    // A bad sequence gives up one byte only, so decoding picks up again at the next byte and the
    // loop always moves on.
    text.remove_prefix(n ? n : 1);
  }
  return out;
}

std::string Latin1ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) out += Cp1252Or(static_cast<unsigned char>(byte));
  return out;
}

}  // namespace qv

DWORD CharLowerBuff(LPSTR text, DWORD length) {
  if (!text) return 0;
  // The length alone ends the loop; a zero byte inside it does not.
  for (DWORD i = 0; i < length; ++i) text[i] = char(qv::Cp1252ToLower(static_cast<unsigned char>(text[i])));
  return length;
}

DWORD CharUpperBuff(LPSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = char(qv::Cp1252ToUpper(static_cast<unsigned char>(text[i])));
  return length;
}
