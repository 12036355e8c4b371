/*
 * Reads assignments to TeX parameters into tree nodes that can write themselves back as LaTeX. The
 * registration function at the end ties each name to one of three parse functions, which either
 * hand the control sequence back unchanged or make a parameter node and let it read its own value.
 * A node reads in a fixed order: the optional "=", then the value, then the scan state is set to
 * skip blanks, since the writer supplies the closing blank itself. Values are owned children, so
 * copying a node duplicates them and destroying it releases them.
 */
#include "format/TFmtStyleParameterNode.h"

#include <cctype>
#include <cstring>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtStyleParameterNode)
IMPLEMENT_XTYPE(TFmtMeasurementStyleParameterNode)
IMPLEMENT_XTYPE(TFmtNumberStyleParameterNode)
IMPLEMENT_XTYPE(TFmtFontStyleParameterNode)

namespace {

// Names stand without the backslash, as RegisterPrimitive takes them. Each one gets a glue value,
// even where the parameter is a plain dimension such as parindent, so a stretch or shrink part has
// a place to go.
constexpr const char* kMeasurementParameters[] = {
    "abovedisplayshortskip", "abovedisplayskip", "arraycolsep",  "arrayrulewidth", "baselineskip",
    "baselinestretch",       "belowdisplayshortskip", "belowdisplayskip", "bibindent", "columnsep",
    "columnseprule",         "dblfloatsep",      "dbltextfloatsep", "doublerulesep", "emergencystretch",
    "epsfxsize",             "evensidemargin",   "fboxrule",     "fboxsep",        "floatsep",
    "footnotesep",           "footskip",         "hangindent",   "headheight",     "headsep",
    "hoffset",               "hsize",            "intextsep",    "jot",            "leftskip",
    "linewidth",             "marginparpush",    "marginparsep", "marginparwidth", "mathindent",
    "oddsidemargin",         "pageheight",       "pagewidth",    "parindent",      "parskip",
    "rightskip",             "tabbingsep",       "tabcolsep",    "textfloatsep",   "textheight",
    "textwidth",             "topmargin",        "topskip",      "voffset",        "vsize",
};
// A name added or removed above stops the build here until the count is changed too; the header's
// comment gives the same number.
static_assert(sizeof kMeasurementParameters / sizeof kMeasurementParameters[0] == 50);

// magstep counts as a parameter of its own: in \magnification=\magstep1 the first node gets an
// empty value and "=", and \magstep then becomes a second node with the text 1.
constexpr const char* kNumberParameters[] = {"hangafter", "magnification", "magstep"};

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// The next token with blanks passed over; null at the end of input.
TTexTokenPtr NextNonBlankToken(TTexTokenSource* source) {
  // Space tokens are tested for here as well, because a blank can still arrive as a token while
  // the source is in a state that keeps blanks.
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, TRUE);
    if (!token || !token->IsCharacter(' ')) return token;
  }
}

// One word: an optional sign, then letters, digits and points up to a
// blank or any other token (given back); the empty text when none follows.
// A single digit reaches the reader as a character, longer runs as words.
const char* ReadWord(TTexTokenSource* source) {
  CString word;
  TTexTokenPtr token = NextNonBlankToken(source);
  // Signs are collected as text and not evaluated, so a run of several is kept whole.
  while (token && (token->IsCharacter('-') || token->IsCharacter('+'))) {
    word += token->GetCharacter();
    token = source->GetToken(FALSE, TRUE);
  }
  // Blanks are not skipped from here on, since a blank is what ends the word. A word token is
  // added whole, whatever characters it holds; only single characters are tested.
  for (; token; token = source->GetToken(FALSE, TRUE)) {
    const char c = token->GetCharacter();
    if (const char* text = token->GetSequenceText())
      word += text;
    else if (token->IsCharacterToken() && (std::isalnum(static_cast<unsigned char>(c)) || c == '.'))
      word += c;
    else
      break;
  }
  // The blank that ended the word is used up, while any other token belongs to what follows and
  // must be read again.
  if (token && !token->IsCharacter(' ')) source->PushBackToken(std::move(token));
  // Interning gives a pointer that outlives the local string.
  return InternSymbol(word);
}

