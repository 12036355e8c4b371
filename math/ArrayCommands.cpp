#include "math/ArrayCommands.h"

#include <memory>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtUnitNode.h"
#include "math/ArraySpec.h"
#include "math/DisplayMathWrapper.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "platform/ResetRegistry.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtEqnArrayNode)

namespace {

const char* g_endMarker = nullptr;

const char* Name(const char* text) { return InternSymbol(text); }

// ----- Column templates -----

class TColumnSpecReader {
 public:
  explicit TColumnSpecReader(TTexTokenSource* source) : m_source(source) {}

  // Items go into SPEC; NESTING counts the \* levels.
  void Read(TFmtElementNode* spec, int nesting, bool first);
  // The bound's message, once per template.
  void ReportBound();

 private:
  // False when the template is full: the item is deleted.
  bool Append(TFmtElementNode* spec, TFmtNode* item);
  void Repeat(TFmtElementNode* spec, int nesting);

  TTexTokenSource* m_source;
  bool m_reported = false;
};

bool IsSpecCharacter(char c) {
  switch (c) {
    case 'c': case 'l': case 'r': case '|': case 'p': case '@': case '*': case '{':
      return true;
    default:
      return false;
  }
}

void TColumnSpecReader::ReportBound() {
  if (m_reported) return;
  m_reported = true;
  m_source->ReportErrorId(kMsgArrayTooLarge);
}

bool TColumnSpecReader::Append(TFmtElementNode* spec, TFmtNode* item) {
  if (spec->GetItemCount() >= kMaxColumnSpecItems) {
    ReportBound();
    TFmtNode::DeleteNode(item);
    return false;
  }
  spec->AppendItem(item);
  return true;
}

// *{n}{spec}: the repeat stays in the template as read, one item whose
// items are the template it repeats; layout reads the template's items n
// times (no copies are made, so templates repeated inside templates cost
// what they were written with).
void TColumnSpecReader::Repeat(TFmtElementNode* spec, int nesting) {
  const int count = ReadIntegerArgument(m_source);
  if (nesting >= TTexTokenSource::kMaxParseNesting) {
    // Past the nesting bound the inner column template is read as one
    // argument and left out, with the message.
    m_source->ReportErrorId(kMsgNestedTooDeep);
    TFmtNode::DeleteNode(ReadArgument(m_source, TRUE));
    return;
  }
  TFmtNodePtr<> held(NewColumnRepeat(count));
  auto* repeat = static_cast<TFmtElementNode*>(held.get());
  Read(repeat, nesting + 1, false);
  Append(spec, held.release());
}

void TColumnSpecReader::Read(TFmtElementNode* spec, int nesting, bool first) {
  int depth = 0;
  do {
    TTexTokenPtr token = m_source->GetToken(TRUE, TRUE);
    if (!token) break;
    char c = 0;
    if (token->IsCharacterToken()) {
      c = token->GetCharacter();
    } else if (const char* text = token->GetSequenceText()) {
      c = text[0];
      if (!(first && depth == 0 && !IsSpecCharacter(c))) m_source->PushBackRest(text);
    }
    // A body that starts without a column template keeps its first token.
    if (first && depth == 0 && !IsSpecCharacter(c)) {
      m_source->ReportErrorId(kMsgBadColumnSpec);
      m_source->PushBackToken(std::move(token));
      return;
    }
    first = false;
    if (!c) {
      m_source->ReportErrorId(kMsgBadColumnSpec);
      continue;
    }
    switch (c) {
      case '{':
        ++depth;
        break;
      case '}':
        --depth;
        break;
      case 'c':
      case 'l':
      case 'r':
      case '|':
        Append(spec, new TFmtCharacterNode(c));
        break;
      case 'p':
        Append(spec, ReadDimension(m_source));
        break;
      case '@': {
        // The expression stands as a group, so that it keeps its braces
        // and is told from the letters.
        TFmtNode* argument = ReadArgument(m_source, TRUE);
        auto* group = new TFmtGroupNode;
        if (argument->GetType() == &TFmtCompoundNode::classType) {
          auto* list = static_cast<TFmtCompoundNode*>(argument);
          while (!list->IsEmpty()) group->AppendItem(list->DetachFirstItem());
          TFmtNode::DeleteNode(list);
        } else {
          group->AppendItem(argument);
        }
        Append(spec, group);
        break;
      }
      case '*':
        Repeat(spec, nesting);
        break;
      default:
        break;
    }
  } while (depth > 0);
}

// ----- The body -----

TTokenHandlers BodyHandlers() {
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource* source) {
    if (token->IsCharacter('&')) return 1;
    // The formula or the group around the array ends here: the array ends
    // with it instead of taking the rest of the document.
    if (token->IsCharacter('}')) return 1;
    if (token->IsCharacter('$') && source->IsMath()) return 1;
    return 2;
  };
  handlers.controlCharacter = [](TTexToken* token, TTexTokenSource* source) {
    const char c = token->GetControlCharacter();
    return c == '\\' || (c == ')' && source->IsMath()) ? 1 : 2;
  };
  handlers.controlSequence = [](TTexToken* token, TTexTokenSource*) {
    const char* name = token->GetControlSequenceName();
    if (name && (name == g_endMarker || name == Name("cr") || name == Name("newline"))) return 1;
    return 2;
  };
  return handlers;
}

