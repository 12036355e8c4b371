/*
 * Carries a named command from parsing through layout and drawing to its LaTeX, plain text, search
 * and MathML forms. The name selects the behaviour through properties kept by symbol: flags, a
 * glyph index, and extent and draw routines registered by the free functions here. Parse may
 * replace the node through a parse function or an argument signature. Layout and drawing take the
 * first rule that applies, in the same order: run-time value, glyph, routine, image, log-like
 * name, and last the source text. Many tests compare name pointers, so names must be interned.
 */
#include "format/TFmtControlSequenceNode.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/HostServices.h"
#include "core/Pens.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/TFmtCharacterNode.h"
#include "format/FmtColors.h"
#include "format/LayoutMode.h"
#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtContext.h"
#include "format/TFontFamily.h"
#include "format/TFontIndexProperty.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtControlSequenceNode)

namespace {

// The names with fixed texts: the group markers, the ligatures of the
// reader, the quotes, and the signs of mathematics. Null: no fixed text
// (the name goes on to the general rules).
struct FixedTexts {
  // The three texts serve GetDescription, GetText and WriteLaTeX in this order, so a sign may have
  // one form on screen and another in the source: _LBRACE is described as { but written as \{.
  const char* name;
  const char* description;
  const char* plain;
  const char* latex;
};

// Compares by text, not by address, so it also finds a name that is not interned.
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

// The code of a name \symbol made ("symbol" and a number in decimal, as
// "symbol94" or "symbol-1"), or null for any other name.
const char* SymbolCode(const char* name) {
  static constexpr char kPrefix[] = "symbol";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return nullptr;
  const char* code = name + sizeof kPrefix - 1;
  // Of "symbol-1" the digits start after the sign, while the result keeps it: "-1". The names
  // "symbol", "symbol-" and "symbol9a" answer null. The result points into the name and lives as
  // long as it does.
  const char* digits = *code == '-' ? code + 1 : code;
  if (!*digits) return nullptr;
  for (const char* c = digits; *c; ++c)
    if (*c < '0' || *c > '9') return nullptr;
  return code;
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

// A missing property, or one of another type under the same key, counts as a flag not set.
bool HasFlag(const char* name, const char* key) {
  if (!name || !key) return false;
  auto* flag = dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, key));
  return flag && flag->m_flag;
}

// The names whose run-time value is being laid out, drawn or read: a value
// that holds its own name again (an input box answered with "\\x" for \\x)
// is then shown as the control sequence, not followed for ever.
std::vector<const char*>& ActiveRuntimeNames() {
  // One stack shared by all nodes, innermost name last. RuntimeValue compares its entries by
  // address.
  static std::vector<const char*> names;
  return names;
}

// Keeps the name on the stack while its value is measured, drawn or read. Copying is forbidden
// because a second destructor would pop a name that belongs to an outer scope.
class RuntimeValueScope {
 public:
  explicit RuntimeValueScope(const char* name) { ActiveRuntimeNames().push_back(name); }
  ~RuntimeValueScope() { ActiveRuntimeNames().pop_back(); }
  RuntimeValueScope(const RuntimeValueScope&) = delete;
  RuntimeValueScope& operator=(const RuntimeValueScope&) = delete;
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Keeps the column in step with the text. The piece must hold no line break, since its whole
// length is added to the column.
void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// The routine was stored under the general function type and must be cast back to its own type
// before it is called, as happens here. Null means no routine is registered.
TExtentDrawRoutine FindRoutine(const char* name, const char* key) {
  auto* found = name && key ? dynamic_cast<TFunctionProperty*>(::GetSymbolProperty(name, key)) : nullptr;
  return found ? reinterpret_cast<TExtentDrawRoutine>(found->m_function) : nullptr;
}

}  // namespace

TExtentDrawRoutine FindExtentRoutine(const char* name) { return FindRoutine(name, g_symEXTENT); }
TExtentDrawRoutine FindDrawRoutine(const char* name) { return FindRoutine(name, g_symDRAW); }

void SetExtentAndDrawRoutines(const char* name, TExtentDrawRoutine extent, TExtentDrawRoutine draw,
                              const std::source_location& where) {
  // A null name registers nothing. The properties hang on the interned name, and the place of
  // registration is recorded separately for the extent and the draw part.
  if (!name) return;
  const char* interned = InternSymbol(name);
  ::SetSymbolProperty(interned, g_symEXTENT, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(extent)));
  ::SetSymbolProperty(interned, g_symDRAW, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(draw)));
  RecordCommandRegistration(interned, TCommandPart::kExtent, where);
  RecordCommandRegistration(interned, TCommandPart::kDraw, where);
}