// While a length is read (TTexTokenSource::IsReadingUnit) a parameter's
// name stands for the length itself.
TFmtNode* ParseMeasurement(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  // In \parindent=0.5\textwidth, TFmtUnitNode::Parse is waiting for a unit when \textwidth
  // arrives. Returning the node unchanged lets it take the name as a length; starting an
  // assignment here would consume the text after it instead.
  if (source->IsReadingUnit()) return node;
  return ParseMadeNode(new TFmtMeasurementStyleParameterNode(node->GetName()), source);
}

TFmtNode* ParseNumber(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  if (source->IsReadingUnit()) return node;
  return ParseMadeNode(new TFmtNumberStyleParameterNode(node->GetName()), source);
}

// \font\name...: a font assignment; \font followed by anything else stays
// the control sequence it is. (The parameters are held while their values
// are read: an \input that has not arrived ends the load by an exception.)
TFmtNode* ParseFont(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  // The token has to be read before the case is known, so it is given back when it is no control
  // sequence.
  TTexTokenPtr token = NextNonBlankToken(source);
  const char* name = token && token->IsControlSequence(nullptr) ? token->GetControlSequenceName() : nullptr;
  if (!name) {
    source->PushBackToken(std::move(token));
    return node;
  }
  // The node is named after the font being defined, "big" in \font\big, and not "font"; its writer
  // puts \font in front.
  return ParseMadeNode(new TFmtFontStyleParameterNode(name), source);
}

}  // namespace

// ---------------------------------------------------------------------------
// The parameter base

void TFmtStyleParameterNode::RegisterType(XType& t) {
  t.Describe({"TFmtStyleParameterNode", "style-parameter", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtStyleParameterNode>, &xdom::ToOwnInterface<TFmtStyleParameterNode>,
              &xdom::FromOwnInterface});
}

// The name is interned and can be shared, but the value has one owner, so the copy needs its own
// duplicate.
TFmtStyleParameterNode::TFmtStyleParameterNode(const TFmtStyleParameterNode& source)
    : TFmtEltNode(source), m_name(source.m_name), m_equals(source.m_equals) {
  if (source.m_value) SetValueNode(source.m_value->Duplicate());
}

TFmtStyleParameterNode::~TFmtStyleParameterNode() { SetValueNode(nullptr); }

XObject* TFmtStyleParameterNode::Clone() const { return new TFmtStyleParameterNode(*this); }

// The cast holds only because Clone makes an object of this very class. A derived class must
// override Clone along with Duplicate, or its copies would lose the derived part.
TFmtStyleParameterNode* TFmtStyleParameterNode::Duplicate() { return static_cast<TFmtStyleParameterNode*>(Clone()); }

CString& TFmtStyleParameterNode::GetDescription(CString& text) {
  text = "style parameter: \\";
  text += m_name ? m_name : "";
  return text;
}

TFmtExtent* TFmtStyleParameterNode::ComputeExtent(TFmtContext*) {
  GetExtent().Set(0, 0, 0);
  return &GetExtent();
}


// For "\parindent 2em" the token read is the 2: it goes back for the value's reader and m_equals
// becomes false, so the writer puts a blank in place of "=".
void TFmtStyleParameterNode::SkipEquals(TTexTokenSource* source) {
  TTexTokenPtr token = NextNonBlankToken(source);
  m_equals = token && token->IsCharacter('=');
  if (!m_equals) source->PushBackToken(std::move(token));
}

// The value's own LaTeX may end with its blank (glue does); the assignment
// ends with exactly one.
void TFmtStyleParameterNode::WriteLaTeX(CString& text, int& column) {
  TFmtNode* value = m_value;
  Append(text, column, "\\");
  Append(text, column, m_name ? m_name : "");
  CString written;
  // The value is written to a buffer of its own first, because the choice of ending depends on
  // whether it yields any text. Its column count starts at 0 and is added to the caller's
  // afterwards.
  int valueColumn = 0;
  if (value) value->WriteLaTeX(written, valueColumn);
  if (written.IsEmpty()) {
    // What follows must not run into the name; an "=" the source wrote
    // stays (\magnification=\magstep1).
    Append(text, column, m_equals ? "=" : " ");
    return;
  }
  Append(text, column, m_equals ? "=" : " ");
  text += written;
  column += valueColumn;
  // Without this blank, \hangafter=2 followed by the text 3 would read back as 23.
  if (written[written.GetLength() - 1] != ' ') Append(text, column, " ");
}

