#include "platform/DialogTemplate.h"

#include <charconv>
#include <cstring>

#include "platform/ComboBox.h"
#include "platform/ResourceModule.h"

namespace qv {
namespace {

struct StyleName {
  const char* name;
  DWORD value;
  bool extended;
};

const StyleName kStyles[] = {
    {"WS_POPUP", WS_POPUP, false},
    {"WS_CHILD", WS_CHILD, false},
    {"WS_VISIBLE", WS_VISIBLE, false},
    {"WS_DISABLED", WS_DISABLED, false},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS, false},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN, false},
    {"WS_CAPTION", WS_CAPTION, false},
    {"WS_BORDER", WS_BORDER, false},
    {"WS_DLGFRAME", WS_DLGFRAME, false},
    {"WS_VSCROLL", WS_VSCROLL, false},
    {"WS_HSCROLL", WS_HSCROLL, false},
    {"WS_SYSMENU", WS_SYSMENU, false},
    {"WS_THICKFRAME", WS_THICKFRAME, false},
    {"WS_GROUP", WS_GROUP, false},
    {"WS_TABSTOP", WS_TABSTOP, false},
    {"DS_SETFONT", DS_SETFONT, false},
    {"DS_MODALFRAME", DS_MODALFRAME, false},
    {"DS_CENTER", DS_CENTER, false},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON, false},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON, false},
    {"BS_CHECKBOX", BS_CHECKBOX, false},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX, false},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON, false},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON, false},
    {"BS_GROUPBOX", BS_GROUPBOX, false},
    {"SS_LEFT", SS_LEFT, false},
    {"SS_CENTER", SS_CENTER, false},
    {"SS_RIGHT", SS_RIGHT, false},
    {"SS_NOPREFIX", SS_NOPREFIX, false},
    {"ES_LEFT", ES_LEFT, false},
    {"ES_MULTILINE", ES_MULTILINE, false},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL, false},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL, false},
    {"ES_READONLY", ES_READONLY, false},
    {"ES_WANTRETURN", ES_WANTRETURN, false},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST, false},
    {"CBS_SORT", CBS_SORT, false},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL, false},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME, true},
    {"WS_EX_TOPMOST", WS_EX_TOPMOST, true},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE, true},
};

// Splits one line into words; a quoted word keeps its quotes off and its
// escapes resolved. Returns false on an unterminated quote.
bool SplitLine(std::string_view line, std::vector<std::string>* words, std::vector<bool>* quoted) {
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

bool ParseInt(const std::string& word, int* out) {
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
  long long value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || ptr != last || value > 0x7FFFFFFF) return false;
  *out = int(negative ? -value : value);
  return true;
}

bool ParseStyles(const std::vector<std::string>& words, size_t from, DWORD* style, DWORD* exStyle, std::string* bad) {
  for (size_t i = from; i < words.size(); ++i) {
    const StyleName* found = nullptr;
    for (const StyleName& s : kStyles)
      if (words[i] == s.name) found = &s;
    if (!found) {
      *bad = words[i];
      return false;
    }
    (found->extended ? *exStyle : *style) |= found->value;
  }
  return true;
}

std::string CanonicalClass(const std::string& name) {
  if (strcasecmp(name.c_str(), "BUTTON") == 0) return "Button";
  if (strcasecmp(name.c_str(), "EDIT") == 0) return "Edit";
  if (strcasecmp(name.c_str(), "STATIC") == 0) return "Static";
  if (strcasecmp(name.c_str(), "COMBOBOX") == 0) return "ComboBox";
  return name;
}

}  // namespace

bool ParseDialogTemplates(std::string_view text, std::vector<DialogTemplate>* out, std::string* error) {
  std::vector<DialogTemplate> dialogs;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!SplitLine(line, &w, &q)) return fail("unterminated text");
    if (w.empty() || (!q[0] && w[0][0] == '#')) continue;
    const std::string& key = w[0];
    if (key == "DIALOG") {
      DialogTemplate t;
      if (w.size() != 6 || !ParseInt(w[1], &t.id) || !ParseInt(w[2], &t.x) || !ParseInt(w[3], &t.y) ||
          !ParseInt(w[4], &t.cx) || !ParseInt(w[5], &t.cy))
        return fail("DIALOG wants an id and four numbers");
      dialogs.push_back(std::move(t));
      continue;
    }
    if (dialogs.empty()) return fail(key + " before DIALOG");
    DialogTemplate& t = dialogs.back();
    std::string bad;
    if (key == "STYLE") {
      if (!ParseStyles(w, 1, &t.style, &t.exStyle, &bad)) return fail("unknown style " + bad);
    } else if (key == "CAPTION") {
      if (w.size() != 2 || !q[1]) return fail("CAPTION wants one quoted text");
      t.caption = w[1];
    } else if (key == "FONT") {
      if (w.size() != 3 || !ParseInt(w[1], &t.pointSize) || !q[2]) return fail("FONT wants a size and a face");
      t.fontName = w[2];
      t.style |= DS_SETFONT;
    } else if (key == "CONTROL") {
      DialogItemTemplate item;
      if (w.size() < 8 || !q[1] || !ParseInt(w[2], &item.id) || !ParseInt(w[4], &item.x) || !ParseInt(w[5], &item.y) ||
          !ParseInt(w[6], &item.cx) || !ParseInt(w[7], &item.cy))
        return fail("CONTROL wants a text, an id, a class and four numbers");
      item.text = w[1];
      item.className = CanonicalClass(w[3]);
      item.style = WS_CHILD | WS_VISIBLE;
      if (!ParseStyles(w, 8, &item.style, &item.exStyle, &bad)) return fail("unknown style " + bad);
      t.items.push_back(std::move(item));
    } else {
      return fail("unknown keyword " + key);
    }
  }
  if (dialogs.empty()) return fail("no DIALOG line");
  *out = std::move(dialogs);
  return true;
}

namespace {

struct TemplateFile {
  std::string name;
  std::vector<DialogTemplate> dialogs;
};

std::vector<TemplateFile>& Files() {
  static std::vector<TemplateFile> files;
  return files;
}

}  // namespace

bool AddDialogTemplates(const char* name, std::string_view text, std::string* error) {
  std::vector<DialogTemplate> dialogs;
  if (!ParseDialogTemplates(text, &dialogs, error)) {
    if (error) *error = std::string(name) + ":" + error->substr(5);
    return false;
  }
  auto& files = Files();
  for (const TemplateFile& f : files) {
    if (f.name == name) continue;
    for (const DialogTemplate& d : dialogs)
      for (const DialogTemplate& other : f.dialogs)
        if (other.id == d.id) {
          if (error) *error = std::string(name) + ": dialog " + std::to_string(d.id) + " is already in " + f.name;
          return false;
        }
  }
  std::erase_if(files, [&](const TemplateFile& f) { return f.name == name; });
  files.push_back({name, std::move(dialogs)});
  return true;
}

bool LoadDialogTemplate(int id, DialogTemplate* out) {
  // A language bundle, while it is the current resource module, answers alone.
  if (const ResourceBundle* bundle = CurrentResourceBundle()) {
    const DialogTemplate* found = bundle->FindDialog(id);
    if (found) *out = *found;
    return found != nullptr;
  }
  for (const TemplateFile& f : Files())
    for (const DialogTemplate& d : f.dialogs)
      if (d.id == id) {
        *out = d;
        return true;
      }
  return false;
}

}  // namespace qv
