#include "format/MathMLOutput.h"

void WriteMathMLNewLine(CString& text, int indent) {
  text += '\n';
  for (int k = 0; k < indent; ++k) text += ' ';
}

void WriteMathMLLeaf(CString& text, const char* name, const char* content) {
  text += '<';
  text += name;
  text += '>';
  text += content;
  text += "</";
  text += name;
  text += '>';
}
