#include "tex/doc/GeneralPrimitives.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/BoxRoutines.h"
#include "math/TFmtGroupNode.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"
#include "tex/TexNumbers.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

TFmtNodePtr<TFmtGenericArgumentedNode> NewGeneric(TFmtControlSequenceNode* node) {
  return TFmtNodePtr<TFmtGenericArgumentedNode>(new TFmtGenericArgumentedNode(node->GetName()));
}

// The document node the source reads into; null for a text read without
// one (or with a scope that is no document node).
TFmtDocumentNode* DocumentOf(TTexTokenSource* source) {
  return source ? dynamic_cast<TFmtDocumentNode*>(source->GetDocument()) : nullptr;
}

// A node's plain text, blanks at both ends trimmed.
CString TrimmedText(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  text.Trim();
  return text;
}

TFmtSequenceNode* NewSequence(const char* text) { return new TFmtSequenceNode(InternSymbol(text)); }

// A decimal integer in a text: blanks, an optional sign, digits; anything
// else ends it, so a non-number reads as 0. Saturates at the int range.
int DecimalValue(const char* text) {
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return int(value);
}

// Reads an argument with the math flag set as asked; the flag comes back
// whatever way the read ends.
class MathFlagScope {
 public:
  MathFlagScope(TTexTokenSource* source, BOOL math) : m_source(source), m_previous(source->IsMath()) {
    source->SetMath(math);
  }
  ~MathFlagScope() { m_source->SetMath(m_previous); }
  MathFlagScope(const MathFlagScope&) = delete;
  MathFlagScope& operator=(const MathFlagScope&) = delete;

 private:
  TTexTokenSource* m_source;
  BOOL m_previous;
};

// ----- The double-quote accent -----

// On one character c: the symbol named by the double quote and c (the
// umlaut of that letter); on anything else the \ddot accent.
TFmtNode* ParseDoubleQuoteAccent(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> material(ReadArgument(source, TRUE));
  CString text;
  material->GetText(text);
  if (text.GetLength() == 1) {
    char name[3] = {'"', text[0], 0};
    return new TFmtControlSequenceNode(InternSymbol(name));
  }
  return NewAccentNode("ddot", material.release());
}

// ----- Counter output -----

// The value of the counter an argument names; 0 without a document.
int ReadCounterValue(TTexTokenSource* source) {
  TFmtNodePtr<> name(ReadArgument(source, TRUE));
  TFmtDocumentNode* document = DocumentOf(source);
  if (!document) return 0;
  const CString text = TrimmedText(name.get());
  return text.IsEmpty() ? 0 : document->GetCounterValue(text);
}

TFmtNode* ParseArabic(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return NewSequence(std::to_string(ReadCounterValue(source)).c_str());
}

TFmtNode* ParseLetterCounter(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const int value = ReadCounterValue(source);
  const bool upper = std::strcmp(node->GetName(), "Alph") == 0;
  char text[2] = {' ', 0};
  if (value >= 1 && value <= 26) text[0] = char((upper ? 'A' : 'a') + value - 1);
  return NewSequence(text);
}

TFmtNode* ParseRomanCounter(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const int value = ReadCounterValue(source);
  const std::string roman = RomanNumeral(value, std::strcmp(node->GetName(), "Roman") == 0);
  return NewSequence(roman.empty() ? " " : roman.c_str());
}

TFmtNode* ParseFootnoteSymbol(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const int value = ReadCounterValue(source);
  switch (value) {
    case 4:
      return new TFmtControlSequenceNode(InternSymbol("S"));
    case 5:
      return new TFmtControlSequenceNode(InternSymbol("P"));
    default:
      break;
  }
  static const char* const kTexts[] = {"\\!\\ast\\!",          "\\!\\dagger\\!",          "\\!\\ddagger\\!",
                                       nullptr,                nullptr,                   "\\!\\Vert\\!",
                                       "\\!\\ast\\!\\!\\ast\\!", "\\!\\dagger\\!\\!\\dagger\\!",
                                       "\\!\\ddagger\\!\\!\\ddagger\\!"};
  if (value >= 1 && value <= 9 && kTexts[value - 1]) return ParseTeXString(kTexts[value - 1], source->GetDocument());
  return new TFmtCharacterNode('?');
}

// ----- Counter changes -----

