/*
 * Lets the user pick a PostScript face and a size, or first add a face from an AFM file. Choosing
 * the add entry switches the dialog into an adding state, with the add controls enabled and OK
 * disabled. AddFont checks the entered files, lists the face the AFM file names and selects it,
 * which switches the state back. The handlers reread the boxes they need before using them,
 * because the user may have typed there since the members were last set.
 */
#include "plugin/dialogs/PostScriptFontDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "format/TAfmFontMetrics.h"
#include "format/TFontPreferences.h"
#include "platform/ComboBox.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"

namespace {

constexpr int IDC_FACE = 24537;
constexpr int IDC_SIZE = 24511;
constexpr int IDC_SIZE_SPIN = 24522;
constexpr int IDC_AFM = 24512;
constexpr int IDC_OUTLINE = 24513;
constexpr int IDC_BROWSE_AFM = 24500;
constexpr int IDC_CHANGE_OUTLINE = 24501;
constexpr int IDC_ADD_FONT = 24502;
constexpr int kMinSize = TFontPreferences::kLeastPostScriptSize, kMaxSize = 288;

// Serves as a marker as well as a label: SelectionChanged recognises the adding state by comparing
// the selected text with it.
const char kAddEntry[] = "( Add a new font to the list )";
const char* const kStandardFaces[] = {
    "Times Roman",     "Times Italic",           "Times Bold",      "Times Bold Italic", "Symbol",
    "Helvetica",       "Helvetica Bold",         "Helvetica Oblique", "Helvetica Bold Oblique",
    "Courier",         "Courier Bold",           "Courier Oblique", "Courier Bold Oblique"};
// The controls of the add group.
const int kAddGroup[] = {24100, 24101, 24102, 24103, IDC_AFM, IDC_OUTLINE, IDC_BROWSE_AFM, IDC_CHANGE_OUTLINE,
                         IDC_ADD_FONT};

bool Readable(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

CAddPostScriptFontDialog::CAddPostScriptFontDialog(CWnd* parent) : CDialog(IDD_ADD_POSTSCRIPT_FONT, parent) {}

CString CAddPostScriptFontDialog::FindOutlineFile(const char* afmPath) {
  std::string base = afmPath ? afmPath : "";
  if (base.empty()) return CString();
  // Only the file name's extension goes: a folder may have periods in its
  // name (~/.fonts, fonts-2.1).
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  // In "/x/.fonts/cmr10" the last period is at 3 and the last slash at 9, so nothing is cut;
  // "/x/fonts-2.1/cmr10.afm" loses only ".afm".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  for (const char* extension : {".pfa", ".pfb"})
    if (Readable(base + extension)) return CString((base + extension).c_str());
  return CString();
}

BOOL CAddPostScriptFontDialog::OnInitDialog() {
  // The message takes the maximum in the low word and the minimum in the high word, hence the
  // order.
  SendDlgItemMessage(IDC_SIZE_SPIN, UDM_SETRANGE, 0, MAKELPARAM(kMaxSize, kMinSize));
  // The list is filled before the base class call, which runs DoDataExchange to select m_faceName;
  // with an empty list no face would be found and the dialog would open without a selection.
  SendDlgItemMessage(IDC_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAddEntry));
  for (const char* face : kStandardFaces) SendDlgItemMessage(IDC_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  CDialog::OnInitDialog();
  EnableAddGroup(false);
  return TRUE;
}

void CAddPostScriptFontDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_AFM, m_afmPath);
  DDX_Text(dx, IDC_OUTLINE, m_outlinePath);
  HWND face = dx->PrepareCtrl(IDC_FACE);
  if (dx->m_bSaveAndValidate) {
    // With no entry selected (the face given is not one of the list) the
    // face stays as it was: choosing only a size keeps it.
    if (::SendMessage(face, CB_GETCURSEL, 0, 0) != CB_ERR) CWnd::FromHandle(face)->GetWindowText(m_faceName);
  } else {
    // The entry that begins with the face; none for a face not listed.
    if (m_faceName.IsEmpty() ||
        ::SendMessage(face, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(static_cast<const char*>(m_faceName))) ==
            CB_ERR)
      ::SendMessage(face, CB_SETCURSEL, WPARAM(-1), 0);
  }
  DDX_Text(dx, IDC_SIZE, m_size);
  // Must directly follow the exchange of the size, since a failed check returns the user to the
  // control exchanged last.
  DDV_MinMaxInt(dx, m_size, kMinSize, kMaxSize);
}