// ---------------------------------------------------------------------------
// Measurements

void TFmtMeasurementStyleParameterNode::RegisterType(XType& t) {
  t.Describe({"TFmtMeasurementStyleParameterNode", "measurement-style", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtStyleParameterNode::classType, &XType::CreateObject<TFmtMeasurementStyleParameterNode>,
              &xdom::ToOwnInterface<TFmtMeasurementStyleParameterNode>, &xdom::FromOwnInterface});
}

XObject* TFmtMeasurementStyleParameterNode::Clone() const { return new TFmtMeasurementStyleParameterNode(*this); }

TFmtMeasurementStyleParameterNode* TFmtMeasurementStyleParameterNode::Duplicate() {
  return static_cast<TFmtMeasurementStyleParameterNode*>(Clone());
}

// Null until Parse has run. The unchecked cast relies on Parse storing nothing but a glue node
// here.
TFmtGlueNode* TFmtMeasurementStyleParameterNode::GetValue() const {
  return static_cast<TFmtGlueNode*>(GetValueNode());
}

TFmtNode* TFmtMeasurementStyleParameterNode::Parse(TTexTokenSource* source) {
  SkipEquals(source);
  auto* value = new TFmtGlueNode(TRUE, TRUE);
  // The value is attached before it is read, so this node already owns it if reading ends by an
  // exception.
  SetValueNode(value);
  value->Parse(source);
  source->SetScanState(kScanSkipBlanks);
  return this;
}

// ---------------------------------------------------------------------------
// Numbers

void TFmtNumberStyleParameterNode::RegisterType(XType& t) {
  t.Describe({"TFmtNumberStyleParameterNode", "number-style", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtStyleParameterNode::classType, &XType::CreateObject<TFmtNumberStyleParameterNode>,
              &xdom::ToOwnInterface<TFmtNumberStyleParameterNode>, &xdom::FromOwnInterface});
}

XObject* TFmtNumberStyleParameterNode::Clone() const { return new TFmtNumberStyleParameterNode(*this); }

TFmtNumberStyleParameterNode* TFmtNumberStyleParameterNode::Duplicate() {
  return static_cast<TFmtNumberStyleParameterNode*>(Clone());
}

TFmtSequenceNode* TFmtNumberStyleParameterNode::GetValue() const {
  return static_cast<TFmtSequenceNode*>(GetValueNode());
}

TFmtNode* TFmtNumberStyleParameterNode::Parse(TTexTokenSource* source) {
  SkipEquals(source);
  // The number stays text and is never converted; when no word follows, the value is a node with
  // empty text, not null.
  SetValueNode(new TFmtSequenceNode(ReadWord(source)));
  source->SetScanState(kScanSkipBlanks);
  return this;
}

// ---------------------------------------------------------------------------
// Fonts

void TFmtFontStyleParameterNode::RegisterType(XType& t) {
  t.Describe({"TFmtFontStyleParameterNode", "font-style", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtStyleParameterNode::classType, &XType::CreateObject<TFmtFontStyleParameterNode>,
              &xdom::ToOwnInterface<TFmtFontStyleParameterNode>, &xdom::FromOwnInterface});
}

TFmtFontStyleParameterNode::TFmtFontStyleParameterNode(const char* name) : TFmtStyleParameterNode(name) {
  ReplaceOwnedChild(m_fontNode, new TFmtControlSequenceNode);
}

// The base copies the name, and the empty font node is made anew. Size and factor start as null
// and are duplicated only where the source has them.
TFmtFontStyleParameterNode::TFmtFontStyleParameterNode(const TFmtFontStyleParameterNode& source)
    : TFmtStyleParameterNode(source), m_fontName(source.m_fontName) {
  ReplaceOwnedChild(m_fontNode, new TFmtControlSequenceNode);
  if (source.m_size) ReplaceOwnedChild(m_size, source.m_size->Duplicate());
  if (source.m_factor) ReplaceOwnedChild(m_factor, source.m_factor->Duplicate());
}