TFmtNode* ParseNewCounter(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* name = made->AddArgument(ReadArgument(source, TRUE));
  TFmtNode* within = ReadOptionalArgument(source, TRUE);
  if (within) made->AddArgument(within);
  if (TFmtDocumentNode* document = DocumentOf(source)) {
    const CString text = TrimmedText(name);
    if (!text.IsEmpty()) {
      document->NewCounter(text);
      const CString parent = TrimmedText(within);
      if (!parent.IsEmpty()) document->LinkCounterWithin(text, parent);
    }
  }
  return made.release();
}

// \setcounter{c}{v} and \addtocounter{c}{v}.
TFmtNode* ParseCounterValueChange(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* name = made->AddArgument(ReadArgument(source, TRUE));
  TFmtNode* value = made->AddArgument(ReadArgument(source, TRUE));
  if (TFmtDocumentNode* document = DocumentOf(source)) {
    const CString text = TrimmedText(name);
    const int number = DecimalValue(TrimmedText(value));
    if (!text.IsEmpty()) {
      if (std::strcmp(node->GetName(), "setcounter") == 0)
        document->SetCounter(text, number);
      else
        document->AddToCounter(text, number);
    }
  }
  return made.release();
}

// \stepcounter{c} and \refstepcounter{c}.
TFmtNode* ParseStepCounter(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* name = made->AddArgument(ReadArgument(source, TRUE));
  if (TFmtDocumentNode* document = DocumentOf(source)) {
    const CString text = TrimmedText(name);
    if (!text.IsEmpty()) document->StepCounter(text);
  }
  return made.release();
}

// ----- Colours -----

// Stores the colour under its name in the scope the source reads for.
void DefineColour(TTexTokenSource* source, const char* name, COLORREF colour) {
  if (!name || !*name) return;
  source->SetSymbolProperty(InternSymbol(name), g_symCOLOR, new TColorProperty(colour));
}

TFmtNode* ParseDefineColor(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> made(BuildSignatureNode(node, "aaa", source));
  auto* generic = CheckedCast<TFmtGenericArgumentedNode>(made.get());
  if (!generic || generic->GetItemCount() < 3) return made.release();
  CString name, model, values;
  generic->ItemAt(0)->GetText(name);
  generic->ItemAt(1)->GetText(model);
  generic->ItemAt(2)->GetText(values);
  name.Trim();
  model.Trim();
  COLORREF colour = 0;
  if (DefinedColour(model, values, &colour)) DefineColour(source, name, colour);
  return made.release();
}

// \rgb{r}{g}{b}: the colour named by the three texts joined.
TFmtNode* ParseRgb(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> made(BuildSignatureNode(node, "aaa", source));
  auto* generic = CheckedCast<TFmtGenericArgumentedNode>(made.get());
  if (!generic || generic->GetItemCount() < 3) return made.release();
  CString name;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    CString text;
    generic->ItemAt(i)->GetText(text);
    text.Trim();
    name += text;
    parts[i] = DecimalValue(text) & 0xFF;
  }
  DefineColour(source, name, RGB(parts[0], parts[1], parts[2]));
  return made.release();
}

// ----- Title fields -----

void ReplaceTitleField(TTexTokenSource* source, TFmtDocumentNode::TTitleField field, TFmtNode* value) {
  if (TFmtDocumentNode* document = DocumentOf(source)) document->SetTitleField(field, value->Duplicate());
}

// \author{x} and \date{x}.
TFmtNode* ParseTitleField(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* value = made->AddArgument(ReadArgument(source, TRUE));
  const bool author = std::strcmp(node->GetName(), "author") == 0;
  ReplaceTitleField(source, author ? TFmtDocumentNode::kAuthorField : TFmtDocumentNode::kDateField, value);
  return made.release();
}

}  // namespace

TFmtNode* ParseTitle(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  if (TFmtNode* shortTitle = ReadOptionalArgument(source, TRUE)) made->AddArgument(shortTitle);
  TFmtNode* value = made->AddArgument(ReadArgument(source, TRUE));
  ReplaceTitleField(source, TFmtDocumentNode::kTitleField, value);
  return made.release();
}

