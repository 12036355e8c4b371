#include "tex/doc/TFmtMacroNode.h"

#include <cstring>
#include <memory>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtMacroNode)

namespace {

// The values of "macro-type", by kind.
void FillKindTable(XEnumTable& table) {
  static const char* const kNames[] = {"def",         "gdef",           "global-new-command",
                                       "new-command", "provide-command", "renew-command", nullptr};
  table.Fill(kNames);
}

XEnumTable g_kindTable(&FillKindTable);
constexpr const char* kCommands[] = {"def",        "gdef",           "globalnewcommand",
                                     "newcommand", "providecommand", "renewcommand"};

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// The defined name as the tokenizer reads it back: a ligature or an accent
// the tokenizer names as it was typed («\def``» defines the ligature "``",
// «\def\'» the accent "_ACUTE"), a control word or symbol after a
// backslash, and any other name (made by \csname) as \csname...\endcsname,
// which the definition's name reader expands.
void AppendDefinedName(CString& text, int& column, const char* name) {
  if (const char* source = TokenizerNameSource(name)) return Append(text, column, source);
  if (!IsControlWordName(name) && std::strlen(name) != 1) return AppendCsnameForm(name, nullptr, text, column);
  Append(text, column, "\\");
  Append(text, column, name);
}

// The name a definition takes from a token: a control word or a control
// symbol («\def\!{...}» defines "!").
const char* NameOfToken(const TTexToken* token) {
  if (!token || !(token->IsControlSequence(nullptr) || token->IsControlCharacter())) return nullptr;
  return token->GetControlSequenceName();
}

template <int Kind>
TFmtNode* ParseDefinition(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtMacroNode(Kind), source);
}

}  // namespace

void TFmtMacroNode::RegisterType(XType& t) {
  t.Describe({"TFmtMacroNode", "macro", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtMacroNode>, &xdom::ToOwnInterface<TFmtMacroNode>, &xdom::FromOwnInterface});
}

void RegisterMacroPrimitives() {
  RegisterPrimitive("def", &ParseDefinition<TFmtMacroNode::kDef>);
  RegisterPrimitive("gdef", &ParseDefinition<TFmtMacroNode::kGdef>);
  RegisterPrimitive("globalnewcommand", &ParseDefinition<TFmtMacroNode::kGlobalNewCommand>);
  RegisterPrimitive("newcommand", &ParseDefinition<TFmtMacroNode::kNewCommand>);
  RegisterPrimitive("providecommand", &ParseDefinition<TFmtMacroNode::kProvideCommand>);
  RegisterPrimitive("renewcommand", &ParseDefinition<TFmtMacroNode::kRenewCommand>);
}

TFmtMacroNode::TFmtMacroNode(int kind) : m_kind(kind) {}

TFmtMacroNode::TFmtMacroNode(const TFmtMacroNode& source)
    : TFmtEltNode(source), m_kind(source.m_kind), m_name(source.m_name), m_unmade(source.m_unmade) {
  if (source.m_property) m_property.reset(static_cast<TMacroProperty*>(source.m_property->Clone()));
}

TFmtMacroNode::~TFmtMacroNode() = default;

XObject* TFmtMacroNode::Clone() const { return new TFmtMacroNode(*this); }

TFmtMacroNode* TFmtMacroNode::Duplicate() { return static_cast<TFmtMacroNode*>(Clone()); }

TFmtMacroNode* TFmtMacroNode::OfDefinition(int kind, const char* name, std::unique_ptr<TMacroProperty> property) {
  auto* node = new TFmtMacroNode(kind);
  node->m_name = name;
  node->m_property = std::move(property);
  return node;
}

// The name: «\name», and for the LaTeX commands also «{\name}». Null when
// no definition is to be made.
const char* TFmtMacroNode::ReadName(TTexTokenSource* source) {
  const BOOL readingName = source->SetReadingName(TRUE);
  const char* name = ReadNameToken(source);
  source->SetReadingName(readingName);
  return name;
}

