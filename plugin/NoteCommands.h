// What the view does for a note: shows its text (a click on the note, or
// "Show note" of its context menu) and copies its content as LaTeX ("Copy
// note"). The text is shown in a modal box titled "Note"; the box shows at
// most kNoteShownLength characters, the copy is always whole.
#pragma once

#include "platform/CString.h"
#include "platform/winuser.h"

class CWnd;
class TFmtNode;

constexpr int kNoteShownLength = 4000;

// The note's text as its box shows it: the content's plain text, cut after
// kNoteShownLength characters with " ...", or "(empty note)".
CString NoteTextToShow(TFmtNode* note);
// Runs the modal box over the owner; nothing for a node that is no note.
void ShowNoteText(TFmtNode* note, CWnd* owner);
// The LaTeX of the note's content, on the clipboard as plain text; FALSE
// for a node that is no note or when the clipboard cannot be had.
BOOL CopyNoteContent(TFmtNode* note, HWND owner);
// A command of the note's menu for the node the menu was shown for: TRUE
// when the command is one of the note's (carried out when the node is a
// note, else nothing), FALSE for every other command.
BOOL CarryOutNoteCommand(UINT command, TFmtNode* node, CWnd* view);