// \newmenu{name}{menu}: the menu is read as text, outside mathematics,
// so that the links it holds stay whole (a document file's reader splits a
// link over several items into one link per item). Its routine stores the
// menu at layout.
TFmtNode* ParseNewMenu(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  CString name;
  made->AddArgument(ReadArgument(source, TRUE))->GetText(name);
  if (name.IsEmpty()) source->ReportErrorId(kMsgEmptyMenuName);
  TextSourceScope text(source);
  MathFlagScope math(source, FALSE);
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

namespace {

// \maketitle stands in the tree: the document asks for its title block
// when it takes over content that holds one (not while it reads, so a
// reload without \maketitle shows no block).
TFmtNode* ParseMakeTitle(TFmtControlSequenceNode* node, TTexTokenSource*) { return node; }

}  // namespace

// ----- Citations, labels and references -----

// \cite[note]{keys}: the note only when given, so that the command writes
// back as it was read; layout appends the link after the arguments read.
TFmtNode* ParseCite(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  if (TFmtNode* note = ReadOptionalArgument(source, TRUE)) made->AddArgument(note);
  made->AddArgument(ReadRawArgument(source));
  return made.release();
}

namespace {

constexpr const char* kIllegalLabel = "_illegal_label_or_link_target";

// A label's name is read as text, in a formula too: its blanks are
// characters of the name, as they are to TeX, which keeps a key's tokens
// whatever the mode. Read as mathematics, "a b" in an equation's \label
// would be "ab", which no \ref{a b} in the text finds, and a name written
// back into a formula would lose its blanks when read again.
TFmtSequenceNode* ReadLabelName(TTexTokenSource* source) {
  MathFlagScope textMode(source, FALSE);
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  const CString text = TrimmedText(argument.get());
  return NewSequence(text.IsEmpty() ? kIllegalLabel : static_cast<const char*>(text));
}

}  // namespace

// \label{x} and \linkTarget{x}: the name as one sequence node.
TFmtNode* ParseLabel(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadLabelName(source));
  return made.release();
}

namespace {

// \ref, \eqref, \pageref: a link to the label, written back as read.
TFmtNode* ParseReference(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtSequenceNode* label = ReadLabelName(source);
  auto* link = new TFmtSimpleLabelLinkNode(ParseTeXString("{???}", source->GetDocument()), label);
  link->SetCommandName(node->GetName());
  return link;
}

// ----- Mathematics -----

// \ensuremath{x} and \ensuredisplaymath{x}: in mathematics just x;
// otherwise x read as mathematics into a formula (a display when the
// display-math class is there, else an inline formula).
TFmtNode* ParseEnsureMath(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  if (source->IsMath()) return ReadArgument(source, TRUE);
  TFmtNodePtr<> content;
  {
    MathFlagScope math(source, TRUE);
    content.reset(ReadArgument(source, TRUE));
  }
  TFmtNode* formula = nullptr;
  if (std::strcmp(node->GetName(), "ensuredisplaymath") == 0) formula = CreateFmtNodeByClass("TFmtDisplayMathNode");
  auto* list = formula ? CheckedCast<TFmtCompoundNode>(formula) : nullptr;
  if (!list) {
    if (formula) TFmtNode::DeleteNode(formula);
    list = new TFmtMathNode;
  }
  list->AppendItem(content.release());
  return list;
}

TFmtNode* ParseErrMessage(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> text(ReadRawArgument(source));
  source->ReportError(static_cast<TFmtSequenceNode*>(text.get())->GetSequenceText());
  return new TFmtGroupNode;
}

// One operand of \let, read unexpanded as TeX reads it: one token, not
// parsed; or a braced group, the form the command's operands are written
// in (a control word alone in it stays unread too).
TFmtNode* ReadLetOperand(TTexTokenSource* source) {
  TTexTokenPtr next = source->GetToken(TRUE, FALSE);
  const bool group = next && next->IsCharacter('{');
  source->PushBackToken(std::move(next));
  if (!group) return ReadTokenAsNode(source, FALSE);
  if (const char* name = ReadNameGroup(source, false)) return new TFmtControlSequenceNode(name);
  return ReadArgument(source, TRUE);
}

// \let\a\b or \let\a=\b: both kept; nothing is defined.
TFmtNode* ParseLet(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadLetOperand(source));
  TFmtNodePtr<> second(ReadLetOperand(source));
  if (second->IsCharacter('=')) second.reset(ReadLetOperand(source));
  made->AddArgument(second.release());
  return made.release();
}

