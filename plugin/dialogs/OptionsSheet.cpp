/*
 * Runs a modal property sheet whose option pages edit global settings through working copies. Each
 * option page reads the current settings in its constructor and keeps them twice, as working
 * values and as initial values. Controls change the working values and mark the page through
 * Changed; OnOK writes them out only when BeginApply reports a change. OnCancel writes the initial
 * values back, and only if an apply has already happened. After a write the settings are saved,
 * and pages whose settings affect drawing or layout also ask the open instances to redraw or lay
 * out again. The PostScript page stands apart: it derives directly from CPropertyPage and keeps
 * its values in its own members.
 */
#include "plugin/dialogs/OptionsSheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "core/ParseErrors.h"
#include "format/FmtColors.h"
#include "format/FormatterSettings.h"
#include "format/SymbolFontSets.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "interactive/CInputBoxEdit.h"
#include "interactive/ExecutionPermission.h"
#include "platform/ComboBox.h"
#include "platform/PaperSizes.h"
#include "platform/Profile.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "plugin/AppStartUp.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/dialogs/PostScriptFontDialog.h"

namespace {

// The switch and the colour controls of the pages.
constexpr UINT IDC_COLOR_TEXT_SWITCH = 24556;
constexpr UINT IDC_COLORIZE_EXPRESSIONS = 24600;
constexpr UINT IDC_CENTER_DISPLAYS = 24559;
constexpr UINT IDC_LINEBREAK_MATH = 24570;
// The symbol-font sets 0 to 5, in the order of the radio group.
constexpr UINT kSymbolSetButtons[6] = {24562, 24529, 24530, 24531, 24532, 24533};
// Shared by the Errors and Permissions pages. The buttons must be numbered consecutively, because
// the pages get the choice by subtraction: 24530 - 24528 = 2.
constexpr UINT IDC_FIRST_CHOICE = 24528;  // the first of three radio buttons
constexpr UINT IDC_AUDIO_AUTOPLAY = 24505;
constexpr UINT IDC_VIDEO_AUTOPLAY = 24506;

// TColorVariable calls its getter as a plain function from an int to a COLORREF. These wrappers
// have that shape, so style colours and auto colours go through the same swatch code.
COLORREF StyleForeground(int style) { return GetStyleForeground(style); }
COLORREF StyleBackground(int style) { return GetStyleBackground(style); }
TColorVariable Foreground(int style) { return {StyleForeground, SetStyleForeground, style}; }
TColorVariable Background(int style) { return {StyleBackground, SetStyleBackground, style}; }
TColorVariable Auto(int index) { return {GetAutoColor, SetAutoColor, index}; }

struct SwatchRow {
  TColorVariable variable;
  UINT button, box;
};

// The input-box colours come first: they are the ones whose drawing keeps
// a brush of its own.
constexpr size_t kInputBoxSwatches = 2;
// A row's place here becomes its index in swatches_, and StoreSwatches treats indexes below
// kInputBoxSwatches as input-box colours. The two kColorEditBox rows must therefore stay first.
const SwatchRow kColorsRows[] = {
    {Foreground(kColorEditBox), 24568, 24567},       {Background(kColorEditBox), 24566, 24565},
    {Foreground(kColorStandard), 24650, 24648},      {Background(kColorStandard), 24646, 24644},
    {Foreground(kColorSelection), 24634, 24632},     {Background(kColorSelection), 24630, 24628},
    {Foreground(kColorStandardMath), 24596, 24592},  {Background(kColorStandardMath), 24588, 24584},
    {Auto(kAutoLinks), 24578, 24576},                {Auto(kAutoLiveLink), 24627, 24626},
};

// The last two rows edit the same variables as the kColorStandardMath rows of kColorsRows, but
// through controls and working copies of their own.
const SwatchRow kAutoColorRows[] = {
    {Auto(kAutoBinaryOps), 24558, 24557},           {Auto(kAutoDelimiters), 24561, 24560},
    {Auto(kAutoLines), 24574, 24572},               {Auto(kAutoLoglikeFunctions), 24582, 24580},
    {Auto(kAutoNumbers), 24612, 24610},             {Auto(kAutoRelations), 24616, 24614},
    {Foreground(kColorStandardMath), 24598, 24594}, {Background(kColorStandardMath), 24590, 24586},
};

}  // namespace

// ----- Colour swatch -----

CColorSwatch::CColorSwatch(TColorVariable variable, UINT button, UINT box)
    : variable_(variable),
      working_(variable.get(variable.index)),
      initial_(working_),
      button_(button),
      box_(box) {}

// The swatch owns its brush. Copying is deleted in the class, so no second swatch can delete the
// same handle.
CColorSwatch::~CColorSwatch() {
  if (brush_) DeleteObject(brush_);
}

// The handle stays the swatch's property: callers paint with it but must not delete it, and it is
// valid only until the next PickColor that ends in OK.
HBRUSH CColorSwatch::GetBrush() {
  if (!brush_) brush_ = CreateSolidBrush(working_);
  return brush_;
}

// Only the working colour changes here; the global variable keeps its value until Apply.
BOOL CColorSwatch::PickColor(CWnd* page) {
  CColorDialog dialog(working_, 0, page);
  if (dialog.DoModal() != IDOK) return FALSE;
  working_ = dialog.GetColor();
  // The cached brush has the old colour. Clearing the pointer after the delete makes GetBrush
  // build a new one and keeps the destructor from deleting the old handle again.
  if (brush_) DeleteObject(brush_);
  brush_ = nullptr;
  // Repainting the box leads back through OnCtlColor, which fetches the new brush.
  if (page && page->m_hWnd) ::InvalidateRect(::GetDlgItem(page->m_hWnd, int(box_)), nullptr, TRUE);
  return TRUE;
}