void RegisterExtentAndDraw(const char* name, TExtentDrawRoutine extent, TExtentDrawRoutine draw,
                           const std::source_location& where) {
  if (!name) return;
  const char* interned = InternSymbol(name);
  SetExtentAndDrawRoutines(interned, extent, draw, where);
  // A name with a GenOpt property gets its routines but is not registered to this class, which
  // stands for commands without arguments.
  if (!IsArgumentedCommand(interned)) TFmtControlSequenceNode::classType.RegisterName(interned);
}

BOOL IsArgumentedCommand(const char* name) {
  return name && ::GetSymbolProperty(name, InternSymbol("GenOpt")) != nullptr;
}

void TFmtControlSequenceNode::RegisterType(XType& t) {
  t.Describe({"TFmtControlSequenceNode", "control-sequence", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtEltNode::classType,
              [](const void* name) -> XObject* {
                // Interns the name, because later tests such as m_name == g_symEQUALS compare
                // addresses.
                return new TFmtControlSequenceNode(name ? InternSymbol(static_cast<const char*>(name)) : nullptr);
              },
              &xdom::ToOwnInterface<TFmtControlSequenceNode>, &xdom::FromOwnInterface, XType::kTakesName});
}

// Stores the pointer as given, without a copy: the string must be interned already and outlive the
// node.
TFmtControlSequenceNode::TFmtControlSequenceNode(const char* name) : m_name(name) {}

// The copy shares the name pointer and keeps the unexpanded mark, so a command kept unread stays
// so in the copy.
TFmtControlSequenceNode::TFmtControlSequenceNode(const TFmtControlSequenceNode& source)
    : TFmtEltNode(source), m_name(source.m_name), m_unexpanded(source.m_unexpanded) {}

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

// An opening quote stays with the word after it. Here lq and rq hold on both sides, since
// NoBreakBefore lists them too, while `` holds only after and '' only before.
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
  // The flags come from the symbol's properties; IsSymbol asks the font of the name's glyph
  // instead, so it needs a font table to answer TRUE.
  return HasFlag(m_name, g_symGREEK) || HasFlag(m_name, g_symLOGLIKE) || IsSymbol();
}

TFmtNode* TFmtControlSequenceNode::Parse(TTexTokenSource* source) {
  // Must come first: a command kept unread would otherwise be expanded or take arguments after
  // all.
  if (m_unexpanded) return this;
  // Two apostrophes read as one quote (a definition's text is read outside
  // mathematics) are two primes in a formula, as the two apostrophes read
  // there are, and as the primes written for them read back.
  if (m_name == g_symTwoApostrophes && source && source->IsMath()) {
    // The second apostrophe goes back to the source and the first is parsed as a character, which
    // can then read the second from there, as if both had been typed in the formula.
    source->PushBackToken(std::make_unique<TTexCharacterToken>('\''));
    TFmtNodePtr<> apostrophe(new TFmtCharacterNode('\''));
    TFmtNode* made = apostrophe->Parse(source);
    // Parse may answer the node itself or another one. Only in the first case does the pointer
    // give up ownership, since it would otherwise delete the node being returned.
    if (made == apostrophe.get()) apostrophe.release();
    return made;
  }
  // A parse function takes precedence over a signature, and a name with neither stays as it is.
  if (TParseFunction parse = FindParseFunction(m_name, source)) {
    // The nodes a command read from another source builds keep its rights.
    TReadingSourceScope rights(source ? source->GetSourceUrl() : nullptr);
    return parse(this, source);
  }
  if (const char* letters = FindSignature(m_name, source)) return BuildSignatureNode(this, letters, source);
  return this;
}

void TFmtControlSequenceNode::KeepUnread(TTexTokenSource* source) {
  // Marks only names that Parse would act on. Others need no mark and go on being written without
  // \noexpand.
  if (m_name && (FindParseFunction(m_name, source) || FindSignature(m_name, source))) m_unexpanded = true;
}

