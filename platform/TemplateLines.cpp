#include "platform/TemplateLines.h"

#include <charconv>

namespace qv {

bool SplitTemplateLine(std::string_view line, std::vector<std::string>* words, std::vector<bool>* quoted) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c != '"') {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      words->emplace_back(line.substr(start, i - start));
      quoted->push_back(false);
      continue;
    }
    std::string text;
    ++i;
    for (;;) {
      if (i >= line.size()) return false;
      char d = line[i++];
      if (d == '"') {
        if (i < line.size() && line[i] == '"') {
          text += '"';
          ++i;
          continue;
        }
        break;
      }
      if (d == '\\' && i < line.size()) {
        char e = line[i++];
        text += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
        continue;
      }
      text += d;
    }
    words->push_back(std::move(text));
    quoted->push_back(true);
  }
  return true;
}

bool ParseTemplateInt(const std::string& word, int* out) {
  const char* first = word.data();
  const char* last = first + word.size();
  int base = 10;
  bool negative = false;
  if (first != last && *first == '-') {
    negative = true;
    ++first;
  }
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    base = 16;
  }
  if (first != last && (*first == '-' || *first == '+')) return false;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || ptr != last || value > 0x7FFFFFFF) return false;
  *out = int(negative ? -value : value);
  return true;
}

}  // namespace qv