// The comparison is with the variable's present value, not with initial_, so a swatch nobody
// touched normally stores nothing and causes no redraw.
BOOL CColorSwatch::Apply() {
  if (working_ == variable_.get(variable_.index)) return FALSE;
  variable_.set(variable_.index, working_);
  return TRUE;
}

// Puts the variable back but leaves working_ alone.
BOOL CColorSwatch::Revert() {
  if (initial_ == variable_.get(variable_.index)) return FALSE;
  variable_.set(variable_.index, initial_);
  return TRUE;
}

// ----- Page state -----

void COptionsPage::Changed() {
  // Two separate records: changed_ decides whether BeginApply lets a write through, while
  // SetModified enables the sheet's Apply button.
  changed_ = TRUE;
  SetModified(TRUE);
}

// changed_ is cleared so that a second OK without new edits writes nothing; applied_ is never
// cleared, so a later Cancel knows there is something to undo. Edit, Apply, Cancel gives TRUE here
// once, then a revert in OnCancel.
BOOL COptionsPage::BeginApply() {
  if (!changed_) return FALSE;
  changed_ = FALSE;
  applied_ = TRUE;
  return TRUE;
}

BOOL COptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the control's number and the high word its notification code. The page's own
  // handler goes first, and the base class sees only what that handler declines.
  if (OnControl(LOWORD(wParam), HIWORD(wParam))) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ----- Colour pages -----

COptionsColorPage::COptionsColorPage(UINT templateId, UINT switchId)
    : COptionsPage(templateId), switchId_(switchId) {}

// Matches the button or the box, so callers must check which of the two they were given. The
// pointer is borrowed from swatches_.
CColorSwatch* COptionsColorPage::FindSwatch(UINT id) {
  for (auto& s : swatches_)
    if (s->GetButton() == id || s->GetBox() == id) return s.get();
  return nullptr;
}

BOOL COptionsColorPage::OnInitDialog() { return COptionsPage::OnInitDialog(); }

void COptionsColorPage::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, int(switchId_), switch_); }

BOOL COptionsColorPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return FALSE;
  if (id == switchId_) {
    // The new state is read straight from the control, so the click needs no full data exchange.
    switch_ = int(IsDlgButtonChecked(int(id)));
    Changed();
    return TRUE;
  }
  CColorSwatch* swatch = FindSwatch(id);
  // An id that matched a display box is declined here, as only the button opens the colour dialog.
  if (!swatch || swatch->GetButton() != id) return FALSE;
  // A cancelled dialog leaves the page unmarked, yet the click still counts as handled.
  if (swatch->PickColor(this)) Changed();
  return TRUE;
}

// The display boxes are read-only edits: the layer asks for their colours
// as for static controls, other systems as for edits. Either way the box
// shows a solid field of its swatch's colour.
HBRUSH COptionsColorPage::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  if ((kind == CTLCOLOR_EDIT || kind == CTLCOLOR_STATIC) && wnd) {
    CColorSwatch* swatch = FindSwatch(UINT(wnd->GetDlgCtrlID()));
    if (swatch && swatch->GetBox() == UINT(wnd->GetDlgCtrlID())) {
      // Text and background get the same colour, so anything written in the box disappears into
      // the field.
      dc->SetTextColor(swatch->GetWorkingColor());
      dc->SetBkColor(swatch->GetWorkingColor());
      return swatch->GetBrush();
    }
  }
  return COptionsPage::OnCtlColor(dc, wnd, kind);
}

COptionsColorsPropertyPage::COptionsColorsPropertyPage()
    : COptionsColorPage(IDD_OPTIONS_COLORS, IDC_COLOR_TEXT_SWITCH), initialSwitch_(GetColorSwitch() ? 1 : 0) {
  // The dialog window does not exist yet; DoDataExchange carries this value to the check box
  // later.
  switch_ = initialSwitch_;
  // Each swatch reads its variable as it is made, so the colours Cancel returns to are those from
  // the construction of the page, not from when it was first shown.
  for (const SwatchRow& row : kColorsRows)
    swatches_.push_back(std::make_unique<CColorSwatch>(row.variable, row.button, row.box));
}

// Expects 0 or 1. The getter's result is reduced to the same two values first, so any nonzero
// setting compares equal to a checked box.
bool COptionsColorsPropertyPage::StoreSwitch(int value) {
  if ((GetColorSwitch() ? 1 : 0) == value) return false;
  SetColorSwitch(value);
  return true;
}

// Input boxes keep one brush of their colour: a changed input-box colour
// drops it, and the next box coloured makes it afresh.
bool COptionsColorsPropertyPage::StoreSwatches(bool revert) {
  bool any = false;
  for (size_t i = 0; i < swatches_.size(); ++i) {
    // The store runs before the results are combined, so every swatch is handled even after an
    // earlier one has reported a change.
    const bool stored = revert ? swatches_[i]->Revert() : swatches_[i]->Apply();
    if (stored && i < kInputBoxSwatches) ResetInputBoxBrush();
    any = stored || any;
  }
  return any;
}

void COptionsColorsPropertyPage::OnOK() {
  if (!BeginApply()) return;
  bool any = StoreSwitch(switch_);
  // The call stands to the left of the || on purpose: with any first, a changed switch would
  // short-circuit it and the colours would not be stored.
  any = StoreSwatches(false) || any;
  if (any) qv::RedrawAllInstances();
  // Saves even when nothing differed, because changed_ only says that a control was used; a colour
  // may have been picked and then picked back.
  qv::SaveAllSettings();
}