// Turns a joined name back into its environment form: "begindocument" becomes \begin{document} and
// adds 16 to the column. When it answers false, text and column are untouched and the caller goes
// on with its other rules.
bool WriteEnvironmentCommand(const char* name, CString& text, int& column) {
  // TeX's own commands that begin with "begin" or "end".
  static constexpr std::string_view kPrimitives[] = {"begingroup", "endgroup", "endgraf",  "endinput",
                                                     "endcsname",  "endlinechar", "beginL", "endL",
                                                     "beginR",     "endR"};
  if (!name) return false;
  const std::string_view whole(name);
  const size_t prefix = whole.rfind("begin", 0) == 0 ? 5 : whole.rfind("end", 0) == 0 ? 3 : 0;
  // The bare names "begin" and "end" are no environments. This test also makes sure that front()
  // and back() below have a character to read.
  if (prefix == 0 || whole.size() == prefix) return false;
  if (std::find(std::begin(kPrimitives), std::end(kPrimitives), whole) != std::end(kPrimitives)) return false;
  // The environment's name is what \begin{...} may hold: no brace,
  // backslash or comment sign, and blanks only between its words (the
  // reader reads blanks inside the braces as they stand).
  const std::string_view environment = whole.substr(prefix);
  if (environment.find_first_of("{}\\%\t\r\n") != std::string_view::npos || environment.front() == ' ' ||
      environment.back() == ' ' || environment.find("  ") != std::string_view::npos)
    return false;
  const std::string written = std::string(prefix == 5 ? "\\begin{" : "\\end{") + std::string(environment) + "}";
  text += written.c_str();
  column += int(written.size());
  return true;
}

// The first rule that fits writes the name, so the order counts: the special forms come before the
// plain control word, and \csname serves what is left. A node without a name writes nothing.
void TFmtControlSequenceNode::WriteLaTeX(CString& text, int& column) {
  if (!m_name) return;
  if (m_unexpanded) {
    // Read back, it stands unexpanded again: the macro of its name is not
    // expanded once more at every reading. \verb is named through
    // \csname: after its name the tokenizer would read a verbatim text.
    if (IsControlWordName(m_name) && m_name != g_sym_verb) {
      Append(text, column, "\\noexpand\\");
      Append(text, column, m_name);
      Append(text, column, " ");
    } else if (m_name[0] && !m_name[1]) {
      // A control symbol that is a macro.
      Append(text, column, "\\noexpand\\");
      Append(text, column, m_name);
    } else {
      // For names that can stand neither as a control word nor as a single symbol, and for \verb.
      AppendCsnameForm(m_name, "\\noexpand", text, column);
    }
    return;
  }
  // Must run before the control-word rule, which would write "begindocument" as \begindocument.
  if (WriteEnvironmentCommand(m_name, text, column)) return;
  if (const FixedTexts* fixed = FindFixedTexts(m_name); fixed && fixed->latex) return Append(text, column, fixed->latex);
  if (m_name == g_sym_newline) {
    text += "\\newline\n";
    // The text now ends in a line break, so the next piece starts at the left edge.
    column = 0;
    return;
  }
  if (m_name == g_symSECRETSTRUT) return;
  // \symbol reads its number as an argument: bare, only its first digit
  // would be read back as the number.
  if (const char* code = SymbolCode(m_name)) {
    Append(text, column, "\\symbol{");
    Append(text, column, code);
    Append(text, column, "}");
    return;
  }
  if (IsControlWordName(m_name)) {
    Append(text, column, "\\");
    Append(text, column, m_name);
    // The blank ends the word; without it \alpha followed by x would read back as \alphax.
    Append(text, column, " ");
    return;
  }
  // An umlaut the reader joined with its letter ("o from \"o or \"{o})
  // reads back from the accent and the letter.
  if (m_name[0] == '"' && IsAsciiLetter(m_name[1]) && !m_name[2]) {
    Append(text, column, "\\\"{");
    Append(text, column, m_name + 1);
    Append(text, column, "}");
    return;
  }
  // A name that is no control word, made with \csname, reads back only in
  // the same form.
  AppendCsnameForm(m_name, nullptr, text, column);
}

