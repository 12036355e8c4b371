/*
 * Implements the string operations on a std::string, with positions and counts as int and -1 for
 * text not found. Positions out of range are clamped or answered with an empty string or -1 before
 * they reach the std::string calls, which would throw. Formatting measures first and then writes
 * into a separate string.
 */
#include "platform/CString.h"

#include "platform/winuser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const { return ::strcasecmp(s_.c_str(), s ? s : ""); }

// Mid(-2) of "abc" asks for all 3 characters; a start past the end gives a negative count, which
// the other overload answers with an empty string.
CString CString::Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(s_.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(s_.substr(0, size_t(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Without this the unsigned subtraction below would wrap round, as for 5 characters of "abc".
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - size_t(count)));
}

int CString::Find(char c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t p = s_.find(c, size_t(start));
  return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const {
  // A start equal to the length is allowed here, unlike in the character search, so an empty text
  // is found at the end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(sub, size_t(start));
  return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* chars) const {
  if (!chars) return -1;
  size_t p = s_.find_first_of(chars);
  return p == std::string::npos ? -1 : int(p);
}

void CString::MakeUpper() {
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : s_) c = char(std::toupper(static_cast<unsigned char>(c)));
}

// The code page's own table, never the process locale: the same text folds
// the same way on every machine.
void CString::MakeLower() { CharLowerBuff(s_.data(), DWORD(s_.size())); }

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && IsBlank(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::TrimLeft(char c) {
  size_t i = 0;
  while (i < s_.size() && s_[i] == c) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight(char c) {
  while (!s_.empty() && s_.back() == c) s_.pop_back();
  return *this;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  std::string with = to ? to : "";
  size_t flen = std::strlen(from);
  int n = 0;
  size_t p = 0;
  while ((p = s_.find(from, p)) != std::string::npos) {
    s_.replace(p, flen, with);
    // The search goes on after the inserted text, so replacing "a" by "aa" in "aba" ends with
    // "aabaa" and 2.
    p += with.size();
    ++n;
  }
  return n;
}

int CString::Remove(char c) {
  size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return int(before - s_.size());
}

int CString::Insert(int index, char c) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(size_t(index), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) s_.insert(size_t(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(size_t(index), size_t(count));
  return GetLength();
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

void CString::FormatV(const char* fmt, va_list args) {
  va_list copy;
  // The measuring pass uses up its argument list, so it runs on a copy.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
    return;
  }
  // The extra character holds the terminating null, cut off below. The old text stays intact
  // meanwhile, so an argument may point into it.
  std::string out(size_t(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(size_t(n));
  s_ = std::move(out);
}

char* CString::GetBuffer(int minLength) {
  // Never shortens the text; added characters are nulls and count in the length until
  // ReleaseBuffer.
  if (minLength > GetLength()) s_.resize(size_t(minLength));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means up to the first null: "abc" grown to 10 goes back to 3.
  if (newLength < 0) newLength = int(std::strlen(s_.c_str()));
  s_.resize(size_t(std::min(newLength, GetLength())));
}