// \hline at the start of a row is a rule above it.
void TakeLeadingRules(TFmtArrayNode* array, TFmtCompoundNode* cell) {
  if (!array->GetRowUnderConstruction() || !array->GetRowUnderConstruction()->IsEmpty()) return;
  const char* hline = Name("hline");
  while (!cell->IsEmpty() && cell->GetFirstItem()->IsControlSequence(hline)) {
    TFmtNode::DeleteNode(cell->DetachFirstItem());
    array->AppendHorizontalRule();
    cell->TrimLeadingSpace();
  }
}

}  // namespace

const char* GetArrayEndMarker() { return g_endMarker; }

const char* SetArrayEndMarker(const char* name) {
  const char* previous = g_endMarker;
  g_endMarker = name;
  return previous;
}

TMathFlagScope::TMathFlagScope(TTexTokenSource* source, BOOL math) : m_source(source), m_previous(source->IsMath()) {
  source->SetMath(math);
}

TMathFlagScope::~TMathFlagScope() { m_source->SetMath(m_previous); }

TFmtElementNode* ReadColumnSpec(TTexTokenSource* source) {
  auto* spec = new TFmtElementNode("column-info");
  TFmtNodePtr<> held(spec);
  TColumnSpecReader reader(source);
  reader.Read(spec, 0, true);
  // Repeats past the bound are kept in the template; layout reads its
  // first kMaxColumnSpecItems items.
  if (CountSpecItems(spec, kMaxColumnSpecItems) > kMaxColumnSpecItems) reader.ReportBound();
  held.release();
  return spec;
}

void ReadColumnSpecInto(TFmtArrayNode* array, TTexTokenSource* source) {
  TFmtNodePtr<> held(ReadColumnSpec(source));
  auto* spec = static_cast<TFmtElementNode*>(held.get());
  while (!spec->IsEmpty()) {
    TFmtNode* item = spec->RemoveFirstItem();
    array->AppendColumnSpecItem(item);
  }
}

void ParseArrayBody(TFmtArrayNode* array, TTexTokenSource* source) {
  const TTokenHandlers handlers = BodyHandlers();
  struct BodyEnd {
    TTexTokenSource* source;
    const char* previous;
    ~BodyEnd() { source->SetBodyEndName(previous); }
  } bodyEnd{source, source->SetBodyEndName(GetArrayEndMarker())};
  array->StartArrayRow();
  for (;;) {
    TFmtCompoundNode* cell = array->GetCellUnderConstruction();
    int stop = kListEndedWithInput;
    cell->ParseTokens(source, &stop, &handlers);
    cell->TrimLeadingSpace();
    cell->TrimTrailingSpace();
    TakeLeadingRules(array, cell);
    if (stop != kListEndedByHandler) {
      // An \input that has not arrived ends the reading without a message.
      if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndInArray);
      break;
    }
    TTexTokenPtr token = source->GetToken(source->IsMath(), TRUE);
    if (!token) {
      source->ReportErrorId(kMsgUnexpectedEndInArray);
      break;
    }
    if (token->IsCharacter('&')) {
      array->FinishArrayCell(source);
      continue;
    }
    if (token->IsCharacterToken() || (token->IsControlCharacter() && token->GetControlCharacter() == ')')) {
      // The end of the formula or group: given back for its reader.
      source->ReportErrorId(kMsgUnexpectedEndInArray);
      source->PushBackToken(std::move(token));
      break;
    }
    const char* name = token->GetControlSequenceName();
    if (token->IsControlCharacter() && token->GetControlCharacter() == '\\') {
      array->FinishArrayRow(source);
    } else if (name == Name("cr")) {
      array->FinishArrayRow(source);
    } else if (name == Name("newline")) {
      array->FinishArrayRow(source);
      TFmtNode::DeleteNode(ReadOptionalDimension(source));
    } else {
      break;  // the end marker
    }
  }
  array->FinishArray(source);
}