// A run-time value speaks for the command if there is one. Otherwise MathML token text takes a
// code mark, then come the fixed texts, and last the names spelled out. A command that fits none
// of these adds nothing.
void TFmtControlSequenceNode::GetText(CString& text) {
  if (!m_name) return;
  if (TFmtNode* value = MayHaveRuntimeValue(m_name) ? RuntimeValue(DocumentOfNode(this)) : nullptr) {
    // Must live until the value has been read, so that the same name inside the value is not
    // followed again.
    RuntimeValueScope scope(m_name);
    return value->GetText(text);
  }
  if (TakingMathMLTokenText()) {
    const int code = LookUpMathMLEntityCode(m_name);
    // The entity table is asked first and the writer's own table second. Without a positive code
    // the rules for plain text apply.
    if (const int own = code > 0 ? code : MathMLOwnSymbolCode(m_name); own > 0) return AppendMathMLCodeMark(text, own);
  }
  // A row with a null plain text ends here without output, so the group markers add nothing.
  if (const FixedTexts* fixed = FindFixedTexts(m_name)) {
    if (fixed->plain) text += fixed->plain;
    return;
  }
  // Spelled out with a blank after it, "alpha ", so that the name does not run into the next word.
  if (HasFlag(m_name, g_symGREEK) || HasFlag(m_name, g_symLOGLIKE)) {
    text += m_name;
    text += ' ';
  }
}

// ----- Layout and drawing: the first rule that applies. -----

namespace {

// Without font preferences the thickness is 0, and GetDelimiterExtent then answers null.
int LineThickness() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? preferences->GetLineThickness() : 0;
}

TFontIndexProperty* FontIndexOf(const char* name) {
  return name ? dynamic_cast<TFontIndexProperty*>(::GetSymbolProperty(name, g_symTEXFONTINDEX)) : nullptr;
}

// The log-like names are set in the upright math family, made current for
// as long as the scope lives.
class UprightFamilyScope {
 public:
  explicit UprightFamilyScope(TFmtContext* context) : m_context(context) {
    TFontFamily* table = GetFontTable();
    // The current family is remembered before the switch, so the destructor can make it current
    // again. Without a font table nothing is changed or put back.
    m_previous = table ? table->GetCurrentFamily() : nullptr;
    TFontFamily* upright = table ? table->FontForSlot(kSlotMathRoman) : nullptr;
    if (upright) upright->MakeCurrent(context);
  }
  ~UprightFamilyScope() {
    if (m_previous) m_previous->MakeCurrent(m_context);
  }
  UprightFamilyScope(const UprightFamilyScope&) = delete;
  UprightFamilyScope& operator=(const UprightFamilyScope&) = delete;

 private:
  TFmtContext* m_context;
  TFontFamily* m_previous = nullptr;
};

}  // namespace

// Answers the value only if it can be followed. If the value of \x holds \x again, the inner node
// finds its name on the stack and gets null, so it goes on to the other rules and the recursion
// ends.
TFmtNode* TFmtControlSequenceNode::RuntimeValue(IFmtDocument* document) {
  TFmtNode* node = GetRuntimeValue(document, m_name);
  if (!node || node == this) return nullptr;
  // Compares addresses, which works because names are interned.
  for (const char* active : ActiveRuntimeNames())
    if (active == m_name) return nullptr;
  return node;
}

TSizedFont* TFmtControlSequenceNode::GlyphFont(TFmtContext* context, int slot, bool* enlarged) {
  *enlarged = false;
  if (!context->GetPunctuation()) return nullptr;
  TFontFamily* table = GetFontTable();
  TFontFamily* family = table ? table->FontForSlot(slot) : nullptr;
  if (!family) return nullptr;
  // Tells the caller about the larger size, since ComputeExtent and DrawGlyph must both lower such
  // a glyph by the same eighth of the font height.
  if (HasFlag(m_name, g_symVARIABLESIZED) && GetCurrentMathStyle() == kStyleDisplay) {
    *enlarged = true;
    return family->GetFontAtSizeIndex(context, 9);
  }
  return family->GetFontAtCurrentSize(context);
}

