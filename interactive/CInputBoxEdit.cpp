/*
 * Runs a Windows edit control inside a frame window and ties its painting to a one-shot
 * permission. CreateWindows builds the frame, then the edit as its child, and registers the drop
 * target; Place later moves both and shows them. Input handlers call AllowPaint before the control
 * acts on the message, and OnPaint spends that permission; a paint without it hides both windows
 * until they are shown again. The frames share one background brush, whose life follows a
 * process-wide count of frame objects.
 */
#include "interactive/CInputBoxEdit.h"

#include <cstring>
#include <string>

#include "format/FmtColors.h"
#include "interactive/TFmtEditNode.h"
#include "platform/ResetRegistry.h"

namespace {

// Child, visible, multi-line, scrolling both ways by itself, the selection
// kept shown without the focus, Return typing a new line.
constexpr DWORD kEditStyle = 0x500011C4;
// Arrow keys, Tab and every character go to the edit, never to a dialog.
constexpr LRESULT kEditDialogCode = 0x85;
constexpr UINT kCtrlReturnCode = 10;

int g_frameCount = 0;
CBrush* g_editBoxBrush = nullptr;

void DeleteBrush() {
  delete g_editBoxBrush;
  g_editBoxBrush = nullptr;
}

// The shared brush of the EditBox background, made on first use; null when
// it cannot be made.
CBrush* EditBoxBrush() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("interactive.inputBoxBrush", DeleteBrush);
  }
  if (!g_editBoxBrush) {
    auto* brush = new CBrush;
    // A failed brush is not kept, so the pointer stays null and the next colouring tries again.
    if (!brush->CreateSolidBrush(GetStyleBackground(kColorEditBox))) {
      delete brush;
      return nullptr;
    }
    g_editBoxBrush = brush;
  }
  return g_editBoxBrush;
}

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

void ResetInputBoxBrush() { DeleteBrush(); }

// ----- The frame -----

CEditFrameWnd::CEditFrameWnd(CInputBoxEdit* edit) : edit_(edit) { ++g_frameCount; }

CEditFrameWnd::~CEditFrameWnd() {
  if (--g_frameCount == 0) DeleteBrush();
}

int CEditFrameWnd::Count() { return g_frameCount; }

// Claims the background is erased: the edit covers the whole frame, and erasing under it would
// only flicker.
BOOL CEditFrameWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CEditFrameWnd::OnSetFocus(CWnd*) {
  if (edit_ && edit_->m_hWnd) edit_->SetFocus();
}

HBRUSH CEditFrameWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_MSGBOX && ctlColor != CTLCOLOR_EDIT) return CWnd::OnCtlColor(dc, wnd, ctlColor);
  CBrush* brush = EditBoxBrush();
  if (!brush) return CWnd::OnCtlColor(dc, wnd, ctlColor);
  if (dc) {
    dc->SetTextColor(GetStyleForeground(kColorEditBox));
    dc->SetBkColor(GetStyleBackground(kColorEditBox));
  }
  // The handle stays owned by the shared brush; the control must not delete it.
  return *brush;
}

// Marks the frame as painted without drawing; otherwise Windows would keep sending WM_PAINT.
void CEditFrameWnd::OnPaint() { ValidateRect(nullptr); }

// ----- The edit -----

CInputBoxEdit::CInputBoxEdit(TFmtEditNode* node) : node_(node) {}

CInputBoxEdit::~CInputBoxEdit() {
  node_ = nullptr;
  dropTarget_.Revoke();
  if (HWND hwnd = m_hWnd) {
    // Unhooked before it is destroyed, so that the messages of destruction, a loss of focus among
    // them, no longer reach this half-destroyed object.
    UnsubclassWindow();
    ::DestroyWindow(hwnd);
  }
  frame_.reset();
}

