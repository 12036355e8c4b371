/*
 * Splits resource text into words line by line and reads the numbers in it.
 * TemplateLineReader::Next cuts one line from the rest, has SplitTemplateLine fill two parallel
 * lists, the words and their quoted flags, and passes over blank and comment lines. The next line
 * read overwrites both lists, so a caller copies what it still needs before going on.
 */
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
      // A quote inside an unquoted word is an ordinary character: ab"c is one word.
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

bool TemplateLineReader::Next() {
  while (!m_rest.empty() && !m_broken) {
    size_t end = m_rest.find('\n');
    std::string_view line = m_rest.substr(0, end);
    m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
    // Skipped lines count too, so Fail names the line's place in the whole text.
    ++m_line;
    m_words.clear();
    m_quoted.clear();
    if (!SplitTemplateLine(line, &m_words, &m_quoted)) {
      m_broken = true;
      return false;
    }
    if (!m_words.empty() && (m_quoted[0] || m_words[0][0] != '#')) return true;
  }
  return false;
}

bool TemplateLineReader::Fail(std::string* error, const std::string& why) const {
  if (error) *error = "line " + std::to_string(m_line) + ": " + why;
  return false;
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
  // A bare 0x is too short for this branch and fails below, since decimal parsing stops at the x.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    base = 16;
  }
  // from_chars takes a minus sign itself, so without this check --5 would be negated twice and
  // pass as 5.
  if (first != last && (*first == '-' || *first == '+')) return false;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || ptr != last || value > 0x7FFFFFFF) return false;
  *out = int(negative ? -value : value);
  return true;
}

}  // namespace qv
