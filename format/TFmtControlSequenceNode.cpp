#include "format/TFmtControlSequenceNode.h"

#include <cstring>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "format/TSizedFont.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtControlSequenceNode)

namespace {

// The names with fixed texts: the group markers, the ligatures of the
// reader, the quotes, and the signs of mathematics. Null: no fixed text
// (the name goes on to the general rules).
struct FixedTexts {
  const char* name;
  const char* description;
  const char* plain;
  const char* latex;
};

const FixedTexts* FindFixedTexts(const char* name) {
  static const FixedTexts kTable[] = {
      {"_BEGINGROUP", "{", nullptr, "{"},
      {"_ENDGROUP", "}", nullptr, "}"},
      {"``", "``", "\"", "``"},
      {"''", "''", "\"", "''"},
      {"--", "--", "--", "--"},
      {"---", "---", "---", "---"},
      {"_INVERTED_EP", nullptr, nullptr, "!`"},
      {"_INVERTED_QM", nullptr, nullptr, "?`"},
      {"lq", "`", "`", "`"},
      {"rq", "'", "'", "'"},
      {"rightarrow", nullptr, "->", nullptr},
      {"leftarrow", nullptr, "<-", nullptr},
      {"times", nullptr, " x ", nullptr},
      {"_EQUALS", "=", "=", "="},
      {"_MINUS", "-", "-", "-"},
      {"_PLUS", "+", "+", "+"},
      {"_LBRACE", "{", "{", "\\{"},
      {"_RBRACE", "}", "}", "\\}"},
  };
  if (!name) return nullptr;
  for (const FixedTexts& row : kTable)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

// The style and spacing commands that cannot be selected.
bool IsUnselectableName(const char* name) {
  static const char* const kNames[] = {
      "begindocument", "bigbreak", "bigskip", "bf", "displaystyle", "em", "emph", "enddocument", "footnotesize",
      "Huge", "huge", "it", "LARGE", "Large", "large", "mathbb", "mathbf", "mathcal", "mathit", "mathsf", "mathtt",
      "medbreak", "medskip", "mit", "normalsize", "rm", "sc", "scriptscriptsize", "scriptscriptstyle",
      "scriptsize", "scriptstyle", "sf", "sl", "small", "smallbreak", "smallskip", "textbf", "textit", "textrm",
      "textsf", "textsl", "textstyle", "texttt", "tiny", "tt"};
  if (!name) return false;
  for (const char* n : kNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

bool HasFlag(const char* name, const char* key) {
  if (!name || !key) return false;
  auto* flag = dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, key));
  return flag && flag->m_flag;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

TExtentDrawRoutine FindRoutine(const char* name, const char* key) {
  auto* found = name && key ? dynamic_cast<TFunctionProperty*>(::GetSymbolProperty(name, key)) : nullptr;
  return found ? reinterpret_cast<TExtentDrawRoutine>(found->m_function) : nullptr;
}

}  // namespace

TExtentDrawRoutine FindExtentRoutine(const char* name) { return FindRoutine(name, g_symEXTENT); }
TExtentDrawRoutine FindDrawRoutine(const char* name) { return FindRoutine(name, g_symDRAW); }

void RegisterExtentAndDraw(const char* name, TExtentDrawRoutine extent, TExtentDrawRoutine draw) {
  if (!name) return;
  const char* interned = InternSymbol(name);
  ::SetSymbolProperty(interned, g_symEXTENT, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(extent)));
  ::SetSymbolProperty(interned, g_symDRAW, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(draw)));
  if (!IsArgumentedCommand(interned)) TFmtControlSequenceNode::classType.RegisterName(interned);
}

BOOL IsArgumentedCommand(const char* name) {
  return name && ::GetSymbolProperty(name, InternSymbol("GenOpt")) != nullptr;
}

void TFmtControlSequenceNode::RegisterType(XType& t) {
  t.Describe({"TFmtControlSequenceNode", "control-sequence", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtEltNode::classType,
              [](const void* name) -> XObject* {
                return new TFmtControlSequenceNode(name ? InternSymbol(static_cast<const char*>(name)) : nullptr);
              },
              &xdom::ToOwnInterface<TFmtControlSequenceNode>, &xdom::FromOwnInterface});
}

TFmtControlSequenceNode::TFmtControlSequenceNode(const char* name) : m_name(name) {}

TFmtControlSequenceNode::TFmtControlSequenceNode(const TFmtControlSequenceNode& source)
    : TFmtEltNode(source), m_name(source.m_name) {}

XObject* TFmtControlSequenceNode::Clone() const { return new TFmtControlSequenceNode(*this); }

TFmtControlSequenceNode* TFmtControlSequenceNode::Duplicate() {
  return static_cast<TFmtControlSequenceNode*>(Clone());
}