BOOL CInputBoxEdit::CreateWindows(CWnd* view, const RECT& rect) {
  if (m_hWnd || !view || !view->m_hWnd) return FALSE;
  frame_ = std::make_unique<CEditFrameWnd>(this);
  if (!frame_->Create(nullptr, "EDIT FRAME", WS_CHILD | WS_VISIBLE, rect, view, kFrameId)) {
    frame_.reset();
    return FALSE;
  }
  // Relative to the frame's client area, not the view: a rect of (100, 50, 300, 90) gives (0, 0,
  // 200, 40).
  const RECT inside{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  if (!CreateEx(0, "Edit", "", kEditStyle, inside, frame_.get(), kEditId)) {
    frame_.reset();
    return FALSE;
  }
  dropTarget_.Register(this);
  return TRUE;
}

void CInputBoxEdit::Place(const RECT& rect) {
  if (!m_hWnd || !frame_ || !frame_->m_hWnd) return;
  frame_->MoveWindow(rect, TRUE);
  MoveWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  ShowBoth(true);
}

void CInputBoxEdit::ShowBoth(bool show) {
  const int command = show ? SW_SHOW : SW_HIDE;
  if (frame_ && frame_->m_hWnd) frame_->ShowWindow(command);
  if (m_hWnd) ShowWindow(command);
}

void CInputBoxEdit::RecordLineCount() {
  // Keeps the count already pending, so the one taken at key down still stands when the character
  // arrives. Return on 3 lines: OnKeyDown records 3, OnChar types the line, and CheckLines then
  // sees 4.
  if (recordedLines_ == kNoLineCount) recordedLines_ = LineCount();
}

void CInputBoxEdit::CheckLines() {
  if (!m_hWnd || recordedLines_ == kNoLineCount || LineCount() == recordedLines_) return;
  recordedLines_ = kNoLineCount;
  const int first = int(SendMessage(EM_GETFIRSTVISIBLELINE));
  if (first > 0) SendMessage(EM_LINESCROLL, 0, LPARAM(-first));
}

LRESULT CInputBoxEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return kEditDialogCode;
  return CEdit::WindowProc(message, wParam, lParam);
}

void CInputBoxEdit::OnKeyDown(UINT key, UINT, UINT) {
  RecordLineCount();
  AllowPaint();
  // Withholding the key down does not stop its character message, so OnChar has to filter Tab and
  // Ctrl+Return as well.
  if (!(key == VK_RETURN && CtrlHeld()) && key != VK_TAB) Default();
  CheckLines();
}

// Ctrl+A and Tab type nothing; Ctrl+Return commits. The clipboard
// characters of Ctrl+C, Ctrl+X and Ctrl+V are left to the key's release,
// which sends the clipboard command: the edit acting on both would paste
// twice.
void CInputBoxEdit::OnChar(UINT ch, UINT, UINT) {
  RecordLineCount();
  AllowPaint();
  switch (ch) {
    case 0x01:
    case '\t':
    case 0x03:
    case 0x16:
    case 0x18:
      break;
    case kCtrlReturnCode:
      if (CtrlHeld()) {
        if (node_) node_->CommitInputBox();
        break;
      }
      Default();
      break;
    default:
      Default();
  }
  CheckLines();
}

void CInputBoxEdit::OnKeyUp(UINT key, UINT, UINT) {
  AllowPaint();
  if (key == VK_TAB) return;
  if (!CtrlHeld()) {
    Default();
    return;
  }
  switch (key) {
    case 'A':
    case kCtrlReturnCode:
      return;
    case 'C':
      SendMessage(WM_COPY);
      return;
    case 'V':
      SendMessage(WM_PASTE);
      return;
    case 'X':
      SendMessage(WM_CUT);
      return;
  }
  Default();
}

// The layer's edit draws its caret and selection itself, so a change of
// focus repaints it: that paint is the reader's own.
void CInputBoxEdit::OnKillFocus(CWnd* newFocus) {
  AllowPaint();
  if (node_) node_->CommitInputBox();
  // Focus passing to the edit's own frame comes straight back, after the text was committed.
  if (newFocus && frame_ && newFocus->m_hWnd == frame_->m_hWnd) {
    SetFocus();
    return;
  }
  Default();
}

void CInputBoxEdit::OnSetFocus(CWnd*) {
  AllowPaint();
  Default();
}

void CInputBoxEdit::OnLButtonDown(UINT, POINT) {
  AllowPaint();
  Default();
}

void CInputBoxEdit::OnPaint() {
  if (paintAllowed_) {
    Default();
    // Cleared after the control has drawn, so each permission covers one paint.
    paintAllowed_ = false;
    return;
  }
  ValidateRect(nullptr);
  ShowBoth(false);
}

// ----- Drops -----

DROPEFFECT CEditDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) {
  return OnDragOver(window, data, keyState, point);
}

DROPEFFECT CEditDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, POINT) {
  return data && data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CEditDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT) {
  if (!data || !edit_ || !edit_->m_hWnd) return FALSE;
  HGLOBAL block = data->GetGlobalData(CF_TEXT);
  if (!block) return FALSE;
  std::string text;
  if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
    // GlobalSize may exceed what the source asked for, so the first zero ends the text: "abc" and
    // its zero in a 16-byte block give 3 characters, while a block without a zero gives all 16.
    const SIZE_T size = GlobalSize(block);
    const void* zero = std::memchr(bytes, 0, size);
    text.assign(bytes, zero ? size_t(static_cast<const char*>(zero) - bytes) : size);
    GlobalUnlock(block);
  }
  // GetGlobalData hands the block to the caller; the text was copied out, so it can go before the
  // edit is changed.
  GlobalFree(block);
  edit_->AllowPaint();
  // TRUE lets the reader undo the drop.
  edit_->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  edit_->SetFocus();
  return TRUE;
}