void COptionsColorsPropertyPage::OnCancel() {
  // Without an earlier apply the global settings still hold their old values, and dropping the
  // working copy is enough.
  if (!IsApplied()) return;
  bool any = StoreSwitch(initialSwitch_);
  any = StoreSwatches(true) || any;
  if (any) qv::RedrawAllInstances();
  qv::SaveAllSettings();
}

COptionsMathAutoColorPropertyPage::COptionsMathAutoColorPropertyPage()
    : COptionsColorPage(IDD_OPTIONS_MATH_AUTOCOLOR, IDC_COLORIZE_EXPRESSIONS),
      initialSwitch_(GetColorizeExpressions() ? 1 : 0) {
  switch_ = initialSwitch_;
  for (const SwatchRow& row : kAutoColorRows)
    swatches_.push_back(std::make_unique<CColorSwatch>(row.variable, row.button, row.box));
}

bool COptionsMathAutoColorPropertyPage::StoreSwitch(int value) {
  if ((GetColorizeExpressions() ? 1 : 0) == value) return false;
  SetColorizeExpressions(value);
  return true;
}

// Works like the Colors page but never resets the input-box brush, since none of this page's rows
// is an input-box colour.
void COptionsMathAutoColorPropertyPage::OnOK() {
  if (!BeginApply()) return;
  bool any = StoreSwitch(switch_);
  // Apply comes first in the expression so that it runs for every swatch, whatever any already
  // holds. Revert in OnCancel is placed the same way.
  for (auto& swatch : swatches_) any = swatch->Apply() || any;
  if (any) qv::RedrawAllInstances();
  qv::SaveAllSettings();
}

void COptionsMathAutoColorPropertyPage::OnCancel() {
  if (!IsApplied()) return;
  bool any = StoreSwitch(initialSwitch_);
  for (auto& swatch : swatches_) any = swatch->Revert() || any;
  if (any) qv::RedrawAllInstances();
  qv::SaveAllSettings();
}

// ----- Math and Symbols -----

COptionsMathDisplayPropertyPage::COptionsMathDisplayPropertyPage()
    : COptionsPage(IDD_OPTIONS_MATH_DISPLAY),
      center_(GetCenterMathDisplays() ? 1 : 0),
      set_(GetSelectedSymbolSet()),
      initialCenter_(center_),
      initialSet_(set_) {}

BOOL COptionsMathDisplayPropertyPage::OnInitDialog() {
  COptionsPage::OnInitDialog();
  // This box is shown unchecked and disabled, and no value of the page is tied to it.
  if (CWnd* linebreak = GetDlgItem(int(IDC_LINEBREAK_MATH))) {
    linebreak->EnableWindow(FALSE);
    CheckDlgButton(int(IDC_LINEBREAK_MATH), BST_UNCHECKED);
  }
  // Set 0 can always be chosen; the others only when their fonts are reported available. Buttons
  // missing from the template are skipped.
  for (int set = 0; set < 6; ++set)
    if (CWnd* button = GetDlgItem(int(kSymbolSetButtons[set])))
      button->EnableWindow(set == 0 || GetSymbolSetAvailable(set));
  return TRUE;
}

void COptionsMathDisplayPropertyPage::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, int(IDC_CENTER_DISPLAYS), center_);
  // A set outside the buttons' range (none available: 6) checks none.
  DDX_Radio(dx, int(kSymbolSetButtons[0]), set_);
  // DDX_Radio yields -1 when no button is checked. Falling back on the stored set keeps Put from
  // seeing a change: a stored 6 checks nothing, reads back as -1, becomes 6 again and compares
  // equal.
  if (dx->m_bSaveAndValidate && set_ < 0) set_ = GetSelectedSymbolSet();
}

BOOL COptionsMathDisplayPropertyPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return FALSE;
  // Every click on a check box flips it, so no comparison with the old state is needed, unlike the
  // radio buttons below.
  if (id == IDC_CENTER_DISPLAYS) {
    center_ = int(IsDlgButtonChecked(int(id)));
    Changed();
    return TRUE;
  }
  // The buttons' numbers do not run in order (24562 is followed by 24529), so the set is found by
  // searching the table: 24531 is at index 3 and means set 3.
  for (int set = 0; set < 6; ++set) {
    if (id != kSymbolSetButtons[set]) continue;
    // Choosing the set already chosen changes nothing.
    if (set != set_) {
      set_ = set;
      Changed();
    }
    return TRUE;
  }
  return FALSE;
}

// Shared by OK and Cancel, which differ only in the values they pass. At most one relayout
// results: a new symbol set brings its own, which also covers a change of centring.
void COptionsMathDisplayPropertyPage::Put(int center, int set) {
  const bool centerChanged = (GetCenterMathDisplays() ? 1 : 0) != center;
  if (centerChanged) SetCenterMathDisplays(center);
  if (set != GetSelectedSymbolSet()) {
    SetSelectedSymbolSet(set);
    // The order matters: the set is stored and the font index, font table and derived sizes are
    // renewed or dropped before the relayout, so that the relayout works from the new set.
    RefreshSymbolFontIndex();
    if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
    InvalidateDerivedSizes();
    qv::RelayoutAllInstances();
  } else if (centerChanged) {
    qv::RelayoutAllInstances();
  }
  qv::SaveAllSettings();
}

void COptionsMathDisplayPropertyPage::OnOK() {
  if (BeginApply()) Put(center_, set_);
}

void COptionsMathDisplayPropertyPage::OnCancel() {
  if (IsApplied()) Put(initialCenter_, initialSet_);
}

