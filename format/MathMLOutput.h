// The output form in which every formatted node writes its MathML: every
// element starts on a new line indented by the current indent; a leaf
// element (mi, mn, mo) stands on one line with its start tag, text and end
// tag. It lives with the formatted nodes, below the MathML library, so
// that every node class can write itself.
#pragma once

#include "platform/CString.h"

// A line end followed by indent blanks.
void WriteMathMLNewLine(CString& text, int indent);
// "<name>" + content + "</name>"; the content is written as given.
void WriteMathMLLeaf(CString& text, const char* name, const char* content);