// ----- Theorem-like environments -----

TTexTokenPtr CharacterToken(char c) { return std::make_unique<TTexCharacterToken>(c); }

TTexTokenPtr CommandToken(const char* name) {
  return std::make_unique<TTexControlSequenceToken>(InternSymbol(name));
}

void AppendCommand(TTexTokenList& list, const char* name) { list.push_back(CommandToken(name)); }

// \newtheorem{env}{Caption}[within] or {env}[counter]{Caption}: \begin{env}
// becomes «\par{\bf Caption.}\quad\bgroup\it» and \end{env} «\egroup\par».
// The bodies are built of the caption's tokens as read (a balanced list),
// never by splicing its text into TeX source read again, so braces or a
// percent sign in the caption cannot end the definition early or run on
// as definitions of their own.
TFmtNode* ParseNewTheorem(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtSequenceNode* environment = ReadRawArgument(source);
  made->AddArgument(environment);
  TFmtNode* counter = ReadOptionalArgument(source, TRUE);
  if (counter) made->AddArgument(counter);
  CString name(environment->GetSequenceText() ? environment->GetSequenceText() : "");
  name.Trim();
  const CString beginName = "begin" + name;
  TTexTokenList caption;
  {
    TDefinitionNameScope definition(*source, InternSymbol(beginName));
    source->ReadArgumentTokenList(caption);
  }
  CString captionText;
  int column = 0;
  AppendTokensText(caption, captionText, column);
  made->AddArgument(NewSequence(captionText.Trim()));
  if (!counter)
    if (TFmtNode* within = ReadOptionalArgument(source, TRUE)) made->AddArgument(within);
  source->SetScanState(kScanSkipBlanks);
  if (name.IsEmpty()) return made.release();

  TTexTokenList opening;
  AppendCommand(opening, "par");
  opening.push_back(CharacterToken('{'));
  AppendCommand(opening, "bf");
  for (TTexTokenPtr& token : caption) opening.push_back(std::move(token));
  opening.push_back(CharacterToken('.'));
  opening.push_back(CharacterToken('}'));
  AppendCommand(opening, "quad");
  AppendCommand(opening, "bgroup");
  AppendCommand(opening, "it");
  DefineMacro(InternSymbol(beginName), 0, std::move(opening), *source, FALSE);

  TTexTokenList closing;
  AppendCommand(closing, "egroup");
  AppendCommand(closing, "par");
  DefineMacro(InternSymbol("end" + name), 0, std::move(closing), *source, FALSE);
  return made.release();
}

// ----- Features -----

TFmtNode* ParseProvidesFeature(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNodePtr<> nameNode(ReadArgument(source, TRUE));
  const CString name = TrimmedText(nameNode.get());
  const int major = ReadIntegerArgument(source);
  const int minor = ReadIntegerArgument(source);
  made->AddArgument(NewSequence(name));
  made->AddArgument(NewSequence(std::to_string(major).c_str()));
  made->AddArgument(NewSequence(std::to_string(minor).c_str()));
  if (!name.IsEmpty()) source->SetSymbolProperty(InternSymbol(name), InternSymbol("version"), new TVersionProperty(major, minor));
  return made.release();
}

TFmtNode* ParseRequiresFeature(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> nameNode(ReadArgument(source, TRUE));
  const CString name = TrimmedText(nameNode.get());
  const int major = ReadIntegerArgument(source);
  const int minor = ReadIntegerArgument(source);
  TFmtNodePtr<> ifUnknown(ReadArgument(source, TRUE));
  TFmtNodePtr<> ifOlder(ReadArgument(source, TRUE));
  auto* version =
      name.IsEmpty() ? nullptr
                     : dynamic_cast<TVersionProperty*>(source->GetSymbolProperty(InternSymbol(name), InternSymbol("version")));
  if (!version) return ifUnknown.release();
  if (version->m_major > major || (version->m_major == major && version->m_minor >= minor)) return new TFmtCompoundNode;
  return ifOlder.release();
}

// ----- Small commands -----

TFmtNode* ParseSetStyle(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgument(source, TRUE));
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

