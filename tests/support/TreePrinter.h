// The printed forms of a formatted tree that qv_tree and the tests show:
//   DomOutline  one DOM node a line, two blanks of indent per level, the
//               node name, then for text nodes the value in double quotes;
//   BoxOutline  one formatted node a line in tree order, two blanks of
//               indent per level: the class name, x, y, width, height and
//               depth in logical units, then the text of character and
//               sequence nodes in double quotes.
// Quotes, backslashes and control characters in texts are escaped (\", \\,
// \n, \t, \r, \xHH).
#pragma once

#include <string>

class TFmtNode;

namespace qvtest {

std::string DomOutline(TFmtNode* root);
std::string BoxOutline(TFmtNode* root);
// A text as the outlines quote it.
std::string QuotedText(const char* text);

}  // namespace qvtest
