// Small text helpers of the LaTeX writers and of the document's date.
#pragma once

#include "platform/CString.h"

// Starts a new line of LaTeX output unless the column is already 0.
void EnsureLineStart(CString& text, int& column);
// The same for a line end between material that TeX reads in one run
// (text, then a float or a heading): a line end after anything but a blank
// or a control word is read as a blank, so a comment mark goes before it.
void EnsureLineStartUnread(CString& text, int& column);
// Whether the text ends in a control word, which a letter written next
// would lengthen.
bool EndsInControlWord(const CString& text);
// Appends a blank. At a line's start after a line end hidden behind '%'
// the blank would be skipped when read: the comment mark goes, and the
// blank ends the line before instead.
void AppendBlank(CString& text, int& column);

// A delimiter for \verb around the text: the first of the candidates
// "|!~#&^-+=_<>?.,;:\[](){}" and then '"' that does not occur in the text;
// 0 when every one of them does, and the writer must choose another form.
// '@' and '*' are never chosen: the TeX reader takes them into the control
// word, so "\verb@x@" would not read back as \verb.
char PickVerbDelimiter(const char* text);
// The candidates PickVerbDelimiter tries, in its order.
const char* VerbDelimiterCandidates();

// The larger of the two; b when they are equal.
inline int MaxInt(int a, int b) { return a > b ? a : b; }

// Today's date from the process clock, as "March 5, 2024"; the text is set
// and returned.
CString& FormatToday(CString& text);

// Case mapping of Windows-1252 characters: the ASCII letters, the accented
// Latin letters (é and É) and the letters of 0x8A-0x9F (š Š, œ Œ, ž Ž,
// ÿ Ÿ). ß and every character without a case answer themselves.
int Windows1252ToUpper(int c);
int Windows1252ToLower(int c);