// Draw follows the same order of rules, and a rule added or moved here must be added or moved
// there, or a command would be drawn in another form than the one measured.
TFmtExtent* TFmtControlSequenceNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  if (TFmtNode* value = RuntimeValue(context->GetDocument())) {
    RuntimeValueScope scope(m_name);
    // The value is looked up by document and name, not by node, so it is given this node's place
    // before it is measured.
    value->SetPosition(GetX(), GetY());
    extent = *value->ComputeExtent(context);
    return &extent;
  }
  if (TFontIndexProperty* glyph = FontIndexOf(m_name)) {
    bool enlarged = false;
    TSizedFont* font = GlyphFont(context, glyph->m_slot, &enlarged);
    extent.Set(0, 0, 0);
    SetExtentFromText(glyph->m_code, context, font);
    // Space for both sides of the operator, left out in scripts. With a thin space of 30 a binary
    // operator grows by 60, and DrawGlyph shifts the sign by 30 to centre it.
    if (!context->GetInScript()) {
      if (HasFlag(m_name, g_symBINARYOP))
        extent.width += 2 * context->ThinMathSpace();
      else if (HasFlag(m_name, g_symRELATION))
        extent.width += 2 * context->ThickMathSpace();
    }
    if (enlarged && font) {
      // A display-size operator hangs an eighth of its font below the
      // baseline, as TeX centres it on the axis.
      const int lowering = font->GetHeight() / 8;
      // A font height of 240 lowers the glyph by 30: height 200 and depth 50 become 170 and 80.
      // The height stops at 0, so a very flat glyph does not get a negative one.
      extent.height = std::max(0, extent.height - lowering);
      extent.depth += lowering;
    }
    return &extent;
  }
  if (TExtentDrawRoutine routine = FindExtentRoutine(m_name)) {
    // A routine that measures nothing (group scopes, inert names) leaves
    // the extent as it finds it, and a paragraph grows its items to their
    // line's height: what the last layout's line gave must not stay.
    extent.Set(0, 0, 0);
    routine(this, 0, context);
    return &extent;
  }
  // Zero means the name has no image. If no node can be made for the number, the rules below still
  // apply.
  if (const int image = GetSymbolImageNumber(m_name)) {
    TFmtNodePtr<> node(NewSymbolImageNode(image));
    if (node) {
      node->SetPosition(GetX(), GetY());
      extent = *node->ComputeExtent(context);
      return &extent;
    }
  }
  if (IsMathLayout() && HasFlag(m_name, g_symLOGLIKE)) {
    UprightFamilyScope upright(context);
    // Read after the upright family has become current; before that it would be the font of the
    // surrounding formula.
    TSizedFont* font = GetCurrentSizedFont();
    const int length = int(std::strlen(m_name));
    // One thin space follows the name, to part it from its argument. DrawLoglike starts at the
    // left edge, so the space falls on the right.
    extent.Set(font ? font->GetAscent() : 0, font ? font->GetDescent() : 0,
               context->GetTextExtent(m_name, length).cx + context->ThinMathSpace());
    return &extent;
  }
  extent.Set(0, 0, 0);
  TSizedFont* font = GetCurrentSizedFont();
  if (!font) return &extent;
  // The same text that Draw shows for a name without a rule, so the width fits what appears.
  const CString source = CString("\\") + (m_name ? m_name : "");
  extent.Set(font->GetAscent(), font->GetDescent(), context->GetTextExtent(source, source.GetLength()).cx);
  return &extent;
}

void TFmtControlSequenceNode::DrawGlyph(TFmtContext* context, int slot, int code) {
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  // The automatic colours below change the text colour of the context, and the saved one goes back
  // at the end so that the next node is not tinted.
  const COLORREF saved = context->GetTextColor();
  int shift = 0;
  if (HasFlag(m_name, g_symBINARYOP)) {
    // Half of the space that ComputeExtent added, so the other half remains on the right of the
    // sign.
    if (!context->GetInScript()) shift = context->ThinMathSpace();
    if (IsAutoColoring(context)) context->SetTextColor(GetAutoColor(kAutoBinaryOps));
  } else if (HasFlag(m_name, g_symRELATION)) {
    if (!context->GetInScript()) shift = context->ThickMathSpace();
    if (IsAutoColoring(context)) context->SetTextColor(GetAutoColor(kAutoRelations));
  }
  bool enlarged = false;
  TSizedFont* font = GlyphFont(context, slot, &enlarged);
  const int lowering = enlarged && font ? font->GetHeight() / 8 : 0;
  // y grows upward, so subtracting moves the glyph down. The saturated sums stop at the ends of
  // the coordinate range instead of wrapping round.
  context->DrawCharacter(code, SaturatedAdd(GetX(), shift), SaturatedSubtract(GetY(), lowering), font);
  context->SetTextColor(saved);
}

