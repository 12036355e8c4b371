// The line form shared by the resource texts (dialog templates, menus):
// words separated by blanks, texts in double quotes. Inside a quoted text
// "" is a quote and \r, \n, \t, \\ escape; any other escaped byte stands
// for itself.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Splits one line into words; a quoted word keeps its quotes off and its
// escapes resolved, and quoted tells which words were quoted. False on an
// unterminated quote.
bool SplitTemplateLine(std::string_view line, std::vector<std::string>* words, std::vector<bool>* quoted);

// The lines of a resource text, one at a time, without blank lines and
// comments (lines whose first word, unquoted, starts with '#').
class TemplateLineReader {
 public:
  explicit TemplateLineReader(std::string_view text) : m_rest(text) {}
  // Moves to the next line; false at the end, and on a line with an
  // unterminated text (Broken() then tells).
  bool Next();
  bool Broken() const { return m_broken; }
  const std::vector<std::string>& Words() const { return m_words; }
  const std::vector<bool>& Quoted() const { return m_quoted; }
  // Sets error to "line N: why" for the current line; answers false.
  bool Fail(std::string* error, const std::string& why) const;

 private:
  std::string_view m_rest;
  int m_line = 0;
  bool m_broken = false;
  std::vector<std::string> m_words;
  std::vector<bool> m_quoted;
};

// A decimal or 0x-hexadecimal number with an optional minus sign that fits
// in 32 signed bits.
bool ParseTemplateInt(const std::string& word, int* out);

// The numbered resources of the files compiled into the program (dialog
// templates, menus), each file by its name: T has an int id.
template <class T>
class NumberedResourceFiles {
 public:
  // Adds a file's resources, or replaces those of a file added before
  // under the name. A number another file holds rejects the file whole:
  // false, nothing added, the reason (naming the kind) in error.
  bool Add(const char* name, std::vector<T> items, const char* kind, std::string* error) {
    for (const File& f : files_) {
      if (f.name == name) continue;
      for (const T& item : items)
        for (const T& other : f.items)
          if (other.id == item.id) {
            if (error)
              *error = std::string(name) + ": " + kind + " " + std::to_string(item.id) + " is already in " + f.name;
            return false;
          }
    }
    std::erase_if(files_, [&](const File& f) { return f.name == name; });
    files_.push_back({name, std::move(items)});
    return true;
  }
  const T* Find(int id) const {
    for (const File& f : files_)
      for (const T& item : f.items)
        if (item.id == id) return &item;
    return nullptr;
  }

 private:
  struct File {
    std::string name;
    std::vector<T> items;
  };
  std::vector<File> files_;
};

}  // namespace qv
