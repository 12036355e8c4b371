// The Windows code page (Windows-1252) and Unicode: the system's 8-bit text
// meets Unicode at the edges (fonts, key input, version resources).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The Unicode character of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same value, as Windows maps them.
uint32_t Cp1252ToUnicode(unsigned char c);

// The Windows-1252 byte of a Unicode character, or -1 when the code page has
// none.
int UnicodeToCp1252(uint32_t code);

// Windows-1252 text as UTF-8 (every byte is a character, NUL included).
std::string Cp1252ToUtf8(std::string_view text);
// Windows-1252 text as ISO Latin-1: the characters Latin-1 lacks (the
// code page's 0x80 to 0x9F) become '?'.
std::string Cp1252ToLatin1(std::string_view text);
// UTF-8 text in Windows-1252: a character the code page lacks becomes '?',
// as does each byte of a sequence that is not UTF-8 (overlong, a surrogate,
// past U+10FFFF, cut short).
std::string Utf8ToCp1252(std::string_view text);
// ISO Latin-1 text in Windows-1252: the C1 controls the code page has no
// place for (all of 0x80 to 0x9F but its five undefined bytes) become '?'.
std::string Latin1ToCp1252(std::string_view text);

// Case mapping of Windows-1252 bytes by one fixed table, the same in every
// locale: the ASCII letters, the accented Latin letters (é and É) and the
// letters of 0x8A-0x9F (š Š, œ Œ, ž Ž, ÿ Ÿ). ß, µ and every byte without a
// case answer themselves.
unsigned char Cp1252ToLower(unsigned char c);
unsigned char Cp1252ToUpper(unsigned char c);

}  // namespace qv
