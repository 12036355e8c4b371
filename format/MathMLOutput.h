// The output form in which every formatted node writes its MathML: every
// element starts on a new line indented by the current indent; a leaf
// element (mi, mn, mo) stands on one line with its start tag, text and end
// tag. It lives with the formatted nodes, below the MathML library, so
// that every node class can write itself; what only the MathML library
// knows (entity names) it installs here at start-up.
#pragma once

#include <source_location>
#include <span>

#include "platform/CString.h"

class TFmtNode;

// A line end followed by indent blanks, at most kMaxMathMLIndent: the
// lines of elements nested deeper stand at that column, so the text stays
// linear in the formula however deep it nests (blanks between elements
// mean nothing to a MathML reader). The column is low enough that an
// element read from its start tag alone (seven bytes, "<msqrt>") writes
// its two tags on lines of their own within eight times those bytes.
constexpr int kMaxMathMLIndent = 16;
void WriteMathMLNewLine(CString& text, int indent);
// "<name>" + content + "</name>"; the content is written as given.
void WriteMathMLLeaf(CString& text, const char* name, const char* content);
// The same with the content escaped (AppendMathMLText); in an mi, mn or mo
// "&", "<" and ">" beside other characters as character references, since
// an entity reference there reads back as a token of its own. The content
// is written as a MathML reader reads it back: without white space at its
// ends, and with a run of white space beside a reference as one blank;
// unless AS_READ is false (a word of text outside a formula keeps its
// blanks for the text it stands in).
void WriteMathMLTextLeaf(CString& text, const char* name, const char* content, bool asRead = true);
// A new line at the indent, then "<name>" or "</name>".
void WriteMathMLStartTag(CString& text, const char* name, int indent);
void WriteMathMLEndTag(CString& text, const char* name, int indent);
// Text of a leaf that reads back as itself: "&", "<" and ">" as entity
// references, bytes 0x80-0xFF (Windows-1252) as character references to
// their Unicode codes ("&#xE9;").
void AppendMathMLText(CString& text, const char* content);
// ' name="value"' with the text escaped; the quote is the apostrophe when
// the value holds a double quote, and the quote used is escaped too.
void AppendMathMLAttribute(CString& text, const char* name, const char* value);

// The MathML entity name of a control sequence (without backslash), null
// when it has none: answered by the lookup the MathML library installs
// (none installed answers null).
using TMathMLEntityNameLookup = const char* (*)(const char* controlSequence);
void SetMathMLEntityNameLookup(TMathMLEntityNameLookup lookup);
const char* LookUpMathMLEntityName(const char* controlSequence);
// The Unicode code of the character a control sequence (without
// backslash) stands for, 0 when there is none: answered by the lookup the
// MathML library installs (none installed answers 0).
using TMathMLEntityCodeLookup = int (*)(const char* controlSequence);
void SetMathMLEntityCodeLookup(TMathMLEntityCodeLookup lookup);
int LookUpMathMLEntityCode(const char* controlSequence);
// A row of the writer's own symbol table: a control sequence (without
// backslash) whose character no font table gives, and its Unicode code.
struct TMathMLOwnSymbol {
  const char* name;
  int code;
};
// The rows (format/MathMLOwnSymbols.cpp); the entity table is built with
// them, so each reads back as its code's first name there.
std::span<const TMathMLOwnSymbol> MathMLOwnSymbols();
// The code of a control sequence in that table; 0 when it has none.
int MathMLOwnSymbolCode(const char* controlSequence);
// ' name="&#xHEX;"': an attribute whose value is the one character of the
// code, written as a character reference.
void AppendMathMLCodeAttribute(CString& text, const char* name, int code);

// The leaf "<name>&#xHEX;</name>" of one Unicode character.
void WriteMathMLCodeLeaf(CString& text, const char* name, int code);
// A new line at the indent, then "<mspace width="WIDTH"/>".
void WriteMathMLSpace(CString& text, int indent, const char* width);
// Whether MathML writes the character of this Unicode code as an operator
// (mo): arrows, relations, binary and large operators, fences, dots and
// primes; letters and letter-like symbols (Greek, the Hebrew letters, the
// partial differential, infinity, the empty set, nabla) are identifiers.
bool IsMathMLOperatorCode(int code);

