#include "core/TextHelpers.h"

#include <cstring>

#include "platform/Clock.h"

void EnsureLineStart(CString& text, int& column) {
  if (column == 0) return;
  text += '\n';
  column = 0;
}

const char* VerbDelimiterCandidates() { return "|!~#&^-+=_<>?.,;:\\[](){}\""; }

char PickVerbDelimiter(const char* text) {
  const char* t = text ? text : "";
  for (const char* c = VerbDelimiterCandidates(); *c; ++c)
    if (!std::strchr(t, *c)) return *c;
  return 0;
}

CString& FormatToday(CString& text) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int month = now.wMonth >= 1 && now.wMonth <= 12 ? now.wMonth : 1;
  text.Format("%s %d, %d", kMonths[month - 1], int(now.wDay), int(now.wYear));
  return text;
}

int Windows1252ToUpper(int c) {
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

int Windows1252ToLower(int c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}
