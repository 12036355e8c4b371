// Resource modules. The program's own module holds what is compiled into
// the program (its string tables and dialog templates, added at start-up).
// A language bundle holds the same kinds of resource under the same
// numbers, translated; it is a data file read from the program's folder,
// never code. Lookups by number (CString::LoadString, qv::FindString,
// dialog templates, menus) answer from the current resource module only, so
// a bundle without a dialog leaves that dialog uncreatable.
//
// Bundle file, Windows-1252 text:
//   QVRES 1               the first line
//   [strings]             lines in the string-table form (StringTable.h)
//   [dialogs]             lines in the dialog-template form (DialogTemplate.h)
//   [menus]               lines in the menu form (MenuTemplate.h)
//   [bitmaps]             lines "NUMBER HEX": a bitmap resource, the bytes
//                         of its .bmp file in hexadecimal (two digits a
//                         byte, blanks between them allowed); '#' lines and
//                         blank lines are skipped
// Each section at most once, in any order; blank lines and lines starting
// with '#' outside the sections are ignored. Anything else refuses the file.
//
// Pictures: a bundle with a [bitmaps] section answers bitmap lookups from
// that section alone (a number it lacks is missing); a bundle without one
// answers the program's own pictures, which are the same in every
// language.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"
#include "platform/ResourceRecord.h"
#include "platform/winuser.h"

// The program's own module.
HINSTANCE AfxGetInstanceHandle();
// The module that resources are looked up in; the program's own at first.
HINSTANCE AfxGetResourceHandle();
// Makes a module current; a handle that names no module is ignored.
void AfxSetResourceHandle(HINSTANCE module);

namespace qv {

struct ResourceBundle {
  std::map<UINT, std::string> strings;
  std::vector<DialogTemplate> dialogs;
  std::vector<MenuTemplate> menus;
  // Bitmap resources by number (without the .bmp file's 14-byte header);
  // hasBitmaps tells whether the bundle has a [bitmaps] section at all.
  std::map<UINT, Resource> bitmaps;
  bool hasBitmaps = false;

  const char* FindString(UINT id) const;
  const DialogTemplate* FindDialog(int id) const;
  const MenuTemplate* FindMenu(int id) const;
};

// Reads a bundle's text; false with the reason (naming the line) when it
// is not one.
bool ParseResourceBundle(std::string_view text, ResourceBundle* out, std::string* error = nullptr);

// Loads the bundle file of that name from the program's folder
// (ProgramFolder.h). A name with a folder part, a missing or unreadable
// file, one above 4 MiB or one that does not parse gives null. Loading the
// same name again answers the same module. Bundles stay loaded until the
// reset registry runs, which also makes the program's module current again.
HINSTANCE LoadResourceBundle(const char* fileName, std::string* error = nullptr);
// The same for a bundle file named by its full path (a brand bundle in the
// plug-in's folder); loading the same path again answers the same module.
HINSTANCE LoadResourceBundleFile(const char* path, std::string* error = nullptr);

// A library's own resources (an add-in's dialogs and strings), given as a
// bundle's text compiled into the library: a module of its own, so its
// numbers never meet the program's. Null with the reason when the text is
// no bundle. Unregistering forgets the module (its handle then names
// nothing) and makes the program's module current if it was current.
HINSTANCE RegisterLibraryResources(std::string_view bundleText, std::string* error = nullptr);
void UnregisterLibraryResources(HINSTANCE module);
// While it lives, the library's module is current (the library's entry
// points run inside one). Windows made meanwhile keep the library's module
// and their procedures run with it current; every other window's procedure
// runs with the module that was current outside the library, so the
// program's windows find their own resources while a library's dialog
// loops.
class LibraryResourceScope {
 public:
  explicit LibraryResourceScope(HINSTANCE module);
  ~LibraryResourceScope();
  LibraryResourceScope(const LibraryResourceScope&) = delete;
  LibraryResourceScope& operator=(const LibraryResourceScope&) = delete;

 private:
  HINSTANCE previous_;
};
// The library module a window made now keeps: null outside every scope.
HINSTANCE CurrentLibraryModule();
// The module a window's procedure runs with: its library's when it has
// one, else the module current outside the libraries' scopes.
HINSTANCE ModuleForWindowProc(HINSTANCE windowLibrary);

// Whether the handle names the program's module or a loaded bundle.
bool IsResourceModule(HINSTANCE module);

// The bundle that lookups answer from; null while the program's own module
// is current.
const ResourceBundle* CurrentResourceBundle();

// The bundle of a module handle: null for the program's own module. False
// when the handle names no module.
bool FindModuleBundle(HINSTANCE module, const ResourceBundle** bundle);

}  // namespace qv