// Answers false, with nothing drawn, when no image node can be made, and Draw then goes on to its
// next rule.
bool TFmtControlSequenceNode::DrawSymbolImage(TFmtContext* context, int number) {
  TFmtNodePtr<> node(NewSymbolImageNode(number));
  if (!node) return false;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  node->SetPosition(GetX(), GetY());
  // The node is new at each drawing and has no extent yet, so it must be measured before it is
  // drawn.
  node->ComputeExtent(context);
  node->Draw(context);
  return true;
}

void TFmtControlSequenceNode::DrawLoglike(TFmtContext* context) {
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const COLORREF saved = context->GetTextColor();
  {
    // The same family as in ComputeExtent, or the name would not fit its measured width. The block
    // ends the scope before the colour is put back.
    UprightFamilyScope upright(context);
    if (IsAutoColoring(context)) context->SetTextColor(GetAutoColor(kAutoLoglikeFunctions));
    context->TextOut(GetX(), GetY(), m_name, int(std::strlen(m_name)));
  }
  context->SetTextColor(saved);
}

void TFmtControlSequenceNode::Draw(TFmtContext* context) {
  if (TFmtNode* value = RuntimeValue(context->GetDocument())) {
    RuntimeValueScope scope(m_name);
    value->SetPosition(GetX(), GetY());
    // Measured again before drawing, because another node of the same name may have laid out the
    // shared value since, at another place or size.
    value->ComputeExtent(context);
    value->Draw(context);
    return;
  }
  if (TFontIndexProperty* glyph = FontIndexOf(m_name)) return DrawGlyph(context, glyph->m_slot, glyph->m_code);
  if (TExtentDrawRoutine draw = FindDrawRoutine(m_name)) {
    DrawBackground(context);
    TFmtHighlightColorsScope highlight(this, context);
    draw(this, 0, context);
    return;
  }
  // A failed image falls through to the text forms below.
  if (const int image = GetSymbolImageNumber(m_name); image && DrawSymbolImage(context, image)) return;
  // Asked only for the text forms. The rules above have returned by now and leave such a check to
  // what they call.
  if (!NeedsDrawing(context)) return;
  if (IsMathLayout() && HasFlag(m_name, g_symLOGLIKE)) return DrawLoglike(context);
  // A name nothing defines shows as its own source text in red.
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const COLORREF saved = context->GetTextColor();
  context->SetTextColor(RGB(255, 0, 0));
  const CString source = CString("\\") + (m_name ? m_name : "");
  context->TextOut(GetX(), GetY(), source, source.GetLength());
  context->SetTextColor(saved);
}

// The code is stored as soon as the name has a glyph, even if the result is null for want of a
// font table.
TFontFamily* TFmtControlSequenceNode::GetGlyph(int* code) {
  TFontIndexProperty* glyph = FontIndexOf(m_name);
  if (!glyph) return nullptr;
  if (code) *code = glyph->m_code;
  TFontFamily* table = GetFontTable();
  return table ? table->FontForSlot(glyph->m_slot) : nullptr;
}

BOOL TFmtControlSequenceNode::IsSymbol() {
  int code = 0;
  TFontFamily* family = GetGlyph(&code);
  return family && family->IsSymbolName(m_name);
}

// A symbol is searched by its bare name: "alpha", without the blank that GetText would add.
void TFmtControlSequenceNode::GetSearchText(CString& text) {
  if (IsSymbol())
    text += m_name;
  else
    GetText(text);
}

namespace {

// Sorts the delimiters drawn with the pen by the width they need: seven line thicknesses for
// brackets and the backslash, nine for arrows, whose heads reach out to both sides.
enum class StrokedDelimiter { kNone, kNarrow, kArrow };

StrokedDelimiter StrokedDelimiterOf(const char* name) {
  if (!name) return StrokedDelimiter::kNone;
  for (const char* narrow : {"backslash", "langle", "rangle", "lceil", "rceil", "lfloor", "rfloor"})
    if (!std::strcmp(name, narrow)) return StrokedDelimiter::kNarrow;
  for (const char* arrow : {"uparrow", "updownarrow", "downarrow"})
    if (!std::strcmp(name, arrow)) return StrokedDelimiter::kArrow;
  return StrokedDelimiter::kNone;
}

}  // namespace

