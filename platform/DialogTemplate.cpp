/*
 * Parses the text form of dialogs into DialogTemplate values and keeps them in one process-wide
 * registry searched by dialog number. TemplateLineReader splits the text into words with a
 * parallel list of quoted flags; a DIALOG line opens a template and the lines after it fill the
 * most recent one. AddDialogTemplates parses a whole text and hands the result to the registry.
 * LoadDialogTemplate copies a template out, from the current resource bundle if there is one, else
 * from the registry.
 */
#include "platform/DialogTemplate.h"

#include <charconv>
#include <cstring>

#include "platform/ComboBox.h"
#include "platform/ListBox.h"
#include "platform/TreeView.h"
#include "platform/ResourceModule.h"
#include "platform/TemplateLines.h"
#include "platform/commctrl.h"

namespace qv {
namespace {

struct StyleName {
  const char* name;
  DWORD value;
  // Chooses the word the bits go to: true for exStyle, false for style.
  bool extended;
};

// Names must match exactly, case included, and one that is not listed fails the whole parse, so a
// style has to be entered here before a template can use it.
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
    {"BS_PUSHLIKE", BS_PUSHLIKE, false},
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
    {"CBS_DROPDOWN", CBS_DROPDOWN, false},
    {"CBS_SORT", CBS_SORT, false},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL, false},
    {"UDS_SETBUDDYINT", UDS_SETBUDDYINT, false},
    {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT, false},
    {"UDS_AUTOBUDDY", UDS_AUTOBUDDY, false},
    {"LBS_NOTIFY", LBS_NOTIFY, false},
    {"LBS_SORT", LBS_SORT, false},
    {"LBS_HASSTRINGS", LBS_HASSTRINGS, false},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT, false},
    {"LBS_STANDARD", LBS_STANDARD, false},
    {"TVS_HASBUTTONS", TVS_HASBUTTONS, false},
    {"TVS_HASLINES", TVS_HASLINES, false},
    {"TVS_LINESATROOT", TVS_LINESATROOT, false},
    {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS, false},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE, true},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME, true},
    {"WS_EX_TOPMOST", WS_EX_TOPMOST, true},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE, true},
};

// ORs the styles named from index from onward into what the caller has already put in the two
// words. With no words left it succeeds and changes nothing. On an unknown word it stops with that
// word in bad, and the bits of the earlier words stay set.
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

// Gives the known classes one spelling whatever the case in the template, so "BUTTON" and "button"
// both become "Button". Any other name passes through unchanged, case included.
std::string CanonicalClass(const std::string& name) {
  if (strcasecmp(name.c_str(), "BUTTON") == 0) return "Button";
  if (strcasecmp(name.c_str(), "EDIT") == 0) return "Edit";
  if (strcasecmp(name.c_str(), "STATIC") == 0) return "Static";
  if (strcasecmp(name.c_str(), "COMBOBOX") == 0) return "ComboBox";
  if (strcasecmp(name.c_str(), "LISTBOX") == 0) return "ListBox";
  if (strcasecmp(name.c_str(), "SYSTREEVIEW32") == 0) return "SysTreeView32";
  return name;
}

}  // namespace