// The blanks at a cell's edges are dropped, as the body reader drops them:
// an argument read in text keeps them, and the array is written back as an
// environment whose body reader would not.
void BuildArrayFromList(TFmtArrayNode* array, TFmtNode* node, TTexTokenSource* source) {
  array->StartArrayRow();
  const auto trimCell = [array] {
    TFmtCompoundNode* cell = array->GetCellUnderConstruction();
    cell->TrimLeadingSpace();
    cell->TrimTrailingSpace();
  };
  if (node && node->GetType() == &TFmtCompoundNode::classType) {
    TFmtNodePtr<> held(node);
    auto* list = static_cast<TFmtCompoundNode*>(node);
    while (!list->IsEmpty()) {
      TFmtNode* item = list->DetachFirstItem();
      if (item->IsCharacter('&')) {
        TFmtNode::DeleteNode(item);
        trimCell();
        array->FinishArrayCell(source);
      } else if (CheckedCast<TFmtLineBreakNode>(item) || item->IsControlSequence(Name("newline")) ||
                 item->IsControlSequence(Name("cr"))) {
        TFmtNode::DeleteNode(item);
        trimCell();
        array->FinishArrayRow(source);
      } else {
        array->GetCellUnderConstruction()->AppendItem(item);
      }
    }
  } else if (node) {
    array->GetCellUnderConstruction()->AppendItem(node);
  }
  trimCell();
  array->FinishArray(source);
}

// ----- The array itself -----

TFmtNode* TFmtArrayNode::Parse(TTexTokenSource* source) {
  TFmtNode::DeleteNode(ReadOptionalArgument(source, TRUE));
  ReadColumnSpecInto(this, source);
  TArrayEndMarkerScope marker(Name("endarray"));
  ParseArrayBody(this, source);
  return this;
}

namespace {

TFmtNode* ParseBeginArray(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtArrayNode, source);
}

TFmtNode* ParseBeginMatrix(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TArrayEndMarkerScope marker(Name("endmatrix"));
  auto* array = new TFmtArrayNode;
  TFmtNodePtr<> held(array);
  ParseArrayBody(array, source);
  array->FillColumnSpec('c');
  held.release();
  return array;
}

// An array of the form built from one argument, its column template filled
// with the letter after FIRST (when given).
TFmtArrayNode* BuildFromArgument(int form, TTexTokenSource* source, char first, char fill) {
  auto* array = new TFmtArrayNode(form);
  TFmtNodePtr<> held(array);
  BuildArrayFromList(array, ReadArgument(source, TRUE), source);
  if (first) array->AppendColumnSpecChar(first);
  array->FillColumnSpec(fill);
  held.release();
  return array;
}

TFmtNode* ParseMatrix(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return BuildFromArgument(TFmtArrayNode::kFormMatrix, source, 0, 'c');
}

TFmtNode* ParseDisplayLines(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return BuildFromArgument(TFmtArrayNode::kFormMatrix, source, 0, 'c');
}

TFmtNode* ParseEqalign(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return BuildFromArgument(TFmtArrayNode::kFormEqalign, source, 'r', 'l');
}

TFmtNode* ParseCases(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtArrayNode* array = BuildFromArgument(TFmtArrayNode::kFormCases, source, 0, 'l');
  auto* group = new TFmtGroupNode;
  group->PrependItem(array);
  return new TFmtLeftRightNode(group, new TFmtControlCharacterNode('{'), new TFmtCharacterNode('.'));
}

TFmtNode* ParseBeginEqnArray(BOOL starred, TTexTokenSource* source) {
  TFmtNode* array = ParseMadeNode(new TFmtEqnArrayNode(starred), source);
  return WrapInDisplayWithoutDelimiters(array);
}

TFmtNode* ParseBeginEqnArrayUnstarred(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseBeginEqnArray(FALSE, source);
}

TFmtNode* ParseBeginEqnArrayStarred(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseBeginEqnArray(TRUE, source);
}