// \symbol{n}: the control sequence "symbol" followed by n in decimal.
TFmtNode* ParseSymbol(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> text(ReadRawArgument(source));
  const int code = ParseTeXNumber(static_cast<TFmtSequenceNode*>(text.get())->GetSequenceText());
  const std::string name = "symbol" + std::to_string(code);
  return new TFmtControlSequenceNode(InternSymbol(name.c_str()));
}

TFmtNode* ParseChar(TFmtControlSequenceNode*, TTexTokenSource* source) {
  auto* node = new TFmtCharacterNode(char(ReadCharCode(*source)));
  node->SetCharacterFlag(TFmtCharacterNode::kLiteral);
  return node;
}

TFmtNode* ParseToday(TFmtControlSequenceNode* node, TTexTokenSource*) {
  auto made = NewGeneric(node);
  CString date;
  FormatToday(date);
  made->AddArgument(NewSequence(date));
  made->SetArgumentWriteLimit(0);
  return made.release();
}

// \LaTeX and \TeX: the logo's box as a generated argument, which layout
// shows; the command writes back by its name, which every LaTeX reads.
TFmtNode* ParseLogo(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  static const char* const kLaTeX = "\\hbox{L{\\small\\raise 3pt A}T\\raise -4pt E{X}}";
  static const char* const kTeX = "\\hbox{T\\raise -4pt E{X}}";
  auto made = NewGeneric(node);
  const bool latex = node->GetName() == InternSymbol("LaTeX");
  TFmtNode* logo = ParseTeXString(latex ? kLaTeX : kTeX, source->GetDocument());
  made->AddArgument(logo);
  made->SetArgumentWriteLimit(0);
  return made.release();
}

}  // namespace

TFmtNode* ParseWindowTitle(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNodePtr<> title(ReadArgument(source, TRUE));
  const CString text = TrimmedText(title.get());
  made->AddArgument(NewSequence(text.IsEmpty() ? "<INVALID TITLE TEXT>" : static_cast<const char*>(text)));
  source->SetScanState(kScanSkipBlanks);
  return made.release();
}

namespace {

// \looseness=n or \looseness n.
TFmtNode* ParseLooseness(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  source->AcceptCharacter('=', TRUE, TRUE);
  made->AddArgument(ReadNumberStringArgument(source));
  made->MarkLastArgumentBare();
  return made.release();
}

}  // namespace

std::string RomanNumeral(int value, bool upper) {
  if (value < 1) return std::string();
  if (value > kLargestRomanNumeral) return std::to_string(value);
  static const char* const kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static const char* const kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static const char* const kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  std::string text(size_t(value / 1000), 'M');
  text += kHundreds[value / 100 % 10];
  text += kTens[value / 10 % 10];
  text += kUnits[value % 10];
  if (!upper)
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

namespace {

// The fraction of a component scaled to 0..256 (before the clamp), or -1
// for a component that is not there.
int64_t ScaledFraction(const char* text) {
  constexpr int kSignificantDigits = 9;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  int64_t value = 0;
  int64_t divisor = 1;
  int digits = 0;
  bool decimals = false;
  for (;; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      if (digits < kSignificantDigits) {
        value = value * 10 + (*p - '0');
        if (decimals) divisor *= 10;
        if (value != 0 || decimals) ++digits;
      }
      // Digits past the ninth are read and dropped: a longer integer part
      // is far above 1 anyway, longer decimals change nothing of 0..255.
    } else if ((*p == '.' || *p == ',') && !decimals) {
      decimals = true;
    } else {
      break;
    }
  }
  return value * 256 / divisor;
}

int Clamped(int64_t value, int64_t top) { return int(value < 0 ? 0 : value > top ? top : value); }

// The components of a comma-separated list, each read by the fraction
// rule up to its comma; false when fewer are there.
bool SplitComponents(const char* values, int count, int64_t* out) {
  const char* p = values;
  for (int i = 0; i < count; ++i) {
    const char* comma = std::strchr(p, ',');
    if (!comma && i + 1 < count) return false;
    const std::string piece = comma && i + 1 < count ? std::string(p, size_t(comma - p)) : std::string(p);
    out[i] = ScaledFraction(piece.c_str());
    if (comma) p = comma + 1;
  }
  return true;
}

}  // namespace

int ColourComponent(const char* text) { return Clamped(ScaledFraction(text ? text : ""), 255); }

