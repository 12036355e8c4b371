// Dialog templates: the caption, font, style and controls of a dialog in
// dialog units. They live in the repository as data files (*.dlg beside
// the code that uses them), are compiled into their library and added at
// start-up; code looks them up by number. One file holds any number of
// dialogs, each starting with its DIALOG line:
//
//   # comment
//   DIALOG <id> <x> <y> <cx> <cy>
//   STYLE <style names>            (DS_, WS_ and WS_EX_ names)
//   CAPTION "<text>"
//   FONT <points> "<face>"
//   CONTROL "<text>" <id> <class> <x> <y> <cx> <cy> [<style names>]
//
// Texts are quoted; inside them "" is a quote and \r, \n, \t, \\ escape.
// Controls are children, visible, with the styles named; the class is
// BUTTON, EDIT, STATIC or any registered class name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winuser.h"

namespace qv {

struct DialogItemTemplate {
  std::string className;
  int id = 0;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

// A visible child control of a template built in code.
inline DialogItemTemplate ChildItem(const char* cls, int id, const char* text, DWORD style, int x, int y, int cx,
                                    int cy) {
  DialogItemTemplate item;
  item.className = cls;
  item.id = id;
  item.text = text;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

struct DialogTemplate {
  int id = 0;
  std::string caption;
  std::string fontName;
  int pointSize = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<DialogItemTemplate> items;
};

// Parses the text form; false with a message naming the line on error.
bool ParseDialogTemplates(std::string_view text, std::vector<DialogTemplate>* out, std::string* error);
// Adds (or, for a name added before, replaces) a file's dialogs. A file
// that does not parse, or a number another file already holds, is
// rejected whole: false, nothing added, the reason in error.
bool AddDialogTemplates(const char* name, std::string_view text, std::string* error = nullptr);
// The template of the dialog with the number, from the current resource
// module (ResourceModule.h); false when it has none.
bool LoadDialogTemplate(int id, DialogTemplate* out);

// Dialog units to pixels. The dialog font is 8 points at 96 dpi with the
// fixed base units (6, 13): each of x, y, cx and cy maps on its own.
inline int DialogUnitsToPixelsX(int x) { return MulDiv(x, 6, 4); }
inline int DialogUnitsToPixelsY(int y) { return MulDiv(y, 13, 8); }

// Creates the dialog (hidden unless the template says WS_VISIBLE) and its
// controls, then sends WM_INITDIALOG; null when creation fails.
HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Runs the dialog modally: the owner is disabled while it runs.
INT_PTR DialogBoxFromTemplate(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Marks a dialog as the frame of a property sheet: scripts name it `window
// sheet`, reach the controls of its active page (PSM_GETCURRENTPAGEHWND,
// commctrl.h) and the transcript lists them before the sheet's buttons.
void MarkPropertySheet(HWND dialog);
// Runs a dialog already created modally and destroys it afterwards.
INT_PTR RunModalDialog(HWND dialog, HWND owner);

}  // namespace qv
