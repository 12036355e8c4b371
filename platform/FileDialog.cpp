// The file-open dialog: a name, taken in the initial directory when it is
// not a full path, with the default extension added when it has none;
// checked against the file system as its flags ask.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/CWnd.h"
#include "platform/ComboBox.h"
#include "platform/CommonDialogProc.h"
#include "platform/DialogTemplate.h"
#include "platform/commdlg.h"

namespace {

namespace fs = std::filesystem;

// Serves both as the template's caption and as the title of the message boxes; lpstrTitle replaces
// it only on the dialog itself.
const char kCaption[] = "Open";

void Initialise(HWND dialog, OPENFILENAMEA* ofn) {
  if (ofn->lpstrTitle) SetWindowText(dialog, ofn->lpstrTitle);
  SetDlgItemText(dialog, IDC_FILE_NAME, ofn->lpstrFile ? ofn->lpstrFile : "");
  // The filter: a description, then its patterns; the descriptions are listed.
  for (const char* p = ofn->lpstrFilter; p && *p;) {
    // For "Text\0*.txt\0\0", p is at "Text" and patterns is p + 5; p then moves 6 past "*.txt" to
    // the last zero, which ends the loop.
    const char* patterns = p + std::strlen(p) + 1;
    SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    // An empty pattern text is already the list's closing zero, so stepping past it would read
    // beyond the list.
    if (!*patterns) break;
    p = patterns + std::strlen(patterns) + 1;
  }
  // nFilterIndex counts from 1 and the combo box from 0; 0 is taken as the first entry.
  const DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex - 1 : 0;
  SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_SETCURSEL, index, 0);
}

// Returns false so that Accept can return the call directly. The whole name is left selected, so
// typing replaces it.
bool Refuse(HWND dialog, const std::string& text) {
  MessageBox(dialog, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
  HWND edit = GetDlgItem(dialog, IDC_FILE_NAME);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  return false;
}

// Completes the name, checks it and only then writes to the caller's structure, so a refusal
// leaves lpstrFile and nFilterIndex untouched. An empty name is turned down without a message.
bool Accept(HWND dialog, OPENFILENAMEA* ofn) {
  char name[4096];
  GetDlgItemText(dialog, IDC_FILE_NAME, name, sizeof name);
  if (!*name) return false;
  fs::path path(name);
  if (path.is_relative()) {
    std::error_code error;
    const fs::path dir = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? fs::path(ofn->lpstrInitialDir)
                                                                         : fs::current_path(error);
    // With the initial directory /docs and the default extension txt, "notes" becomes /docs/notes
    // and then /docs/notes.txt.
    path = dir / path;
  }
  // The default extension is given without its dot. "notes." already counts as having an extension
  // and gets none, while ".profile" counts as having none and gets one.
  if (!path.has_extension() && ofn->lpstrDefExt && *ofn->lpstrDefExt) path += std::string(".") + ofn->lpstrDefExt;
  const std::string full = path.lexically_normal().string();
  // The overloads taking an error code do not throw; a path that cannot be examined counts as
  // missing.
  std::error_code error;
  if ((ofn->Flags & OFN_PATHMUSTEXIST) && !fs::is_directory(path.parent_path(), error))
    return Refuse(dialog, full + "\nThe path does not exist.\nCheck the path and try again.");
  if ((ofn->Flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, error))
    return Refuse(dialog, full + "\nFile not found.\nCheck the file name and try again.");
  // nMaxFile includes the closing zero, so a full path of 9 characters needs at least 10.
  if (!ofn->lpstrFile || full.size() + 1 > ofn->nMaxFile) return Refuse(dialog, full + "\nThe file name is too long.");
  std::memcpy(ofn->lpstrFile, full.c_str(), full.size() + 1);
  // Back to counting from 1; with nothing selected CB_GETCURSEL gives -1, which is stored as 0.
  ofn->nFilterIndex = DWORD(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0) + 1);
  return true;
}

constexpr auto Item = &qv::ChildItem;

qv::DialogTemplate FileOpenTemplate() {
  qv::DialogTemplate t;
  t.id = kFileOpenDialogTemplate;
  t.caption = kCaption;
  t.fontName = "MS Sans Serif";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.cx = 260;
  t.cy = 62;
  t.items = {
      Item("Static", 0xFFFF, "File &name:", SS_LEFT, 6, 8, 50, 9),
      Item("Edit", IDC_FILE_NAME, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 6, 140, 12),
      Item("Static", 0xFFFF, "Files of &type:", SS_LEFT, 6, 26, 50, 9),
      Item("ComboBox", IDC_FILE_TYPES, "", CBS_DROPDOWNLIST | WS_TABSTOP, 60, 24, 140, 60),
      Item("Button", IDOK, "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 206, 6, 48, 14),
      Item("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 206, 24, 48, 14),
  };
  return t;
}

}  // namespace

// Returns FALSE for a cancelled dialog and also, without showing one, for a structure of another
// size or a missing result buffer. The pointer travels as the dialog's parameter to Initialise and
// Accept.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA) || !ofn->lpstrFile || !ofn->nMaxFile) return FALSE;
  return qv::DialogBoxFromTemplate(FileOpenTemplate(), ofn->hwndOwner, qv::OkCancelDialogProc<OPENFILENAMEA, Initialise, Accept>,
                                   reinterpret_cast<LPARAM>(ofn)) == IDOK;
}

// Copies the texts into the object's own buffers and points m_ofn at them, so the caller's strings
// need not outlive the constructor. Names and extensions that are too long are cut.
CFileDialog::CFileDialog(BOOL, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent) {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  std::snprintf(file_, sizeof file_, "%s", fileName ? fileName : "");
  m_ofn.lpstrFile = file_;
  m_ofn.nMaxFile = sizeof file_;
  m_ofn.Flags = flags;
  if (defaultExtension) {
    std::snprintf(defExt_, sizeof defExt_, "%s", defaultExtension);
    m_ofn.lpstrDefExt = defExt_;
  }
  if (filter) {
    // "|" separates the texts; the list ends with two zeros.
    size_t n = 0;
    // Stops with two places left for the closing zeros, so an overlong filter is cut but still
    // ends properly. "Text|*.txt" becomes the texts "Text" and "*.txt".
    for (const char* p = filter; *p && n + 2 < sizeof filter_; ++p) filter_[n++] = *p == '|' ? '\0' : *p;
    filter_[n] = filter_[n + 1] = '\0';
    m_ofn.lpstrFilter = filter_;
    m_ofn.nFilterIndex = 1;
  }
}

INT_PTR CFileDialog::DoModal() { return GetOpenFileNameA(&m_ofn) ? IDOK : IDCANCEL; }