bool DefinedColour(const char* model, const char* values, COLORREF* colour) {
  if (!model || !values || !colour) return false;
  int64_t parts[4] = {};
  if (std::strcmp(model, "gray") == 0) {
    parts[0] = ScaledFraction(values);
    const int g = Clamped(parts[0], 255);
    *colour = RGB(g, g, g);
    return true;
  }
  if (std::strcmp(model, "rgb") == 0) {
    if (!SplitComponents(values, 3, parts)) return false;
    *colour = RGB(Clamped(parts[0], 255), Clamped(parts[1], 255), Clamped(parts[2], 255));
    return true;
  }
  if (std::strcmp(model, "cmyk") == 0) {
    if (!SplitComponents(values, 4, parts)) return false;
    const int64_t black = 256 - Clamped(parts[3], 256);
    int rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = Clamped((256 - Clamped(parts[i], 256)) * black / 256, 255);
    *colour = RGB(rgb[0], rgb[1], rgb[2]);
    return true;
  }
  return false;
}

// The commands read here whose nodes lay out to nothing, or show the text
// the reader made; the others' rows stand beside their routines.
const TCommandRow kGeneralCommands[] = {
    CommandRow("addtocounter", ReadBy(ParseCounterValueChange, "aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("setcounter", ReadBy(ParseCounterValueChange, "aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("refstepcounter", ReadBy(ParseStepCounter, "a"), EmptyRoutine, EmptyRoutine),
    CommandRow("stepcounter", ReadBy(ParseStepCounter, "a"), EmptyRoutine, EmptyRoutine),
    CommandRow("newcounter", ReadBy(ParseNewCounter, "oa"), EmptyRoutine, EmptyRoutine),
    CommandRow("value", ReadBy(ParseArabic), EmptyRoutine, EmptyRoutine),
    CommandRow("author", ReadBy(ParseTitleField, "a"), EmptyRoutine, EmptyRoutine),
    CommandRow("date", ReadBy(ParseTitleField, "a"), EmptyRoutine, EmptyRoutine),
    CommandRow("maketitle", ReadBy(ParseMakeTitle), EmptyRoutine, EmptyRoutine),
    CommandRow("definecolor", ReadBy(ParseDefineColor, "aaa"), EmptyRoutine, EmptyRoutine),
    CommandRow("rgb", ReadBy(ParseRgb, "aaa"), EmptyRoutine, EmptyRoutine),
    CommandRow("let", ReadBy(ParseLet, "aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("newtheorem", ReadBy(ParseNewTheorem, "oaa"), EmptyRoutine, EmptyRoutine),
    CommandRow("ProvidesFeature", ReadBy(ParseProvidesFeature, "aaa"), EmptyRoutine, EmptyRoutine),
    CommandRow("setstyle", ReadBy(ParseSetStyle, "aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("looseness", ReadBy(ParseLooseness, "a"), EmptyRoutine, EmptyRoutine),
    // \today holds the date text the reader made.
    CommandRow("today", ReadBy(ParseToday, "a"), CopyFirstArgumentExtent, DrawFirstArgument),
};

void RegisterGeneralPrimitives() {
  RegisterPrimitive("\"", ParseDoubleQuoteAccent);
  RegisterPrimitive("errmessage", ParseErrMessage);
  for (const char* name : {"Alph", "alph"}) RegisterPrimitive(name, ParseLetterCounter);
  RegisterPrimitive("arabic", ParseArabic);
  RegisterPrimitive("char", ParseChar);
  for (const char* name : {"ensuredisplaymath", "ensuremath"}) RegisterPrimitive(name, ParseEnsureMath);
  RegisterPrimitive("fnsymbol", ParseFootnoteSymbol);
  RegisterPrimitive("RequiresFeature", ParseRequiresFeature);
  for (const char* name : {"Roman", "roman"}) RegisterPrimitive(name, ParseRomanCounter);
  RegisterPrimitive("symbol", ParseSymbol);
  for (const char* name : {"eqref", "pageref", "ref"}) RegisterPrimitive(name, ParseReference);
  for (const char* name : {"LaTeX", "TeX"}) {
    RegisterPrimitive(name, ParseLogo);
    SetExtentAndDrawRoutines(name, CopyFirstArgumentExtent, DrawFirstArgument);
  }
  RegisterCommandRows(kGeneralCommands);
}
