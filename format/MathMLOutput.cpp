#include "format/MathMLOutput.h"

#include <cstdio>

#include "platform/CodePage.h"

namespace {

TMathMLEntityNameLookup g_entityNameLookup = nullptr;
TMathMLEntityCodeLookup g_entityCodeLookup = nullptr;

void AppendEscapedChar(CString& text, unsigned char c, char quote) {
  switch (c) {
    case '&': text += "&amp;"; return;
    case '<': text += "&lt;"; return;
    case '>': text += "&gt;"; return;
    default: break;
  }
  if (quote && c == static_cast<unsigned char>(quote)) {
    text += quote == '"' ? "&quot;" : "&apos;";
    return;
  }
  if (c < 0x80) {
    text += char(c);
    return;
  }
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(qv::Cp1252ToUnicode(c)));
  text += reference;
}

}  // namespace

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

void WriteMathMLTextLeaf(CString& text, const char* name, const char* content) {
  text += '<';
  text += name;
  text += '>';
  AppendMathMLText(text, content);
  text += "</";
  text += name;
  text += '>';
}

void WriteMathMLStartTag(CString& text, const char* name, int indent) {
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += name;
  text += '>';
}

void WriteMathMLEndTag(CString& text, const char* name, int indent) {
  WriteMathMLNewLine(text, indent);
  text += "</";
  text += name;
  text += '>';
}

void AppendMathMLText(CString& text, const char* content) {
  for (const char* p = content ? content : ""; *p; ++p) AppendEscapedChar(text, static_cast<unsigned char>(*p), 0);
}

void AppendMathMLAttribute(CString& text, const char* name, const char* value) {
  const char* v = value ? value : "";
  bool hasDoubleQuote = false;
  for (const char* p = v; *p; ++p) hasDoubleQuote = hasDoubleQuote || *p == '"';
  const char quote = hasDoubleQuote ? '\'' : '"';
  text += ' ';
  text += name;
  text += '=';
  text += quote;
  for (const char* p = v; *p; ++p) AppendEscapedChar(text, static_cast<unsigned char>(*p), quote);
  text += quote;
}

void SetMathMLEntityNameLookup(TMathMLEntityNameLookup lookup) {
  g_entityNameLookup = lookup;
}

const char* LookUpMathMLEntityName(const char* controlSequence) {
  return g_entityNameLookup && controlSequence ? g_entityNameLookup(controlSequence) : nullptr;
}

void SetMathMLEntityCodeLookup(TMathMLEntityCodeLookup lookup) { g_entityCodeLookup = lookup; }

int LookUpMathMLEntityCode(const char* controlSequence) {
  return g_entityCodeLookup && controlSequence ? g_entityCodeLookup(controlSequence) : 0;
}

void AppendMathMLCodeAttribute(CString& text, const char* name, int code) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(code));
  text += ' ';
  text += name;
  text += "=\"";
  text += reference;
  text += '"';
}