TFmtFontStyleParameterNode::~TFmtFontStyleParameterNode() {
  ReplaceOwnedChild(m_fontNode, static_cast<TFmtControlSequenceNode*>(nullptr));
  ReplaceOwnedChild(m_size, static_cast<TFmtUnitNode*>(nullptr));
  ReplaceOwnedChild(m_factor, static_cast<TFmtSequenceNode*>(nullptr));
}

XObject* TFmtFontStyleParameterNode::Clone() const { return new TFmtFontStyleParameterNode(*this); }

TFmtFontStyleParameterNode* TFmtFontStyleParameterNode::Duplicate() {
  return static_cast<TFmtFontStyleParameterNode*>(Clone());
}

// «\font\big=cmr10 at 12pt»: the name runs up to a blank (dropped) or a
// token that is neither a character nor a word (given back).
TFmtNode* TFmtFontStyleParameterNode::Parse(TTexTokenSource* source) {
  SkipEquals(source);
  CString name;
  // Unlike ReadWord, this accepts every character except a blank, so a hyphen or slash stays part
  // of the font's name.
  for (TTexTokenPtr token = NextNonBlankToken(source);; token = source->GetToken(FALSE, TRUE)) {
    if (!token) break;
    if (token->IsCharacter(' ')) break;
    if (const char* text = token->GetSequenceText()) {
      name += text;
    } else if (token->IsCharacterToken()) {
      name += token->GetCharacter();
    } else {
      source->PushBackToken(std::move(token));
      break;
    }
  }
  // With no name read, m_fontName stays null and WriteLaTeX writes nothing for the node.
  if (!name.IsEmpty()) m_fontName = InternSymbol(name);
  TTexTokenPtr token = NextNonBlankToken(source);
  // In "cmr10 at 12pt" the blank after cmr10 ended the name, so "at" is the next token and the
  // unit node reads 12pt. "scaled 1200" stores the text 1200 instead. Anything else is ordinary
  // text and goes back. One Parse therefore sets a size or a factor, not both.
  if (token && token->IsSequence(InternSymbol("at"))) {
    auto* size = new TFmtUnitNode;
    ReplaceOwnedChild(m_size, size);
    size->Parse(source);
  } else if (token && token->IsSequence(InternSymbol("scaled"))) {
    ReplaceOwnedChild(m_factor, new TFmtSequenceNode(ReadWord(source)));
  } else {
    source->PushBackToken(std::move(token));
  }
  source->SetScanState(kScanSkipBlanks);
  return this;
}

void TFmtFontStyleParameterNode::WriteLaTeX(CString& text, int& column) {
  if (!m_fontName) return;
  Append(text, column, "\\font\\");
  Append(text, column, GetParameterName() ? GetParameterName() : "");
  // The "=" is written even when the source had none; m_equals is not consulted for fonts.
  Append(text, column, "=");
  Append(text, column, m_fontName);
  // A size wins over a factor. With a size of 12pt the whole output is "\font\big=cmr10 at 12pt ",
  // and the last blank keeps following text out of the size or name.
  if (m_size && !m_size->IsEmpty()) {
    Append(text, column, " at ");
    m_size->WriteLaTeX(text, column);
  } else if (m_factor && m_factor->GetSequenceText() && *m_factor->GetSequenceText()) {
    Append(text, column, " scaled ");
    m_factor->WriteLaTeX(text, column);
  }
  Append(text, column, " ");
}

// These children replace the base's value, which a font node never sets. A new child must be added
// both here and, in reverse order, in PreviousChild.
TFmtNode* TFmtFontStyleParameterNode::NextChild(TFmtNode* after) {
  return ChildAfter({m_fontNode, m_size, m_factor}, after);
}

TFmtNode* TFmtFontStyleParameterNode::PreviousChild(TFmtNode* after) {
  return ChildAfter({m_factor, m_size, m_fontNode}, after);
}

void RegisterStyleParameterPrimitives() {
  for (const char* name : kMeasurementParameters) RegisterPrimitive(name, &ParseMeasurement);
  for (const char* name : kNumberParameters) RegisterPrimitive(name, &ParseNumber);
  RegisterPrimitive("font", &ParseFont);
  InternSymbol("at");
  InternSymbol("scaled");
}