// ----- Errors -----

COptionsErrorPropertyPage::COptionsErrorPropertyPage()
    : COptionsPage(IDD_OPTIONS_ERRORS), mode_(GetParseErrorMode()), initialMode_(mode_) {}

void COptionsErrorPropertyPage::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, int(IDC_FIRST_CHOICE), mode_);
  // No checked button reads back as -1, which is no mode to store, so the current mode is taken
  // instead.
  if (dx->m_bSaveAndValidate && mode_ < 0) mode_ = GetParseErrorMode();
}

BOOL COptionsErrorPropertyPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED || id < IDC_FIRST_CHOICE || id > IDC_FIRST_CHOICE + 2) return FALSE;
  // A click on the button already chosen is handled but does not mark the page as changed.
  if (int(id - IDC_FIRST_CHOICE) != mode_) {
    mode_ = int(id - IDC_FIRST_CHOICE);
    Changed();
  }
  return TRUE;
}

void COptionsErrorPropertyPage::OnOK() {
  if (!BeginApply()) return;
  // Only the mode is set and saved; this page asks for no redraw or relayout itself.
  SetParseErrorMode(mode_);
  qv::SaveAllSettings();
}

void COptionsErrorPropertyPage::OnCancel() {
  if (!IsApplied()) return;
  SetParseErrorMode(initialMode_);
  qv::SaveAllSettings();
}

// ----- Permissions -----

COptionsSecurityPropertyPage::COptionsSecurityPropertyPage()
    : COptionsPage(IDD_OPTIONS_PERMISSIONS),
      permission_(GetExecutionPermission()),
      audio_(GetEnableAudioAutoPlay() ? 1 : 0),
      video_(GetEnableVideoAutoPlay() ? 1 : 0),
      initialPermission_(permission_),
      initialAudio_(audio_),
      initialVideo_(video_) {}

void COptionsSecurityPropertyPage::DoDataExchange(CDataExchange* dx) {
  // A stored value outside 0 to 2 checks no button and is kept until one
  // is chosen.
  int shown = permission_;
  DDX_Radio(dx, int(IDC_FIRST_CHOICE), shown);
  // DDX_Radio works on a copy so that its -1 for "none checked" cannot overwrite the setting. A
  // stored 5 checks nothing, reads back as -1 and stays 5.
  if (dx->m_bSaveAndValidate && shown >= 0) permission_ = shown;
  DDX_Check(dx, int(IDC_AUDIO_AUTOPLAY), audio_);
  DDX_Check(dx, int(IDC_VIDEO_AUTOPLAY), video_);
}

BOOL COptionsSecurityPropertyPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return FALSE;
  if (id >= IDC_FIRST_CHOICE && id <= IDC_FIRST_CHOICE + 2) {
    // A stored value outside 0 to 2 differs from every button, so the first click on any of them
    // counts as a change.
    if (int(id - IDC_FIRST_CHOICE) != permission_) {
      permission_ = int(id - IDC_FIRST_CHOICE);
      Changed();
    }
    return TRUE;
  }
  if (id == IDC_AUDIO_AUTOPLAY || id == IDC_VIDEO_AUTOPLAY) {
    (id == IDC_AUDIO_AUTOPLAY ? audio_ : video_) = int(IsDlgButtonChecked(int(id)));
    Changed();
    return TRUE;
  }
  return FALSE;
}

void COptionsSecurityPropertyPage::Put(int permission, int audio, int video) {
  // The permission is written only when it differs, while the two autoplay flags are written each
  // time.
  if (permission != GetExecutionPermission()) SetExecutionPermission(permission);
  SetEnableAudioAutoPlay(audio);
  SetEnableVideoAutoPlay(video);
  qv::SaveAllSettings();
}

void COptionsSecurityPropertyPage::OnOK() {
  if (BeginApply()) Put(permission_, audio_, video_);
}

void COptionsSecurityPropertyPage::OnCancel() {
  if (IsApplied()) Put(initialPermission_, initialAudio_, initialVideo_);
}

// ----- Fonts -----

