/*
 * Checks typed text, percent-encodes request values and makes client numbers. The scanning checks
 * walk byte by byte and treat a lead byte and its trail byte as one character, because a trail
 * byte can have the value of an ordinary ASCII character. The checks accept a null pointer and
 * give it a fixed result.
 */
#include "registrar/TextChecks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/RuntimeLocale.h"
#include "platform/objbase.h"

namespace {

// The number after the first "." of the locale's name; 0 (the system's
// default code page) without one.
UINT LocaleCodePage() {
  const char* dot = std::strchr(qv::GetRuntimeLocale(), '.');
  // A name ending in ".1252" gives 1252; after ".UTF-8" strtoul finds no digits and gives 0, which
  // equals CP_ACP.
  return dot ? UINT(std::strtoul(dot + 1, nullptr, 10)) : CP_ACP;
}

// Plain char may be signed; without the cast, bytes from 0x80 up would turn negative in the
// classification calls.
BYTE At(const char* text, size_t i) { return static_cast<BYTE>(text[i]); }

CString Hex(BYTE b) {
  char s[4];
  std::snprintf(s, sizeof s, "%x", unsigned(b));
  return CString(s);
}

}  // namespace

int IsBlank(const char* text) {
  if (!text) return 1;
  UINT codePage = LocaleCodePage();
  int result = 1;
  for (size_t i = 0; text[i]; ++i) {
    BYTE b = At(text, i);
    if (IsDBCSLeadByteEx(codePage, b)) {
      result = -1;
      // A lead byte at the very end has no trail byte, and stepping on would pass the terminating
      // null.
      if (!text[i + 1]) break;
      ++i;
    } else if (!qv::RuntimeIsSpace(b)) {
      result = -1;
    }
  }
  return result;
}

int FindInvalidChar(const char* text) {
  if (!text) return -1;
  for (size_t i = 0; text[i]; ++i) {
    BYTE b = At(text, i);
    // In code page 932 a character such as 0x83 0x5C ends in the byte of "\", so skipping the pair
    // avoids a false match.
    if (IsDBCSLeadByte(b)) {
      if (!text[i + 1]) break;
      ++i;
      continue;
    }
    if (b == '|' || b == '\\') return int(i);
  }
  return -1;
}

int FindFirstDigit(const char* text) {
  if (!text) return -1;
  UINT codePage = LocaleCodePage();
  for (size_t i = 0; text[i]; ++i) {
    BYTE b = At(text, i);
    if (IsDBCSLeadByteEx(codePage, b)) {
      if (!text[i + 1]) break;
      ++i;
      continue;
    }
    // The result counts from 1: "ab3" gives 3.
    if (qv::RuntimeIsDigit(b)) return int(i) + 1;
  }
  return -1;
}

int ContainsLetter(const char* text) {
  if (!text) return 0;
  UINT codePage = LocaleCodePage();
  for (size_t i = 0; text[i]; ++i) {
    BYTE b = At(text, i);
    if (IsDBCSLeadByteEx(codePage, b) || qv::RuntimeIsAlpha(b)) return 1;
  }
  return 0;
}

int IsValidEmail(const char* text) {
  if (!text || !*text) return 1;
  return std::strchr(text, '@') && std::strchr(text, '.') && !std::strchr(text, ' ') ? 1 : 0;
}

void UrlEncode(CString& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size_t(text.GetLength()) * 3);
  for (char c : text.str()) {
    auto b = static_cast<unsigned char>(c);
    // Fixed ASCII ranges keep the encoding independent of the locale: "a-b" becomes "a%2db"
    // everywhere.
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_') {
      out += c;
      continue;
    }
    out += '%';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  text = CString(std::move(out));
}

CString MakeClientNumber(const char* firstName, const char* lastName) {
  GUID guid{};
  // The text form of a GUID has 38 characters, and the terminating null makes 39.
  wchar_t wide[39];
  if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, wide, 39) == 0) return CString();
  CString digits;
  for (const wchar_t* p = wide; *p; ++p)
    if (*p != L'{' && *p != L'}' && *p != L'-') digits += char(*p);
  CString number = digits.Right(15);
  const char* last = lastName ? lastName : "";
  const char* first = firstName ? firstName : "";
  if (last[0] && last[1]) {
    // Four of the 15 digits make room for two name bytes: "Smith" drops the first four and appends
    // "536D" once upper-cased.
    number = number.Mid(4) + Hex(BYTE(last[0])) + Hex(BYTE(last[1]));
  } else {
    number = number.Mid(2) + (last[0] ? Hex(BYTE(last[0])) : CString("0"));
    // With the last name "O" and the first name "Ann", two digits are dropped for each byte, and
    // the number ends in "4F41".
    if (first[0]) number = number.Mid(2) + Hex(BYTE(first[0]));
  }
  number.MakeUpper();
  return number;
}