const char* TFmtMacroNode::ReadNameToken(TTexTokenSource* source) {
  TTexTokenPtr token = source->GetToken(TRUE, FALSE);
  if (const char* name = NameOfToken(token.get())) return name;
  if (m_kind >= kGlobalNewCommand && token && token->IsCharacter('{')) {
    TTexTokenPtr inner = source->GetToken(TRUE, FALSE);
    if (const char* name = NameOfToken(inner.get())) {
      TTexTokenPtr close = source->GetToken(TRUE, TRUE);
      if (close && close->IsCharacter('}')) return name;
      // «\newcommand{\x» without "}": the name is kept, nothing is defined.
      m_name = name;
      source->PushBackToken(std::move(close));
      return nullptr;
    }
    token = std::move(inner);
  }
  m_name = InternSymbol("_BADMACRO");
  source->PushBackToken(std::move(token));
  source->ReportErrorId(kMsgMissingMacroName);
  return nullptr;
}

// «#1#2...» of \def and \gdef: the count, or -1 when parameters are
// delimited (not supported).
int TFmtMacroNode::ReadHashParameters(TTexTokenSource* source, CString& written) {
  int count = 0;
  bool delimited = false;
  int column = 0;
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, FALSE);
    if (!token) break;
    if (!token->IsCharacter('{')) token->AppendText(written, column);
    const int number = token->GetArgumentNumber();
    if (number > 0 && number == count + 1 && count < 9) {
      count = number;
      continue;
    }
    if (number > 0) {
      source->ReportError("Invalid macro argument token");
      break;
    }
    if (count == 0 || token->IsCharacter('{')) {
      source->PushBackToken(std::move(token));
      break;
    }
    // A delimiter between parameters («#1.#2»); the next parameter is still
    // the next number, so only the delimiter is reported.
    if (!delimited) source->ReportError("Macro argument delimiters currently unsupported.");
    delimited = true;
  }
  return delimited ? -1 : count;
}

int TFmtMacroNode::ReadParameters(TTexTokenSource* source) {
  if (m_kind == kDef || m_kind == kGdef) return ReadHashParameters(source, m_unmade);
  const int count = source->ReadParameterCountOption();
  // A LaTeX default for the first argument («[n][default]») is dropped.
  if (TFmtNode* fallback = ReadOptionalArgument(source, TRUE)) {
    source->ReportErrorId(kMsgOptionalDefaultUnsupported);
    TFmtNode::DeleteNode(fallback);
  }
  return count < 0 ? 0 : count;
}

TFmtNode* TFmtMacroNode::Parse(TTexTokenSource* source) {
  const char* name = ReadName(source);
  if (!name) return this;
  m_name = name;
  TDefinitionNameScope definition(*source, name);
  const int count = ReadParameters(source);
  TTexTokenList body;
  source->ReadArgumentTokenList(body);
  source->SetScanState(kScanSkipBlanks);
  // A definition with delimited parameters is not made, but its body is
  // read all the same, so it does not show as text of the document; it is
  // kept as text for the write-back.
  if (count < 0) {
    int column = 0;
    m_unmade += "{";
    AppendDefinitionText(body, m_unmade, column);
    m_unmade += "}";
    return this;
  }
  m_unmade.Empty();
  m_property = DefineMacro(name, count, std::move(body), *source, m_kind == kGdef || m_kind == kGlobalNewCommand);
  return this;
}