namespace {

// One line of the Fonts page: the boxes for face and size and the button that opens the font
// dialog. Names have an index each, but PostScript rows may share a size: text, bold and italic
// all have sizeIndex 0, so a new size for one is the size of all three.
struct FontRow {
  int name, size, button;
  int nameIndex, sizeIndex;  // into the page's names and sizes of its view
};
// Screen rows: text, sans serif, monospace, math.
const FontRow kScreenRows[] = {
    {24618, 24620, 24640, 0, 0}, {24622, 24624, 24642, 1, 1}, {24606, 24608, 24638, 2, 2}, {24602, 24604, 24636, 3, 3}};
// PostScript rows: text, bold and italic share the text size, math and math
// italic the math size.
const FontRow kPostScriptRows[] = {{24711, 24704, 24709, 0, 0}, {24713, 24714, 24712, 1, 0},
                                   {24716, 24717, 24715, 2, 0}, {24705, 24706, 24710, 3, 1},
                                   {24702, 24703, 24708, 4, 2}, {24700, 24701, 24707, 5, 3},
                                   {24718, 24720, 24719, 6, 3}};
constexpr UINT IDC_POSTSCRIPT_VIEW = 24730;
constexpr UINT IDC_INCREASE_ALL = 24564;
constexpr UINT IDC_DECREASE_ALL = 24563;
constexpr int kRowLabelOffset = 1000;  // a row's label: its button's number plus this
// The smallest size Decrease All Sizes leaves and the largest Increase All
// Sizes reaches, screen and PostScript: the range each preferences variant
// keeps, so no size shown is lost.
constexpr int kLeastScreenSize = TFontPreferences::kLeastScreenSize;
constexpr int kGreatestScreenSize = TFontPreferences::kGreatestScreenSize;
constexpr int kLeastPostScriptSize = TFontPreferences::kLeastPostScriptSize;
constexpr int kGreatestPostScriptSize = TFontPreferences::kGreatestPostScriptSize;
// PostScript strings of the faces that have no getter of their own.
constexpr int kMathItalicString = 0, kBoldString = 1, kItalicString = 2;

using FaceGetter = const char* (TFontPreferences::*)();
using FaceSetter = void (TFontPreferences::*)(const char*);
using SizeGetter = int (TFontPreferences::*)();
using SizeSetter = void (TFontPreferences::*)(int);

// Each sets the preference when it differs; true when the preference
// changed (faces compare byte for byte; a size the setter refuses is no
// change).
bool PutFace(TFontPreferences* prefs, FaceGetter get, FaceSetter put, const CString& want) {
  const char* now = (prefs->*get)();
  // A null name counts as empty, just as Text treats it when the page is filled, so an unset face
  // that is shown empty is not written back as a change.
  if (std::strcmp(now ? now : "", want) == 0) return false;
  (prefs->*put)(want);
  return true;
}
// The counterpart of PutFace for faces that are reached by an index instead of a getter and setter
// pair.
bool PutString(TFontPreferences* prefs, int index, const CString& want) {
  const char* now = prefs->GetPostScriptString(index);
  if (std::strcmp(now ? now : "", want) == 0) return false;
  prefs->SetPostScriptString(index, want);
  return true;
}
bool PutSize(TFontPreferences* prefs, SizeGetter get, SizeSetter put, int want) {
  const int before = (prefs->*get)();
  if (before == want) return false;
  (prefs->*put)(want);
  // Reads the value again instead of trusting the request: if the size was 12 and the setter left
  // it at 12, the result is false and no relayout follows from it.
  return (prefs->*get)() != before;
}

CString Text(const char* text) { return CString(text ? text : ""); }

int ScreenPixelsPerInch() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // GetDeviceCaps gives 0 when it fails, which would make every font height 0; 96 is the usual
  // screen resolution.
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// The index order used here must agree with the row tables and with Put, which writes the same
// arrays back. If a preferences object is absent, its names stay empty and its sizes 0, and Put
// skips that object too.
COptionsFontsPropertyPage::COptionsFontsPropertyPage() : COptionsPage(IDD_OPTIONS_FONTS) {
  if (TFontPreferences* screen = GetFontPreferences()) {
    m_screenNames[0] = Text(screen->GetTextFontName());
    m_screenNames[1] = Text(screen->GetSansSerifFontName());
    m_screenNames[2] = Text(screen->GetMonospaceFontName());
    m_screenNames[3] = Text(screen->GetMathFontName());
    m_screenSizes[0] = screen->GetTextSize();
    m_screenSizes[1] = screen->GetSansSerifSize();
    m_screenSizes[2] = screen->GetMonospaceSize();
    m_screenSizes[3] = screen->GetMathSize();
  }
  if (TFontPreferences* ps = GetPostScriptFontPreferences()) {
    m_postScriptNames[0] = Text(ps->GetTextFontName());
    m_postScriptNames[1] = Text(ps->GetPostScriptString(kBoldString));
    m_postScriptNames[2] = Text(ps->GetPostScriptString(kItalicString));
    m_postScriptNames[3] = Text(ps->GetSansSerifFontName());
    m_postScriptNames[4] = Text(ps->GetMonospaceFontName());
    m_postScriptNames[5] = Text(ps->GetMathFontName());
    m_postScriptNames[6] = Text(ps->GetPostScriptString(kMathItalicString));
    m_postScriptSizes[0] = ps->GetTextSize();
    m_postScriptSizes[1] = ps->GetSansSerifSize();
    m_postScriptSizes[2] = ps->GetMonospaceSize();
    m_postScriptSizes[3] = ps->GetMathSize();
  }
  // Must come after both blocks above, since this snapshot is what OnCancel restores.
  initial_ = Shown();
}

COptionsFontsPropertyPage::Values COptionsFontsPropertyPage::Shown() const {
  Values v;
  std::copy(std::begin(m_screenNames), std::end(m_screenNames), v.screenNames);
  std::copy(std::begin(m_screenSizes), std::end(m_screenSizes), v.screenSizes);
  std::copy(std::begin(m_postScriptNames), std::end(m_postScriptNames), v.postScriptNames);
  std::copy(std::begin(m_postScriptSizes), std::end(m_postScriptSizes), v.postScriptSizes);
  return v;
}

// Both views are exchanged whichever one is visible, so switching between them loses nothing.
void COptionsFontsPropertyPage::DoDataExchange(CDataExchange* dx) {
  for (const FontRow& row : kScreenRows) {
    DDX_Text(dx, row.name, m_screenNames[row.nameIndex]);
    DDX_Text(dx, row.size, m_screenSizes[row.sizeIndex]);
  }
  for (const FontRow& row : kPostScriptRows) {
    DDX_Text(dx, row.name, m_postScriptNames[row.nameIndex]);
    DDX_Text(dx, row.size, m_postScriptSizes[row.sizeIndex]);
  }
  DDX_Check(dx, int(IDC_POSTSCRIPT_VIEW), m_postScriptView);
}

// The base call comes first because it loads the controls; only then can rows be hidden and the
// size buttons be set for the current view.
BOOL COptionsFontsPropertyPage::OnInitDialog() {
  COptionsPage::OnInitDialog();
  ShowView();
  UpdateSizeButtons();
  return TRUE;
}

void COptionsFontsPropertyPage::ShowView() {
  // Shows or hides the four controls of a row together. For the screen text row these are the
  // label 25640, the face 24618, the size 24620 and the button 24640.
  auto show = [this](const FontRow& row, bool visible) {
    for (int id : {row.button + kRowLabelOffset, row.name, row.size, row.button})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  };
  for (const FontRow& row : kScreenRows) show(row, !m_postScriptView);
  for (const FontRow& row : kPostScriptRows) show(row, m_postScriptView != 0);
}

// Decrease All Sizes is offered while some size of the view shown can go
// down, Increase All Sizes while some size can go up.
void COptionsFontsPropertyPage::UpdateSizeButtons() {
  // Both arrays hold four sizes, which the fixed end sizes + 4 relies on.
  const int* sizes = m_postScriptView ? m_postScriptSizes : m_screenSizes;
  const int least = m_postScriptView ? kLeastPostScriptSize : kLeastScreenSize;
  const int greatest = m_postScriptView ? kGreatestPostScriptSize : kGreatestScreenSize;
  const bool down = std::any_of(sizes, sizes + 4, [least](int size) { return size > least; });
  const bool up = std::any_of(sizes, sizes + 4, [greatest](int size) { return size < greatest; });
  if (CWnd* button = GetDlgItem(IDC_DECREASE_ALL)) button->EnableWindow(down);
  if (CWnd* button = GetDlgItem(IDC_INCREASE_ALL)) button->EnableWindow(up);
}

// Sizes move independently, so one at its limit stays while the others go on: with a limit of 6,
// sizes 6 and 9 step down to 6 and 8. The limit is tested before the step is added, so only steps
// of 1 and -1 are sure to stay in range.
void COptionsFontsPropertyPage::StepAllSizes(int step) {
  int* sizes = m_postScriptView ? m_postScriptSizes : m_screenSizes;
  const int least = m_postScriptView ? kLeastPostScriptSize : kLeastScreenSize;
  const int greatest = m_postScriptView ? kGreatestPostScriptSize : kGreatestScreenSize;
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    if ((step < 0 && sizes[i] <= least) || (step > 0 && sizes[i] >= greatest)) continue;
    sizes[i] += step;
    changed = true;
  }
  if (changed) {
    UpdateData(FALSE);
    Changed();
  }
  UpdateSizeButtons();
}