bool ParseDialogTemplates(std::string_view text, std::vector<DialogTemplate>* out, std::string* error) {
  // Collected here and moved to out only at the end, so a failed parse leaves the caller's vector
  // as it was.
  std::vector<DialogTemplate> dialogs;
  TemplateLineReader lines(text);
  auto fail = [&](const std::string& why) { return lines.Fail(error, why); };
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    const std::vector<bool>& q = lines.Quoted();
    // Read without a size check, so Next must stop only at lines that hold at least one word.
    const std::string& key = w[0];
    if (key == "DIALOG") {
      DialogTemplate t;
      // Six words are the keyword, the id and four numbers. The size test stands first because the
      // tests after it index up to w[5].
      if (w.size() != 6 || !ParseTemplateInt(w[1], &t.id) || !ParseTemplateInt(w[2], &t.x) ||
          !ParseTemplateInt(w[3], &t.y) || !ParseTemplateInt(w[4], &t.cx) || !ParseTemplateInt(w[5], &t.cy))
        return fail("DIALOG wants an id and four numbers");
      dialogs.push_back(std::move(t));
      continue;
    }
    if (dialogs.empty()) return fail(key + " before DIALOG");
    // Taken afresh for each line, as the push_back of a later DIALOG line can move the elements.
    DialogTemplate& t = dialogs.back();
    std::string bad;
    if (key == "STYLE") {
      // Styles accumulate, so several STYLE lines in one dialog add up.
      if (!ParseStyles(w, 1, &t.style, &t.exStyle, &bad)) return fail("unknown style " + bad);
    } else if (key == "CAPTION") {
      if (w.size() != 2 || !q[1]) return fail("CAPTION wants one quoted text");
      t.caption = w[1];
    } else if (key == "FONT") {
      if (w.size() != 3 || !ParseTemplateInt(w[1], &t.pointSize) || !q[2]) return fail("FONT wants a size and a face");
      t.fontName = w[2];
      // Set here so that STYLE need not name it; since both lines only add bits, their order does
      // not matter.
      t.style |= DS_SETFONT;
    } else if (key == "CONTROL") {
      DialogItemTemplate item;
      // The words are keyword, text, id, class and four numbers, so w[7] is the last one required
      // and styles start at w[8]. In CONTROL "OK" 1 BUTTON 178 6 48 14 BS_DEFPUSHBUTTON the class
      // is w[3] and the only style is w[8].
      if (w.size() < 8 || !q[1] || !ParseTemplateInt(w[2], &item.id) || !ParseTemplateInt(w[4], &item.x) ||
          !ParseTemplateInt(w[5], &item.y) || !ParseTemplateInt(w[6], &item.cx) || !ParseTemplateInt(w[7], &item.cy))
        return fail("CONTROL wants a text, an id, a class and four numbers");
      item.text = w[1];
      item.className = CanonicalClass(w[3]);
      // ParseStyles can only add to these bits, so a template cannot take them away again.
      item.style = WS_CHILD | WS_VISIBLE;
      if (!ParseStyles(w, 8, &item.style, &item.exStyle, &bad)) return fail("unknown style " + bad);
      t.items.push_back(std::move(item));
    } else {
      return fail("unknown keyword " + key);
    }
  }
  // The end of the loop alone does not tell a finished text from a broken one. Asked before the
  // empty check, so that an open quote is not reported as a missing DIALOG line.
  if (lines.Broken()) return fail("unterminated text");
  if (dialogs.empty()) return fail("no DIALOG line");
  *out = std::move(dialogs);
  return true;
}

namespace {

// The static is built on the first call, so templates can be added during start-up whatever the
// order in which other files initialise.
NumberedResourceFiles<DialogTemplate>& Files() {
  static NumberedResourceFiles<DialogTemplate> files;
  return files;
}

}  // namespace

bool AddDialogTemplates(const char* name, std::string_view text, std::string* error) {
  std::vector<DialogTemplate> dialogs;
  if (!ParseDialogTemplates(text, &dialogs, error)) {
    // Puts the file name and a colon in place of the first five characters of the parser's
    // message. This ties it to the prefix that TemplateLineReader::Fail writes, and substr needs a
    // message at least that long.
    if (error) *error = std::string(name) + ":" + error->substr(5);
    return false;
  }
  return Files().Add(name, std::move(dialogs), "dialog", error);
}

// The caller gets its own copy and may change it; out keeps its old value when the number is not
// found.
bool LoadDialogTemplate(int id, DialogTemplate* out) {
  // A language bundle, while it is the current resource module, answers alone.
  if (const ResourceBundle* bundle = CurrentResourceBundle()) {
    const DialogTemplate* found = bundle->FindDialog(id);
    if (found) *out = *found;
    return found != nullptr;
  }
  const DialogTemplate* found = Files().Find(id);
  if (found) *out = *found;
  return found != nullptr;
}

}  // namespace qv