BOOL CAddPostScriptFontDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_FACE && code == CBN_SELCHANGE) {
    SelectionChanged();
    return TRUE;
  }
  // LookUpOutline writes the outline box in turn, but that box's change notice has no case here,
  // so the update does not loop.
  if (id == IDC_AFM && code == EN_CHANGE) {
    LookUpOutline();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_BROWSE_AFM:
        BrowseAfm();
        return TRUE;
      case IDC_CHANGE_OUTLINE:
        ChangeOutline();
        return TRUE;
      case IDC_ADD_FONT:
        AddFont();
        return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CAddPostScriptFontDialog::EnableAddGroup(bool adding) {
  for (int id : kAddGroup)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(adding);
  // OK is the opposite of the add group, to keep the add entry's own text from being accepted as a
  // face.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!adding);
}

// Only the face is read here: the size is checked when OK reads it.
void CAddPostScriptFontDialog::SelectionChanged() {
  GetDlgItemText(IDC_FACE, m_faceName);
  EnableAddGroup(m_faceName == kAddEntry);
}

// The outline box follows the AFM path as it is typed or chosen.
void CAddPostScriptFontDialog::LookUpOutline() {
  GetDlgItemText(IDC_AFM, m_afmPath);
  // This also replaces an outline picked through ChangeOutline, or empties the box when no file is
  // found, so the AFM path should be settled first.
  m_outlinePath = FindOutlineFile(m_afmPath);
  SetDlgItemText(IDC_OUTLINE, m_outlinePath);
}

void CAddPostScriptFontDialog::BrowseAfm() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                     "AFM Files (*.afm)|*.afm||", this);
  if (dialog.DoModal() != IDOK) return;
  m_afmPath = dialog.GetPathName();
  SetDlgItemText(IDC_AFM, m_afmPath);
  LookUpOutline();
}

void CAddPostScriptFontDialog::ChangeOutline() {
  GetDlgItemText(IDC_AFM, m_afmPath);
  const std::string afm = static_cast<const char*>(m_afmPath);
  const size_t slash = afm.rfind('/');
  // The slash is kept: "/x/fonts/a.afm" gives "/x/fonts/", and a bare file name gives an empty
  // folder.
  const std::string dir = slash == std::string::npos ? std::string() : afm.substr(0, slash + 1);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                     "PFA and PFB Files (*.pfa;*.pfb)|*.pfa; *.pfb||", this);
  // The dialog holds only a pointer into dir, which therefore has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = dir.c_str();
  if (dialog.DoModal() != IDOK) return;
  m_outlinePath = dialog.GetPathName();
  SetDlgItemText(IDC_OUTLINE, m_outlinePath);
}

void CAddPostScriptFontDialog::AddFont() {
  GetDlgItemText(IDC_AFM, m_afmPath);
  GetDlgItemText(IDC_OUTLINE, m_outlinePath);
  const int length = m_afmPath.GetLength();
  const char* afm = m_afmPath;
  // At least one character must precede the extension, so ".afm" alone is refused, and the
  // comparison is case-sensitive. Testing the length first also keeps the pointer arithmetic
  // inside the string.
  if (length <= 4 || std::strcmp(afm + length - 4, ".afm") != 0) {
    AfxMessageBox("That is not a valid name of an AFM file", MB_OK);
    return;
  }
  TAfmFontMetrics metrics(afm, "", 1000);
  // A file that names no face gives nothing to list.
  if (!metrics.ReadAfmFile() || metrics.GetFontName().IsEmpty()) {
    AfxMessageBox("That is an invalid AFM font file or the file does not exist.", MB_OK);
    return;
  }
  if (m_outlinePath.IsEmpty()) {
    AfxMessageBox("Please specify a corresponding .pfa/.pfb file", MB_OK);
    return;
  }
  const CString face = metrics.GetFontName();
  const char* name = face;
  // The whole name has to match, so a face called "Times" gets its own entry instead of landing on
  // "Times Roman", and adding the same face twice selects the existing entry.
  LRESULT index = SendDlgItemMessage(IDC_FACE, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name));
  if (index == CB_ERR) index = SendDlgItemMessage(IDC_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessage(IDC_FACE, CB_SETCURSEL, WPARAM(index), 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the handler is called directly; it
  // stores the new face, disables the add group and enables OK again.
  SelectionChanged();
}
