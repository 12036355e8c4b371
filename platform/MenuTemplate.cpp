#include "platform/MenuTemplate.h"

#include "platform/Menu.h"
#include "platform/ResourceModule.h"
#include "platform/TemplateLines.h"

namespace qv {
namespace {

// The state words after an item: each at most once.
bool ParseItemStates(const std::vector<std::string>& words, size_t from, bool allowChecked, UINT* flags,
                     std::string* bad) {
  for (size_t i = from; i < words.size(); ++i) {
    UINT flag = words[i] == "GRAYED"                     ? MF_GRAYED
                : words[i] == "INACTIVE"                 ? MF_DISABLED
                : allowChecked && words[i] == "CHECKED" ? MF_CHECKED
                                                         : 0;
    if (!flag || (*flags & flag)) {
      *bad = words[i];
      return false;
    }
    *flags |= flag;
  }
  return true;
}

struct MenuFile {
  std::string name;
  std::vector<MenuTemplate> menus;
};

std::vector<MenuFile>& Files() {
  static std::vector<MenuFile> files;
  return files;
}

}  // namespace

bool ParseMenuTemplates(std::string_view text, std::vector<MenuTemplate>* out, std::string* error) {
  std::vector<MenuTemplate> menus;
  // The item lists open at this line, the menu's own first. An entry
  // points into its parent's last item, which stays put while the entry is
  // open because items are only added to the innermost list.
  std::vector<std::vector<MenuItemTemplate>*> open;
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
    if (!SplitTemplateLine(line, &w, &q)) return fail("unterminated text");
    if (w.empty() || (!q[0] && w[0][0] == '#')) continue;
    const std::string& key = q[0] ? std::string() : w[0];
    std::string bad;
    if (key == "MENU") {
      MenuTemplate m;
      if (!open.empty()) return fail("MENU inside a menu");
      if (w.size() != 2 || !ParseTemplateInt(w[1], &m.id) || m.id < 1 || m.id > 0xFFFF)
        return fail("MENU wants a number from 1 to 65535");
      menus.push_back(std::move(m));
      open.push_back(&menus.back().items);
    } else if (open.empty()) {
      return fail((key.empty() ? std::string("text") : key) + " outside a menu");
    } else if (key == "END") {
      if (w.size() != 1) return fail("END stands alone");
      open.pop_back();
    } else if (key == "POPUP") {
      MenuItemTemplate item;
      item.flags = MF_POPUP;
      if (w.size() < 2 || !q[1]) return fail("POPUP wants a quoted text");
      if (!ParseItemStates(w, 2, false, &item.flags, &bad)) return fail("unknown or repeated state " + bad);
      if (int(open.size()) > kMaxMenuDepth) return fail("submenus nest too deep");
      item.text = w[1];
      open.back()->push_back(std::move(item));
      open.push_back(&open.back()->back().items);
    } else if (key == "MENUITEM" && w.size() == 2 && !q[1] && w[1] == "SEPARATOR") {
      MenuItemTemplate item;
      item.flags = MF_SEPARATOR;
      open.back()->push_back(std::move(item));
    } else if (key == "MENUITEM") {
      MenuItemTemplate item;
      int id = 0;
      if (w.size() < 3 || !q[1] || !ParseTemplateInt(w[2], &id) || id < 0 || id > 0xFFFF)
        return fail("MENUITEM wants a quoted text and a command from 0 to 65535");
      if (!ParseItemStates(w, 3, true, &item.flags, &bad)) return fail("unknown or repeated state " + bad);
      item.text = w[1];
      item.id = UINT(id);
      open.back()->push_back(std::move(item));
    } else {
      return fail(key.empty() ? std::string("a text where a keyword belongs") : "unknown keyword " + key);
    }
  }
  if (!open.empty()) return fail("MENU " + std::to_string(menus.back().id) + " is not closed");
  if (menus.empty()) return fail("no MENU line");
  for (size_t i = 0; i < menus.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (menus[i].id == menus[j].id) return fail("menu " + std::to_string(menus[i].id) + " is given twice");
  *out = std::move(menus);
  return true;
}

bool AddMenuTemplates(const char* name, std::string_view text, std::string* error) {
  std::vector<MenuTemplate> menus;
  if (!ParseMenuTemplates(text, &menus, error)) {
    if (error) *error = std::string(name) + ": " + *error;
    return false;
  }
  auto& files = Files();
  for (const MenuFile& f : files) {
    if (f.name == name) continue;
    for (const MenuTemplate& m : menus)
      for (const MenuTemplate& other : f.menus)
        if (other.id == m.id) {
          if (error) *error = std::string(name) + ": menu " + std::to_string(m.id) + " is already in " + f.name;
          return false;
        }
  }
  std::erase_if(files, [&](const MenuFile& f) { return f.name == name; });
  files.push_back({name, std::move(menus)});
  return true;
}

bool LoadMenuTemplate(HINSTANCE module, int id, MenuTemplate* out) {
  const ResourceBundle* bundle = nullptr;
  if (!module) {
    bundle = CurrentResourceBundle();
  } else if (!FindModuleBundle(module, &bundle)) {
    return false;
  }
  // A language bundle answers alone for its module.
  if (bundle) {
    const MenuTemplate* found = bundle->FindMenu(id);
    if (found) *out = *found;
    return found != nullptr;
  }
  for (const MenuFile& f : Files())
    for (const MenuTemplate& m : f.menus)
      if (m.id == id) {
        *out = m;
        return true;
      }
  return false;
}

}  // namespace qv