// Takes height and depth from the request and the width from the pen: at a thickness of 20 a
// bracket is 140 wide and an arrow 180. Null, for other names or no thickness, leaves the extent
// as it was.
TFmtExtent* TFmtControlSequenceNode::GetDelimiterExtent(const TFmtExtent& requested) {
  const int t = LineThickness();
  int width = 0;
  switch (StrokedDelimiterOf(m_name)) {
    case StrokedDelimiter::kNarrow: width = 7 * t; break;
    case StrokedDelimiter::kArrow: width = 9 * t; break;
    case StrokedDelimiter::kNone: return nullptr;
  }
  if (width <= 0) return nullptr;
  GetExtent().Set(requested.height, requested.depth, width);
  return &GetExtent();
}

BOOL TFmtControlSequenceNode::DrawDelimiter(TFmtContext* context) {
  if (StrokedDelimiterOf(m_name) == StrokedDelimiter::kNone) return FALSE;
  const int t = LineThickness();
  DrawBackground(context);
  std::unique_ptr<CPen> pen = CreateGeometricPen(t, GetDelimiterColor());
  CPen* previous = context->SelectPen(pen.get());
  // The extent is the one GetDelimiterExtent has set, so that call must come before the drawing.
  const int top = GetY() + GetExtent().height;
  const int bottom = GetY() - GetExtent().depth;
  const int middle = (top + bottom) / 2;
  // Bracket strokes run between a and b, that is from x + t to x + 5t. An arrow has its shaft at c
  // and its head from x + t to x + 9t. With t = 20 and x = 0 that gives a = 20, b = c = 100 and a
  // head from 20 to 180.
  const int a = GetX() + t;
  const int c = GetX() + 5 * t;
  const int b = a + 4 * t;
  // Draws one connected line through the points. The first is read without a test, so the list
  // must not be empty.
  auto stroke = [context](std::initializer_list<POINT> points) {
    const POINT* p = points.begin();
    context->MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p) context->LineTo(p->x, p->y);
  };
  // The name is not null here, as StrokedDelimiterOf answers kNone for null.
  const std::string_view name(m_name);
  if (name == "backslash") {
    stroke({{a, top}, {b, bottom}});
  } else if (name == "langle") {
    stroke({{b, top}, {a, middle}, {b, bottom}});
  } else if (name == "rangle") {
    stroke({{a, top}, {b, middle}, {a, bottom}});
  } else if (name == "lceil") {
    stroke({{b, top}, {a, top}, {a, bottom}});
  } else if (name == "rceil") {
    stroke({{a, top}, {b, top}, {b, bottom}});
  } else if (name == "lfloor") {
    stroke({{a, top}, {a, bottom}, {b, bottom}});
  } else if (name == "rfloor") {
    stroke({{b, top}, {b, bottom}, {a, bottom}});
  } else if (name == "downarrow") {
    // The shaft and one arm of the head are a single line, and the other arm starts again at the
    // tip. The arms go four thicknesses sideways and four back.
    stroke({{c, top}, {c, bottom}, {c + 4 * t, bottom + 4 * t}});
    stroke({{c, bottom}, {c - 4 * t, bottom + 4 * t}});
  } else {
    // "uparrow", and the upper half of "updownarrow".
    stroke({{c, bottom}, {c, top}, {c + 4 * t, top - 4 * t}});
    stroke({{c, top}, {c - 4 * t, top - 4 * t}});
    // The shaft is there already, so the lower head is one line from arm to arm through the tip.
    if (name == "updownarrow") stroke({{c + 4 * t, bottom + 4 * t}, {c, bottom}, {c - 4 * t, bottom + 4 * t}});
  }
  // The old pen must be selected again before the new one is deleted at the end of the method.
  context->SelectPen(previous);
  return TRUE;
}

const char* TFmtControlSequenceNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "control-sequence") == 0) return m_name;
  return TFmtEltNode::GetAttributeValue(name);
}

namespace {

bool IsGroupMarker(const char* name) { return name == g_symBEGINGROUP || name == g_symENDGROUP; }

}  // namespace

// A group marker keeps its place, for the same reason that SetAttributeValue refuses to rename it.
BOOL TFmtControlSequenceNode::IsPlaceFixed() { return IsGroupMarker(m_name); }

void TFmtControlSequenceNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, "control-sequence") == 0) {
    // Interned before the comparison, so setting a marker's own name again counts as no change and
    // does not throw. A null value takes the name away.
    const char* renamed = value ? InternSymbol(value) : nullptr;
    // A marker renamed, or a node made one, would leave its group's other
    // marker without a partner.
    if (renamed != m_name && (IsGroupMarker(m_name) || IsGroupMarker(renamed)))
      ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
    m_name = renamed;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtControlSequenceNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("control-sequence"));
}

