// What the view does for a note: shows its content (a click on the note,
// or "Show note" of its context menu) and copies it as LaTeX ("Copy
// note"). The content is shown whole and formatted in the pop-up text
// window titled "Note".
#pragma once

#include "platform/CString.h"
#include "platform/winuser.h"

class CWnd;
class TFmtNode;

// Runs the pop-up window over the owner; nothing for a node that is no
// note.
void ShowNoteText(TFmtNode* note, CWnd* owner);
// The LaTeX of the note's content, on the clipboard as plain text; FALSE
// for a node that is no note or when the clipboard cannot be had.
BOOL CopyNoteContent(TFmtNode* note, HWND owner);
// A command of the note's menu for the node the menu was shown for: TRUE
// when the command is one of the note's (carried out when the node is a
// note, else nothing), FALSE for every other command.
BOOL CarryOutNoteCommand(UINT command, TFmtNode* node, CWnd* view);
