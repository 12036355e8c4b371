/*
 * Routes a note's two menu commands, show and copy, to functions that can also be called on their
 * own. Each of these casts the node itself and stops when the cast gives null, so the dispatcher
 * passes the node on unchecked.
 */
#include "plugin/view/NoteCommands.h"

#include "core/XType.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include "plugin/view/CopySelection.h"
#include "plugin/dialogs/DialogLinkDialogs.h"
#include "tex/doc/TFmtNoteNode.h"

namespace {

TFmtNoteNode* AsNote(TFmtNode* node) { return CheckedCast<TFmtNoteNode>(node); }

}  // namespace

void ShowNoteText(TFmtNode* node, CWnd* owner) {
  TFmtNoteNode* note = AsNote(node);
  if (!note) return;
  // An owner object without a window handle counts as no owner.
  CPopupTextLinkDialog dialog("Note", note->GetContent(), note->GetNoteText(), owner && owner->m_hWnd ? owner : nullptr);
  dialog.DoModal();
}

BOOL CopyNoteContent(TFmtNode* node, HWND owner) {
  TFmtNoteNode* note = AsNote(node);
  if (!note) return FALSE;
  CString text;
  int column = 0;
  note->WriteContentLaTeX(text, column);
  return PutTextOnClipboard(owner, text);
}

BOOL CarryOutNoteCommand(UINT command, TFmtNode* node, CWnd* view) {
  if (command != ID_NOTE_SHOW && command != ID_NOTE_COPY) return FALSE;
  if (command == ID_NOTE_SHOW)
    ShowNoteText(node, view);
  else {
    // The application's main window owns the clipboard when there is one
    // (a plug-in in a browser has none; then the view does).
    CWnd* main = AfxGetMainWnd();
    // Reads from left to right: the main window's handle, else the view's, else null when there is
    // no view.
    CopyNoteContent(node, main && main->m_hWnd ? main->m_hWnd : view ? view->m_hWnd : nullptr);
  }
  // TRUE says the command was recognised; the result of the copy is not passed on.
  return TRUE;
}