// One index serves both face and size, which works because each screen row has equal name and size
// indexes.
void COptionsFontsPropertyPage::ChooseScreenFont(int index) {
  LOGFONTA lf{};
  // The face field has a fixed length; snprintf cuts a longer name and still terminates it.
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", static_cast<const char*>(m_screenNames[index]));
  // Converts points to pixels. The minus sign asks for character height instead of cell height: 12
  // points at 96 pixels per inch gives 12 * 96 / 72 = 16, so -16.
  lf.lfHeight = -MulDiv(m_screenSizes[index], ScreenPixelsPerInch(), 72);
  lf.lfCharSet = ANSI_CHARSET;
  CFontDialog dialog(&lf, CF_SCREENFONTS | CF_TTONLY | CF_ANSIONLY | CF_LIMITSIZE, nullptr, this);
  dialog.m_cf.nSizeMin = kLeastScreenSize;
  dialog.m_cf.nSizeMax = kGreatestScreenSize;
  if (dialog.DoModal() != IDOK) return;
  // The dialog reports tenths of a point and the division drops the fraction: 125 becomes 12. The
  // lower bound is applied again after that rounding.
  m_screenSizes[index] = std::max(kLeastScreenSize, dialog.GetSize() / 10);
  m_screenNames[index] = dialog.GetFaceName();
  UpdateData(FALSE);
  UpdateSizeButtons();
  Changed();
}

// Takes a position in kPostScriptRows, not a name index, because the row supplies both the face
// and the possibly shared size.
void COptionsFontsPropertyPage::ChoosePostScriptFont(int row) {
  const FontRow& r = kPostScriptRows[row];
  CAddPostScriptFontDialog dialog(this);
  dialog.m_faceName = m_postScriptNames[r.nameIndex];
  dialog.m_size = m_postScriptSizes[r.sizeIndex];
  if (dialog.DoModal() != IDOK) return;
  m_postScriptNames[r.nameIndex] = dialog.m_faceName;
  m_postScriptSizes[r.sizeIndex] = dialog.m_size;
  // Rewrites all boxes, so rows sharing the size follow at once: a new size chosen for bold also
  // appears beside text and italic.
  UpdateData(FALSE);
  UpdateSizeButtons();
  Changed();
}

BOOL COptionsFontsPropertyPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDC_POSTSCRIPT_VIEW:
      // Brings the button's state into m_postScriptView, which the next two calls depend on.
      // Changing the view alters no setting, so the page is not marked as changed.
      UpdateData(TRUE);
      ShowView();
      UpdateSizeButtons();
      return TRUE;
    case IDC_INCREASE_ALL:
      StepAllSizes(1);
      return TRUE;
    case IDC_DECREASE_ALL:
      StepAllSizes(-1);
      return TRUE;
  }
  for (const FontRow& row : kScreenRows)
    if (int(id) == row.button) {
      ChooseScreenFont(row.nameIndex);
      return TRUE;
    }
  for (size_t i = 0; i < std::size(kPostScriptRows); ++i)
    if (int(id) == kPostScriptRows[i].button) {
      ChoosePostScriptFont(int(i));
      return TRUE;
    }
  return FALSE;
}

