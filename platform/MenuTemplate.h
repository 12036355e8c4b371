// Menu resources: the items of a menu and its submenus. They live in the
// repository as data files (*.menu beside the code that uses them), are
// compiled into their library and added at start-up; LoadMenu finds them
// by number in the current resource module (a language bundle holds its
// own in a [menus] section). One file holds any number of menus:
//
//   # comment
//   MENU <id>
//     POPUP "<text>" [GRAYED] [INACTIVE]
//       MENUITEM "<text>" <command> [GRAYED] [INACTIVE] [CHECKED]
//       MENUITEM SEPARATOR
//     END
//   END
//
// Texts are quoted as in dialog templates (TemplateLines.h); "&" marks the
// mnemonic and "\t" separates a shortcut's text. Menu numbers and commands
// are 1 to 65535 (commands may be 0); submenus nest at most kMaxMenuDepth
// levels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winuser.h"

namespace qv {

struct MenuItemTemplate {
  std::string text;
  UINT id = 0;                          // the command; 0 for separators and submenus
  UINT flags = 0;                       // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  std::vector<MenuItemTemplate> items;  // a submenu's items
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItemTemplate> items;
};

// Parses the text form; false with a message naming the line on error.
bool ParseMenuTemplates(std::string_view text, std::vector<MenuTemplate>* out, std::string* error);
// Adds (or, for a name added before, replaces) a file's menus. A file that
// does not parse, or a number another file already holds, is rejected
// whole: false, nothing added, the reason in error.
bool AddMenuTemplates(const char* name, std::string_view text, std::string* error = nullptr);
// The menu of the number in the module (a null module: the current
// resource module); false when it has none.
bool LoadMenuTemplate(HINSTANCE module, int id, MenuTemplate* out);

}  // namespace qv