// The matrix and binomial macros, defined in this order.
const char* const kArrayMacros[] = {
    R"(\def\Bmatrix#1{{\left\{\matrix{#1}\right\}}})",
    R"(\def\Vmatrix#1{{\left\|\matrix{#1}\right\|}})",
    R"(\def\beginBmatrix{\left\{\beginmatrix})",
    R"(\def\beginVmatrix{\left\|\beginmatrix})",
    R"(\def\beginbmatrix{\left[\beginmatrix})",
    R"(\def\beginpmatrix{\left(\beginmatrix})",
    R"(\def\beginsmallmatrix{\bgroup\small\beginmatrix})",
    R"(\def\beginvmatrix{\left|\beginmatrix})",
    R"(\def\binom#1#2{{{#1}\choose{#2}}})",
    R"(\def\bmatrix#1{{\left[\matrix{#1}\right]}})",
    R"(\def\endBmatrix{\endmatrix\right\}})",
    R"(\def\endVmatrix{\endmatrix\right\|})",
    R"(\def\endbmatrix{\endmatrix\right]})",
    R"(\def\endpmatrix{\endmatrix\right)})",
    R"(\def\endsmallmatrix{\endmatrix\egroup})",
    R"(\def\endvmatrix{\endmatrix\right|})",
    R"(\def\pmatrix#1{{\left(\matrix{#1}\right)}})",
    R"(\def\smallmatrix#1{{\small\matrix{#1}}})",
    R"(\def\vmatrix#1{{\left|\matrix{#1}\right|}})",
};

}  // namespace

void RegisterArrayCommands() {
  for (const char* name : {"endarray", "endmatrix", "hline", "cr", "newline"}) InternSymbol(name);
  RegisterPrimitive("beginarray", &ParseBeginArray);
  RegisterPrimitive("beginmatrix", &ParseBeginMatrix);
  RegisterPrimitive("cases", &ParseCases);
  RegisterPrimitive("displaylines", &ParseDisplayLines);
  RegisterPrimitive("eqalign", &ParseEqalign);
  RegisterPrimitive("matrix", &ParseMatrix);
  for (const char* definition : kArrayMacros) TFmtNode::DeleteNode(ParseTeXString(definition, nullptr));
  RegisterPrimitive("eqalignno", &ParseEqalign);
  RegisterPrimitive("leqalignno", &ParseEqalign);
  qv::RegisterReset("array end marker", [] { g_endMarker = nullptr; });
}

void RegisterEqnArray() {
  for (const char* name : {"endeqnarray", "endeqnarray*"}) InternSymbol(name);
  RegisterPrimitive("begineqnarray", &ParseBeginEqnArrayUnstarred);
  RegisterPrimitive("begineqnarray*", &ParseBeginEqnArrayStarred);
}

// ----- eqnarray -----

void TFmtEqnArrayNode::RegisterType(XType& t) {
  t.Describe({"TFmtEqnArrayNode", "equation-array", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtArrayNode::classType,
              &XType::CreateObject<TFmtEqnArrayNode>, &xdom::ToOwnInterface<TFmtEqnArrayNode>,
              &xdom::FromOwnInterface});
}

XObject* TFmtEqnArrayNode::Clone() const { return new TFmtEqnArrayNode(*this); }

TFmtEqnArrayNode* TFmtEqnArrayNode::Duplicate() { return static_cast<TFmtEqnArrayNode*>(Clone()); }

CString& TFmtEqnArrayNode::GetDescription(CString& text) {
  text.Empty();
  text += IsStarred() ? "eqnarray* environment" : "eqnarray environment";
  return text;
}

TFmtNode* TFmtEqnArrayNode::Parse(TTexTokenSource* source) {
  for (char letter : {'r', 'c', 'l'}) AppendColumnSpecChar(letter);
  BOOL wasMath;
  {
    TMathFlagScope math(source, TRUE);
    wasMath = math.Previous();
    TArrayEndMarkerScope marker(Name(IsStarred() ? "endeqnarray*" : "endeqnarray"));
    ParseArrayBody(this, source);
  }
  // Back in text, the next line starts afresh.
  if (!wasMath) source->SetScanState(kScanNewLine);
  return this;
}

// The reader starts a new line after the end, where the line end written
// would read as an empty line: it is hidden behind '%', as after any array.
void TFmtEqnArrayNode::WriteLaTeX(CString& text, int& column) {
  WriteArrayLaTeX(IsStarred() ? "eqnarray*" : "eqnarray", text, column, false);
}