// Each call is combined with |=, which does not short-circuit, so every preference is tried and
// set only records whether one changed.
BOOL COptionsFontsPropertyPage::Put(const Values& v) {
  bool set = false;
  if (TFontPreferences* p = GetFontPreferences()) {
    using P = TFontPreferences;
    set |= PutFace(p, &P::GetMathFontName, &P::SetMathFontName, v.screenNames[3]);
    set |= PutSize(p, &P::GetMathSize, &P::SetMathSize, v.screenSizes[3]);
    set |= PutFace(p, &P::GetMonospaceFontName, &P::SetMonospaceFontName, v.screenNames[2]);
    set |= PutSize(p, &P::GetMonospaceSize, &P::SetMonospaceSize, v.screenSizes[2]);
    set |= PutFace(p, &P::GetTextFontName, &P::SetTextFontName, v.screenNames[0]);
    set |= PutSize(p, &P::GetTextSize, &P::SetTextSize, v.screenSizes[0]);
    set |= PutFace(p, &P::GetSansSerifFontName, &P::SetSansSerifFontName, v.screenNames[1]);
    set |= PutSize(p, &P::GetSansSerifSize, &P::SetSansSerifSize, v.screenSizes[1]);
  }
  if (TFontPreferences* p = GetPostScriptFontPreferences()) {
    using P = TFontPreferences;
    set |= PutFace(p, &P::GetMathFontName, &P::SetMathFontName, v.postScriptNames[5]);
    set |= PutString(p, kMathItalicString, v.postScriptNames[6]);
    set |= PutSize(p, &P::GetMathSize, &P::SetMathSize, v.postScriptSizes[3]);
    set |= PutFace(p, &P::GetMonospaceFontName, &P::SetMonospaceFontName, v.postScriptNames[4]);
    set |= PutSize(p, &P::GetMonospaceSize, &P::SetMonospaceSize, v.postScriptSizes[2]);
    set |= PutFace(p, &P::GetTextFontName, &P::SetTextFontName, v.postScriptNames[0]);
    set |= PutString(p, kBoldString, v.postScriptNames[1]);
    set |= PutString(p, kItalicString, v.postScriptNames[2]);
    set |= PutSize(p, &P::GetTextSize, &P::SetTextSize, v.postScriptSizes[0]);
    set |= PutFace(p, &P::GetSansSerifFontName, &P::SetSansSerifFontName, v.postScriptNames[3]);
    set |= PutSize(p, &P::GetSansSerifSize, &P::SetSansSerifSize, v.postScriptSizes[1]);
  }
  // With no preference changed, the save and the costly relayout are both left out.
  if (!set) return FALSE;
  qv::SaveAllSettings();
  // The font table and the derived sizes are dropped before the relayout, so that it measures with
  // the new fonts.
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  InvalidateDerivedSizes();
  qv::RelayoutAllInstances();
  return TRUE;
}

void COptionsFontsPropertyPage::OnOK() {
  // Writes the values of both views, not just the visible one; Put leaves equal ones alone.
  if (BeginApply()) Put(Shown());
}

void COptionsFontsPropertyPage::OnCancel() {
  if (IsApplied()) Put(initial_);
}

// ----- PostScript -----

namespace {

// The four margin tables share one index with m_margins: left, right, top, bottom.
constexpr int kMarginBoxes[4] = {24512, 24515, 24516, 24517};
constexpr int kMarginSpins[4] = {24522, 24523, 24524, 24527};
// The largest margin, in tenths of an inch: left and right, top and bottom.
constexpr int kMarginMost[4] = {80, 80, 105, 105};
// In tenths of an inch like the largest margins, so 5 is 0.5 inch.
constexpr int kMarginLeast = 5;

// Margins show with one decimal, whatever the locale.
CString MarginText(double value) {
  char text[32];
  // to_chars writes no terminator, so the last byte is held back for one. A value of 8 comes out
  // as "8.0".
  auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 1);
  *r.ptr = 0;
  return CString(text);
}

// Checks only that the text is a number; MarginLeft enforces the range. Spaces at either end are
// ignored, and the rest must be used up completely.
void DDX_Margin(CDataExchange* dx, int id, double& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowText(control, MarginText(value));
    return;
  }
  char text[64];
  ::GetWindowText(control, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  const char* end = p + std::strlen(p);
  while (end > p && end[-1] == ' ') --end;
  double v = 0;
  auto r = std::from_chars(p, end, v);
  // from_chars ignores the locale, so "0,5" stops at the comma and is refused. An empty box fails
  // too, and isfinite turns away "inf" and "nan", which from_chars accepts.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
    AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
    // The assignment after this block relies on Fail not returning, so that a refused entry leaves
    // the old margin in place.
    dx->Fail();
  }
  value = v;
}

}  // namespace

CPostScriptParametersPropertyPage::CPostScriptParametersPropertyPage() : CPropertyPage(IDD_OPTIONS_POSTSCRIPT) {
  // With an error code, current_path does not throw; on failure it returns an empty path and the
  // name is plain "untitled.ps".
  std::error_code error;
  m_path = (std::filesystem::current_path(error) / "untitled.ps").string().c_str();
}

void CPostScriptParametersPropertyPage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 24511, m_path);
  DDX_Radio(dx, 24528, m_range);
  DDX_Text(dx, 24513, m_firstPage);
  DDX_Text(dx, 24514, m_lastPage);
  DDX_Radio(dx, 24531, m_level);
  for (int i = 0; i < 4; ++i) DDX_Margin(dx, kMarginBoxes[i], m_margins[i]);
  DDX_CBString(dx, 24538, m_paperSize);
  DDX_Radio(dx, 24533, m_orientation);
}

