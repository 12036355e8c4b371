// The output form of the MathML writer of formatted nodes: every element
// starts on a new line indented by the current indent; a leaf element (mi,
// mn, mo) stands on one line with its start tag, text and end tag.
#pragma once

#include "platform/CString.h"

// A line end followed by indent blanks.
void WriteMathMLNewLine(CString& text, int indent);
// "<name>" + content + "</name>"; the content is written as given.
void WriteMathMLLeaf(CString& text, const char* name, const char* content);
