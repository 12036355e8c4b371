// Checks of the text the user types, the percent-encoder of every value of
// the registration request, and the maker of the client number. The
// character tests classify bytes by the C runtime's current locale
// (platform/RuntimeLocale.h); the lead bytes of double-byte characters are
// those of the code page that follows the first "." in the locale's name
// (the system's default code page when there is none).
#pragma once

#include "platform/CString.h"

// 1 when the text is empty or all white space without a double-byte
// character; otherwise -1.
int IsBlank(const char* text);
// Zero-based position of the first "|" or "\", stepping over double-byte
// characters of the system's default code page; -1 when there is none.
int FindInvalidChar(const char* text);
// One-based position of the first digit that is not a trail byte; -1 when
// there is none.
int FindFirstDigit(const char* text);
// 1 when the text holds a letter or a lead byte of a double-byte character.
int ContainsLetter(const char* text);
// 1 when the text is empty, or holds an "@", a "." and no blank.
int IsValidEmail(const char* text);
// Replaces the text by its encoding: ASCII letters, digits and "_" stay,
// every other byte becomes "%" and two lower-case hexadecimal digits.
void UrlEncode(CString& text);
// A new client number from a new unique identifier and the names' first
// bytes; empty when no identifier could be made.
CString MakeClientNumber(const char* firstName, const char* lastName);