CString& TFmtControlSequenceNode::GetDescription(CString& text) {
  text.Empty();
  if (const FixedTexts* fixed = FindFixedTexts(m_name); fixed && fixed->description) {
    text += fixed->description;
    return text;
  }
  text += "control sequence: \\";
  text += m_name;
  return text;
}

BOOL TFmtControlSequenceNode::NoBreakAfter() {
  return m_name && (!std::strcmp(m_name, "``") || !std::strcmp(m_name, "lq") || !std::strcmp(m_name, "rq"));
}

BOOL TFmtControlSequenceNode::NoBreakBefore() {
  return m_name && (!std::strcmp(m_name, "''") || !std::strcmp(m_name, "lq") || !std::strcmp(m_name, "rq"));
}

BOOL TFmtControlSequenceNode::IsBlockLevel() { return HasFlag(m_name, g_symVERTICALLIST); }

BOOL TFmtControlSequenceNode::IsSelectable() { return !IsUnselectableName(m_name); }

BOOL TFmtControlSequenceNode::IsTextLeaf() {
  if (!m_name) return FALSE;
  static const char* const kLeaves[] = {"``", "''", "--", "---", "lq", "rq", "rightarrow", "leftarrow", "times"};
  for (const char* leaf : kLeaves)
    if (!std::strcmp(leaf, m_name)) return TRUE;
  if (m_name == g_symEQUALS || m_name == g_symMINUS || m_name == g_symPLUS || m_name == g_symLBRACE ||
      m_name == g_symRBRACE)
    return TRUE;
  return HasFlag(m_name, g_symGREEK) || HasFlag(m_name, g_symLOGLIKE);
}

TFmtNode* TFmtControlSequenceNode::Parse(TTexTokenSource* source) {
  if (TParseFunction parse = FindParseFunction(m_name, source)) return parse(this, source);
  if (const char* letters = FindSignature(m_name, source)) return BuildSignatureNode(this, letters, source);
  return this;
}

void TFmtControlSequenceNode::WriteLaTeX(CString& text, int& column) {
  if (!m_name) return;
  if (const FixedTexts* fixed = FindFixedTexts(m_name); fixed && fixed->latex) return Append(text, column, fixed->latex);
  if (m_name == g_sym_newline) {
    text += "\\newline\n";
    column = 0;
    return;
  }
  if (m_name == g_symSECRETSTRUT) return;
  if (IsAsciiLetter(m_name[0])) {
    Append(text, column, "\\");
    Append(text, column, m_name);
    Append(text, column, " ");
    return;
  }
  // A name that is no control word, made with \csname, reads back only in
  // the same form.
  Append(text, column, "\\csname ");
  Append(text, column, m_name);
  Append(text, column, "\\endcsname ");
}

void TFmtControlSequenceNode::GetText(CString& text) {
  if (!m_name) return;
  if (auto* value = dynamic_cast<TNodeProperty*>(::GetSymbolProperty(m_name, g_symRUNTIMEVALUE)))
    if (TFmtNode* node = CheckedCast<TFmtNode>(value->m_node)) return node->GetText(text);
  if (const FixedTexts* fixed = FindFixedTexts(m_name)) {
    if (fixed->plain) text += fixed->plain;
    return;
  }
  if (HasFlag(m_name, g_symGREEK) || HasFlag(m_name, g_symLOGLIKE)) {
    text += m_name;
    text += ' ';
  }
}

// The routines registered on the name lay the node out and draw it; a name
// without them is its own source text, "\name", in red.
TFmtExtent* TFmtControlSequenceNode::ComputeExtent(TFmtContext* context) {
  if (TExtentDrawRoutine extent = FindExtentRoutine(m_name)) {
    extent(this, 0, context);
    return &GetExtent();
  }
  GetExtent().Set(0, 0, 0);
  TSizedFont* font = GetCurrentSizedFont();
  if (!font) return &GetExtent();
  const CString source = CString("\\") + (m_name ? m_name : "");
  GetExtent().Set(font->GetAscent(), font->GetDescent(), context->GetTextExtent(source, source.GetLength()).cx);
  return &GetExtent();
}

void TFmtControlSequenceNode::Draw(TFmtContext* context) {
  if (TExtentDrawRoutine draw = FindDrawRoutine(m_name)) {
    DrawBackground(context);
    PushHighlightColors(context);
    draw(this, 0, context);
    PopHighlightColors(context);
    return;
  }
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  PushHighlightColors(context);
  const COLORREF saved = context->GetTextColor();
  context->SetTextColor(RGB(255, 0, 0));
  const CString source = CString("\\") + (m_name ? m_name : "");
  context->TextOut(GetX(), GetY(), source, source.GetLength());
  context->SetTextColor(saved);
  PopHighlightColors(context);
}

const char* TFmtControlSequenceNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "control-sequence") == 0) return m_name;
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtControlSequenceNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, "control-sequence") == 0) {
    m_name = value ? InternSymbol(value) : nullptr;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtControlSequenceNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("control-sequence"));
}
