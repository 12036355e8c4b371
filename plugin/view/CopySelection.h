// Copying the selection: its items' LaTeX or MathML as one text, put on the
// clipboard as plain text in the Windows code page. The copy format is the
// setting "Settings"/"ClipboardCopyCutFormat".
#pragma once

#include "platform/CString.h"
#include "platform/winuser.h"

class CSelection;

// Copy formats: the items' LaTeX, or each item as a math element of its
// own after the generated-by comment. Any other value copies nothing.
constexpr int kCopyLaTeX = 1;
constexpr int kCopyMathML = 3;

int GetClipboardCopyFormat();
void SetClipboardCopyFormat(int format);
// "Settings"/"ClipboardCopyCutFormat", default 1.
void LoadClipboardFormatSetting();
void SaveClipboardFormatSetting();

// The text of every item of every range in selection order, in the format;
// empty for the other formats.
CString SelectionCopyText(CSelection& selection, int format);
// Puts the text on the clipboard in the plain-text format, the owner
// window opening it: a zeroed block of the text's length and its
// terminating zero. FALSE, and the clipboard as it was, when the clipboard
// cannot be opened or the block not had.
BOOL PutTextOnClipboard(HWND owner, const CString& text);
