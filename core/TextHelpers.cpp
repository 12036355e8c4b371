#include "core/TextHelpers.h"

#include <cctype>
#include <cstring>

#include "platform/Clock.h"
#include "platform/CodePage.h"

namespace {

// A line of blanks alone would become an empty line, which TeX reads as a
// paragraph's end. A blank at a line's start is skipped when read, so the
// blanks go and the line they stood on is the new line.
bool DropLineOfBlanks(CString& text, int& column) {
  const int length = text.GetLength();
  int start = length;
  while (start > 0 && text[start - 1] == ' ') --start;
  if (start == length || (start > 0 && text[start - 1] != '\n')) return false;
  text.Delete(start, length - start);
  column = 0;
  return true;
}

// Whether the text ends with a line end hidden behind '%': the mark ends
// the line and is the line's only one (a '%' before it would make it part
// of a comment, a backslash before it a character). The line is searched
// only when it ends so, which a blank between words never meets.
bool EndsWithHiddenLineEnd(const CString& text, int column) {
  const int length = text.GetLength();
  if (column != 0 || length < 3 || text[length - 1] != '\n' || text[length - 2] != '%' || text[length - 3] == '\\')
    return false;
  int lineStart = length - 2;
  while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
  return !std::memchr(static_cast<const char*>(text) + lineStart, '%', length - 2 - lineStart);
}

}  // namespace

void EnsureLineStart(CString& text, int& column) {
  if (column == 0 || DropLineOfBlanks(text, column)) return;
  text += '\n';
  column = 0;
}

bool EndsInControlWord(const CString& text) {
  const char* begin = text;
  const char* end = begin + text.GetLength();
  const char* letters = end;
  while (letters > begin && std::isalpha(static_cast<unsigned char>(letters[-1]))) --letters;
  // The letters end a control word when an odd number of backslashes
  // stands before them (an even number is escaped backslashes).
  int backslashes = 0;
  for (const char* c = letters; c > begin && c[-1] == '\\'; --c) ++backslashes;
  return letters < end && backslashes % 2 == 1;
}

void EnsureLineStartUnread(CString& text, int& column) {
  if (column != 0 && DropLineOfBlanks(text, column)) return;
  if (column == 0) {
    // A line end already written after material (a paragraph ends its
    // last line) is hidden the same way; a blank line stays.
    const int length = text.GetLength();
    if (length < 2 || text[length - 1] != '\n' || text[length - 2] == '\n' || text[length - 2] == '%') return;
    text.Delete(length - 1);
    column = 1;
  }
  const int length = text.GetLength();
  const char last = length > 0 ? text[length - 1] : ' ';
  if (!EndsInControlWord(text) && last != ' ' && last != '\t') text += '%';
  text += '\n';
  column = 0;
}

void AppendBlank(CString& text, int& column) {
  const int length = text.GetLength();
  if (!EndsWithHiddenLineEnd(text, column)) {
    text += ' ';
    ++column;
    return;
  }
  text.Delete(length - 2, 2);
  // After a control word a blank would be skipped as well.
  if (EndsInControlWord(text)) text += "{}";
  text += " \n";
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

// Bytes go through the code page's table; other values (EOF, codes above a
// byte) answer themselves.
int Windows1252ToUpper(int c) { return c >= 0 && c <= 0xFF ? qv::Cp1252ToUpper(static_cast<unsigned char>(c)) : c; }

int Windows1252ToLower(int c) { return c >= 0 && c <= 0xFF ? qv::Cp1252ToLower(static_cast<unsigned char>(c)) : c; }