void TFmtMacroNode::WriteLaTeX(CString& text, int& column) {
  // A definition without a name (\def{x}) defined nothing: it writes
  // nothing, and what followed it writes itself.
  if (m_name == InternSymbol("_BADMACRO")) return;
  if (column != 0) {
    text += "%\n";
    column = 0;
  }
  if (m_kind < 0 || m_kind >= kKindCount) {
  } else if (m_kind == kDef || m_kind == kGdef) {
    Append(text, column, "\\");
    Append(text, column, kCommands[m_kind]);
    AppendDefinedName(text, column, m_name ? m_name : "");
  } else {
    Append(text, column, "\\");
    Append(text, column, kCommands[m_kind]);
    Append(text, column, "{");
    AppendDefinedName(text, column, m_name ? m_name : "");
    Append(text, column, "}");
  }
  if (!m_property && !m_unmade.IsEmpty()) {
    text += m_unmade;
    text += "%\n";
    column = 0;
    return;
  }
  const int count = m_property ? m_property->GetParameterCount() : 0;
  if (count > 0) {
    if (m_kind == kDef || m_kind == kGdef) {
      for (int i = 1; i <= count && i <= 9; ++i) {
        const char parameter[3] = {'#', char('0' + i), 0};
        Append(text, column, parameter);
      }
    } else {
      const char option[4] = {'[', char('0' + (count > 9 ? 9 : count)), ']', 0};
      Append(text, column, option);
    }
  }
  Append(text, column, "{");
  if (m_property) m_property->AppendBodyText(text, column);
  Append(text, column, "}");
  text += "%\n";
  column = 0;
}

const char* TFmtMacroNode::GetAttributeValue(const char* name) {
  if (Is(name, "macro")) return m_name;
  if (Is(name, "macro-type")) return g_kindTable.GetName(m_kind);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtMacroNode::SetAttributeValue(const char* name, const char* value) {
  if (!Is(name, "macro-type")) return TFmtEltNode::SetAttributeValue(name, value);
  m_kind = g_kindTable.IndexOf(value ? InternSymbol(value) : nullptr);
}

void TFmtMacroNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"macro", "macro-type"}) AddAttributeNode(document->createAttribute(name));
}

// ----- \DeclareMathOperator -----

namespace {

TTexTokenPtr Character(char c) { return std::make_unique<TTexCharacterToken>(c); }

TTexTokenPtr Command(const char* name) { return std::make_unique<TTexControlSequenceToken>(InternSymbol(name)); }

// \DeclareMathOperator{\cmd}{text} makes \cmd a macro of the document whose
// body is «{\mathop{\mbox{\rm text}}}». The body is built from the tokens
// of the text, which are balanced: the text cannot close the braces around
// it nor add definitions of its own, as it could if it were spliced into a
// TeX text and read again.
TFmtNode* ParseDeclareMathOperator(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> generic(new TFmtGenericArgumentedNode(node->GetName()));
  auto* made = static_cast<TFmtGenericArgumentedNode*>(generic.get());
  TTexTokenList nameTokens;
  source->ReadArgumentTokenList(nameTokens);
  const char* name = nameTokens.size() == 1 ? NameOfToken(nameTokens.front().get()) : nullptr;
  CString nameText;
  int column = 0;
  AppendTokensText(nameTokens, nameText, column);
  TTexTokenList text;
  {
    TDefinitionNameScope definition(*source, name ? name : InternSymbol("_BADMACRO"));
    source->ReadArgumentTokenList(text);
  }
  source->SetScanState(kScanSkipBlanks);
  CString textText;
  AppendTokensText(text, textText, column);
  made->AddArgument(new TFmtSequenceNode(InternSymbol(nameText.TrimRight())));
  made->AddArgument(new TFmtSequenceNode(InternSymbol(textText)));
  if (!name) return generic.release();
  TTexTokenList body;
  body.push_back(Character('{'));
  body.push_back(Command("mathop"));
  body.push_back(Character('{'));
  body.push_back(Command("mbox"));
  body.push_back(Character('{'));
  body.push_back(Command("rm"));
  for (TTexTokenPtr& token : text) body.push_back(std::move(token));
  for (int i = 0; i < 3; ++i) body.push_back(Character('}'));
  DefineMacro(name, 0, std::move(body), *source, FALSE);
  return generic.release();
}

}  // namespace

void RegisterMathOperatorPrimitive() {
  // The definition is made while reading; the node lays out to nothing.
  const TCommandRow row =
      CommandRow("DeclareMathOperator", ReadBy(&ParseDeclareMathOperator, "aa"), EmptyRoutine, EmptyRoutine);
  RegisterCommandRows({&row, 1});
}