// The alphabet (the value of mathvariant) that the leaves written while the
// scope lives carry: \mathbf{x} writes <mi mathvariant="bold">x</mi>.
// Scopes nest; the innermost alphabet wins.
// The alphabet in effect; a font switch (\bf, \rm, ...) sets it for
// the rest of its group, whose writer keeps it in a scope.
const char* CurrentMathMLVariant();
void SetMathMLVariant(const char* variant);
class MathMLVariantScope {
 public:
  explicit MathMLVariantScope(const char* variant);
  ~MathMLVariantScope();
  MathMLVariantScope(const MathMLVariantScope&) = delete;
  MathMLVariantScope& operator=(const MathMLVariantScope&) = delete;

 private:
  const char* m_saved;
};

// Whether a formula is being written: its words are tokens of MathML,
// whose readers take the blanks at the ends of a token's text away. A
// formula's writer keeps a scope while it writes.
bool WritingMathMLFormula();
class MathMLFormulaScope {
 public:
  MathMLFormulaScope();
  ~MathMLFormulaScope();
  MathMLFormulaScope(const MathMLFormulaScope&) = delete;
  MathMLFormulaScope& operator=(const MathMLFormulaScope&) = delete;

 private:
  bool m_saved;
};

// The plain text of a token's content, taken (GetText) while the scope
// lives, marks each character that a control sequence stands for by its
// code (AppendMathMLCodeMark); the leaf writers write a mark as a
// character reference. Without the scope the plain text of such a name is
// a name for a Greek letter and nothing for most signs: the character
// would be lost. A mark is the code in hexadecimal between two control
// characters that XML text cannot carry, so no character of a text that
// can be written as XML is taken for one.
bool TakingMathMLTokenText();
void AppendMathMLCodeMark(CString& text, int code);
// A text's own characters appended to the plain text: while the scope
// lives, a byte that could start or end a mark is marked as the
// replacement character, so a text never forges a mark.
void AppendMathMLTokenData(CString& text, const char* data);
class MathMLTokenTextScope {
 public:
  MathMLTokenTextScope();
  ~MathMLTokenTextScope();
  MathMLTokenTextScope(const MathMLTokenTextScope&) = delete;
  MathMLTokenTextScope& operator=(const MathMLTokenTextScope&) = delete;

 private:
  bool m_saved;
};

// A construct's part written as one argument at the indent given: a plain
// list of one item stands for its item, a node that writes one element
// writes itself, anything else goes into an mrow. Answered by the writer
// the mathematics library installs (math/MathMLWriting.h); none installed
// writes nothing.
using TMathMLPartWriter = void (*)(TFmtNode* part, CString& text, int indent);
void SetMathMLPartWriter(TMathMLPartWriter writer);
void WriteMathMLPart(TFmtNode* part, CString& text, int indent);
// The argument the source gave a command's node at the index (not one
// layout added); null when there is none.
TFmtNode* MathMLSourceArgument(TFmtNode* node, int index);
// The element, with the notation when one is given (menclose), around one
// part.
void WriteMathMLEnclosure(const char* element, const char* notation, TFmtNode* part, CString& text, int indent);

// The MathML form of a command that has no class of its own (a generic
// argumented node: \hat, \mathbf, \overbrace, \text, ...), named by its row
// (CommandTable.h): a writer, and what the row gives it. A command without
// a form writes a placeholder.
struct TMathMLForm;
using TMathMLFormWriter = void (*)(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
struct TMathMLForm {
  TMathMLFormWriter write = nullptr;
  // What it writes is one element: a part written so needs no mrow around
  // it.
  bool oneElement = false;
  // An element or an alphabet, and a character, as the writer reads them.
  const char* name = nullptr;
  int code = 0;
};
// A later registration replaces an earlier one; each records where it was
// made (CommandTable.h).
void RegisterMathMLForm(const char* command, const TMathMLForm& form,
                        const std::source_location& where = std::source_location::current());
// The form of a command, or null.
const TMathMLForm* FindMathMLForm(const char* command);

// The forms of this library's rows:
// the element around the first argument (\phantom: mphantom);
void WriteMathMLAroundForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm MathMLAround(const char* element) { return {&WriteMathMLAroundForm, true, element}; }
// the first argument in the alphabet, the value of mathvariant (\mathbf:
// "bold");
void WriteMathMLAlphabetForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm MathMLAlphabet(const char* variant) { return {&WriteMathMLAlphabetForm, false, variant}; }
// the first argument as the part it is (the class changers \mathop,
// \mathrel, ...);
void WriteMathMLMaterialForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm kMathMLMaterial{&WriteMathMLMaterialForm, false};
// nothing at all (colour switches, labels).
void WriteMathMLNothingForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm kMathMLNothing{&WriteMathMLNothingForm, false};