namespace {

// The font switches give the rest of their group an alphabet.
const char* SwitchedVariant(std::string_view name) {
  struct Row {
    std::string_view name;
    const char* variant;
  };
  static constexpr Row kAlphabets[] = {{"bf", "bold"},       {"it", "italic"},   {"mit", "italic"},
                                       {"rm", "normal"},     {"normalfont", "normal"}, {"sf", "sans-serif"},
                                       {"tt", "monospace"},  {"cal", "script"}};
  for (const Row& row : kAlphabets)
    if (row.name == name) return row.variant;
  return nullptr;
}

// The other switches change the size or the style of what follows them;
// MathML has no element at their place, so they write nothing.
bool IsSwitch(std::string_view name) {
  static constexpr std::string_view kSwitches[] = {
      "displaystyle", "textstyle", "scriptstyle", "scriptscriptstyle", "em", "sc", "tiny", "scriptsize",
      "footnotesize", "small", "normalsize", "large", "Large", "LARGE", "huge", "Huge", "limits", "nolimits",
      "nonumber", "notag"};
  return std::find(std::begin(kSwitches), std::end(kSwitches), name) != std::end(kSwitches);
}

}  // namespace

// Operators (the sign characters, relations, binary and large operators,
// arrows, fences, dots) are mo, letters and letter-like symbols mi, the
// log-like names mi holding the name. A name no MathML form exists for
// (a command nothing defines) writes as the error it shows as.
void TFmtControlSequenceNode::WriteMathML(CString& text, int indent) {
  // A null name becomes the empty string, which a string_view can hold and no row of the tables
  // matches.
  const std::string_view name = m_name ? m_name : "";
  if (const char* variant = SwitchedVariant(name)) {
    // Writes no element: the variant is state that later leaves take up.
    SetMathMLVariant(variant);
    return;
  }
  if (IsSwitch(name)) return;
  // Comes after the switches, so that they leave no empty line in the output.
  WriteMathMLNewLine(text, indent);
  // The three signs are settled before the entity table is asked, so they are written as plain
  // characters whatever it holds.
  if (m_name == g_symEQUALS) {
    WriteMathMLLeaf(text, "mo", "=");
    return;
  }
  if (m_name == g_symMINUS) {
    WriteMathMLLeaf(text, "mo", "-");
    return;
  }
  if (m_name == g_symPLUS) {
    WriteMathMLLeaf(text, "mo", "+");
    return;
  }
  const int code = LookUpMathMLEntityCode(m_name);
  // Either the character code or one of four flags makes a name an operator, so a relation counts
  // as one even when its code is unknown.
  const bool isOperator = IsMathMLOperatorCode(code) || HasFlag(m_name, g_symBINARYOP) ||
                          HasFlag(m_name, g_symRELATION) || HasFlag(m_name, g_symDELIMITER) ||
                          HasFlag(m_name, g_symVARIABLESIZED);
  // A named entity is preferred to a number: a name with the entity alpha is written as &alpha;,
  // and the code serves only when there is no such name.
  if (const char* entity = LookUpMathMLEntityName(m_name)) {
    CString reference("&");
    reference += entity;
    reference += ';';
    WriteMathMLLeaf(text, isOperator ? "mo" : "mi", reference);
    return;
  }
  if (code > 0) {
    WriteMathMLCodeLeaf(text, isOperator ? "mo" : "mi", code);
    return;
  }
  // Without an entity table the writer's own table still gives the code.
  if (const int own = MathMLOwnSymbolCode(m_name)) {
    WriteMathMLCodeLeaf(text, "mo", own);
    return;
  }
  // Comes after the tables, so a log-like name that has an entity or a code is written with that.
  if (HasFlag(m_name, g_symLOGLIKE)) {
    WriteMathMLTextLeaf(text, "mi", m_name);
    return;
  }
  // An undefined \foo becomes an merror holding an mtext with \foo, indented two further, which
  // matches the red source text that Draw shows.
  text += "<merror>";
  WriteMathMLNewLine(text, indent + 2);
  WriteMathMLTextLeaf(text, "mtext", CString("\\") + (m_name ? m_name : ""));
  WriteMathMLEndTag(text, "merror", indent);
}