// The Size box offers the paper the printer's contexts print on.
BOOL CPostScriptParametersPropertyPage::OnInitDialog() {
  // The names must be in the list before the base call, whose first data exchange selects
  // m_paperSize among them.
  for (const qv::PaperSize& paper : qv::kPrinterPaperSizes)
    SendDlgItemMessage(24538, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper.name));
  return CPropertyPage::OnInitDialog();
}

BOOL CPostScriptParametersPropertyPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  for (int i = 0; i < 4; ++i) {
    // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
    // hence the largest margin first.
    SendDlgItemMessage(kMarginSpins[i], UDM_SETRANGE, 0, MAKELPARAM(kMarginMost[i], kMarginLeast));
    // The spin control counts whole tenths, and the cast drops anything finer: 0.5 gives 5 and
    // 1.25 gives 12.
    SendDlgItemMessage(kMarginSpins[i], UDM_SETPOS, 0, MAKELPARAM(int(m_margins[i] * 10), 0));
  }
  return TRUE;
}

void CPostScriptParametersPropertyPage::OnVScroll(UINT code, UINT position, CWnd* bar) {
  // No bar means the scroll did not come from a control, and SB_ENDSCROLL brings no new position.
  // Otherwise the matching box gets the position in inches, so 13 shows as "1.3"; m_margins is
  // updated only by a later data exchange.
  if (!bar || code == SB_ENDSCROLL) return;
  for (int i = 0; i < 4; ++i)
    if (bar->GetDlgCtrlID() == kMarginSpins[i]) SetDlgItemText(kMarginBoxes[i], MarginText(int(position) / 10.0));
}

void CPostScriptParametersPropertyPage::MarginLeft(int which) {
  // UpdateData reads the whole page, not only this box, and any field it refuses ends the work
  // here.
  if (which < 0 || which >= 4 || !UpdateData(TRUE)) return;
  double& margin = m_margins[which];
  const double least = kMarginLeast / 10.0, most = kMarginMost[which] / 10.0;
  // A left margin of 9.2 becomes 8.0, while a top margin of 9.2 is within 10.5 and stays. The
  // boxes are rewritten only when the value had to be moved.
  if (margin < least || margin > most) {
    margin = std::clamp(margin, least, most);
    UpdateData(FALSE);
  }
  // Keeps the spin control in step with typed text, so its next click continues from there: 1.5
  // sets it to 15.
  SendDlgItemMessage(kMarginSpins[which], UDM_SETPOS, 0, MAKELPARAM(int(margin * 10), 0));
}

void CPostScriptParametersPropertyPage::Browse() {
  GetDlgItemText(24511, m_path);
  const std::string path = static_cast<const char*>(m_path);
  // Splits after the last slash: "/tmp/a.ps" gives "/tmp/" and "a.ps", while a bare "a.ps" gives
  // an empty directory.
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  CFileDialog dialog(TRUE, "ps", name.c_str(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     "PostScript Files (*.ps)|*.ps|All Files (*.*)|*.*||", this);
  // The structure holds only a pointer, so dir must stay alive until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = dir.c_str();
  if (dialog.DoModal() == IDOK) m_path = dialog.GetPathName();
  SetDlgItemText(24511, m_path);
}

BOOL CPostScriptParametersPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == 24500 && code == BN_CLICKED) {
    Browse();
    return TRUE;
  }
  // Follows the path as it is typed by reading this box alone, so half-typed numbers elsewhere are
  // not checked on each keystroke.
  if (id == 24511 && code == EN_CHANGE) {
    GetDlgItemText(24511, m_path);
    return TRUE;
  }
  if (code == EN_KILLFOCUS) {
    for (int i = 0; i < 4; ++i)
      if (id == kMarginBoxes[i]) {
        MarginLeft(i);
        return TRUE;
      }
    // Leaving a page-number box reads the whole page at once. Unlike the margins, these numbers
    // are not brought into a range here.
    if (id == 24513 || id == 24514) {
      UpdateData(TRUE);
      return TRUE;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ----- The sheet -----

CQuorvexPlugInPropertySheet::CQuorvexPlugInPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  // The order of these calls gives the page indexes 0 to 6 that are stored under
  // "OptionsPageIndex"; reordering them would make a stored index open a different page. The pages
  // are members, so they last as long as the sheet.
  AddPage(&m_colors);
  AddPage(&m_fonts);
  AddPage(&m_mathDisplay);
  AddPage(&m_mathAutoColor);
  AddPage(&m_errors);
  AddPage(&m_security);
  AddPage(&m_postScript);
}

BOOL CQuorvexPlugInPropertySheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  const int index = int(GetProfileInt("Settings", "OptionsPageIndex", 0));
  // Accepts 1 to 6 with the seven pages above. 0, a negative number or an index past the last page
  // leaves the starting page active.
  if (index > 0 && index <= GetPageCount() - 1) SetActivePage(index);
  return TRUE;
}

void CQuorvexPlugInPropertySheet::OnDestroy() {
  // The active index is read before the base class handles the destruction, and it is stored
  // however the sheet was closed.
  WriteProfileInt("Settings", "OptionsPageIndex", GetActiveIndex());
  CPropertySheet::OnDestroy();
}

void ShowOptionsSheet() {
  CString caption;
  if (!caption.LoadString(IDS_OPTIONS_CAPTION)) caption = "Options";
  // A new sheet is built on every call, so its pages read the current settings, and what Cancel
  // restores belongs to this run alone.
  CQuorvexPlugInPropertySheet sheet(caption, nullptr, 0);
  // The result is not needed, because the pages do their writing in OnOK and OnCancel.
  sheet.DoModal();
}
