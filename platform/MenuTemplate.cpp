/*
 * Turns the text form of menus into trees of items and looks a menu up by its number. Parsing
 * keeps a stack of the item lists still open: POPUP and MENU push one, END pops one, and each item
 * goes to the innermost. Parsed files are kept in one shared store, filled by adding and read by
 * loading. Loading asks a module's language bundle first and turns to the store only when there is
 * no bundle.
 */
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
    // A word that is not a state gives 0, and so does CHECKED where it is not allowed, as on a
    // POPUP; both are refused below.
    UINT flag = words[i] == "GRAYED"                    ? MF_GRAYED
                : words[i] == "INACTIVE"                ? MF_DISABLED
                : allowChecked && words[i] == "CHECKED" ? MF_CHECKED
                                                        : 0;
    // The bits already set reveal a repeat: in GRAYED GRAYED the second finds MF_GRAYED set and is
    // reported.
    if (!flag || (*flags & flag)) {
      *bad = words[i];
      return false;
    }
    *flags |= flag;
  }
  return true;
}

NumberedResourceFiles<MenuTemplate>& Files() {
  // Built on first use, so files can be added during static initialisation whatever the order.
  static NumberedResourceFiles<MenuTemplate> files;
  return files;
}

}  // namespace

bool ParseMenuTemplates(std::string_view text, std::vector<MenuTemplate>* out, std::string* error) {
  std::vector<MenuTemplate> menus;
  // The item lists open at this line, the menu's own first. An entry
  // points into its parent's last item, which stays put while the entry is
  // open because items are only added to the innermost list.
  std::vector<std::vector<MenuItemTemplate>*> open;
  TemplateLineReader lines(text);
  auto fail = [&](const std::string& why) { return lines.Fail(error, why); };
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    const std::vector<bool>& q = lines.Quoted();
    // A quoted first word yields an empty key, so a text reading "END" never counts as the
    // keyword.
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
      // The menu's own list counts in open.size(), hence > and not >=: with a limit of 2, sizes 1
      // and 2 still take a POPUP and size 3 fails.
      if (int(open.size()) > kMaxMenuDepth) return fail("submenus nest too deep");
      item.text = w[1];
      open.back()->push_back(std::move(item));
      // Taken only after the push, which may move the parent's items to new storage.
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
  // Tested before the open lists, so a broken text is not reported as an unclosed MENU.
  if (lines.Broken()) return fail("unterminated text");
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
  return Files().Add(name, std::move(menus), "menu", error);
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
    // A number the bundle lacks is a failure, with no fallback to the store.
    return found != nullptr;
  }
  const MenuTemplate* found = Files().Find(id);
  if (found) *out = *found;
  return found != nullptr;
}

}  // namespace qv
