/*
 * Turns the three LaTeX environment-defining commands into a document node and back into text. The
 * registered primitives each construct a node of their kind and parse it; parsing reads the name,
 * the parameter count and two texts, and defines two macros the node then owns. A group marker is
 * added to each text when it is stored, and the writer drops it again, so both directions must
 * agree on where it stands. The kind number selects the command written, the attribute value and
 * whether the definitions are global.
 */
#include "tex/doc/TFmtEnvironmentNode.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtEnvironmentNode)

namespace {

// The values of "environment-type", by kind.
void FillKindTable(XEnumTable& table) {
  // The position in this list is the kind number: GetAttributeValue looks a name up by m_kind and
  // SetAttributeValue stores the index found. The order must therefore follow the enum in the
  // header, with global at 0, new at 1 and renew at 2.
  static const char* const kNames[] = {"global-new-environment", "new-environment", "renew-environment", nullptr};
  table.Fill(kNames);
}

XEnumTable g_kindTable(&FillKindTable);
// Indexed by m_kind like the name table, so it keeps the same order. Each entry already holds the
// brace that opens the name; WriteLaTeX writes the closing one.
constexpr const char* kCommands[] = {"\\globalnewenvironment{", "\\newenvironment{", "\\renewenvironment{"};

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// The column grows by the byte length of the piece, which is right only while pieces hold no line
// end; WriteLaTeX adds its line ends itself and resets the column to 0.
void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

bool IsMarker(const TTexToken* token, const char* marker) { return token && token->IsControlSequence(marker); }

// The group an environment opens and closes, as LaTeX's \begin and \end
// do: \begingroup and \endgroup, not braces, so that an environment left
// open, or closed in another paragraph or argument, writes back as text
// with balanced braces that reads back to the same nodes.
const char* BeginGroupName() { return InternSymbol("begingroup"); }
const char* EndGroupName() { return InternSymbol("endgroup"); }

// One text as the user gave it, in braces: the group command the definition
// put at its head (begin text) or tail (end text) writes nothing.
void AppendText(const TMacroProperty* macro, CString& text, int& column) {
  Append(text, column, "{");
  if (macro && macro->GetBody()) {
    const TTexTokenList& tokens = macro->GetBody()->GetTokens();
    for (size_t i = 0; i < tokens.size();) {
      const TTexToken* token = tokens[i].get();
      const bool head = i == 0 && IsMarker(token, BeginGroupName());
      // The closing marker need not be the last token of the list: it also counts as the tail when
      // the token after it reports an ended macro.
      const bool tail = IsMarker(token, EndGroupName()) && (i + 1 == tokens.size() || tokens[i + 1]->GetEndedMacro());
      // A marker advances the index by one and writes nothing. Otherwise AppendDefinitionTokens
      // writes from position i, and its result is how far to move on, which may be more than one
      // token.
      i += head || tail ? 1 : AppendDefinitionTokens(tokens, i, text, column);
    }
  }
  Append(text, column, "}");
}

// Reads one text into a macro of the environment: the macro name pushed as
// the definition name while the text is read.
std::unique_ptr<TMacroProperty> ReadText(TTexTokenSource* source, const char* macroName, int count, bool begin,
                                         bool global) {
  TTexTokenList list;
  // The scope object lives until the function returns, so the name is still pushed while
  // DefineMacro runs.
  TDefinitionNameScope definition(*source, macroName);
  source->ReadArgumentTokenList(list);
  if (begin)
    list.insert(list.begin(), std::make_unique<TTexControlSequenceToken>(BeginGroupName()));
  else
    list.push_back(std::make_unique<TTexControlSequenceToken>(EndGroupName()));
  source->SetScanState(kScanSkipBlanks);
  return DefineMacro(macroName, count, std::move(list), *source, global);
}

// The kind is a template argument because a primitive is registered as a plain function, which has
// no other place to carry it.
template <int Kind>
TFmtNode* ParseEnvironment(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtEnvironmentNode(Kind), source);
}

}  // namespace

void TFmtEnvironmentNode::RegisterType(XType& t) {
  t.Describe({"TFmtEnvironmentNode", "environment", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              [](const void*) -> XObject* { return new TFmtEnvironmentNode(kNewEnvironment); },
              &xdom::ToOwnInterface<TFmtEnvironmentNode>, &xdom::FromOwnInterface});
}

void RegisterEnvironmentPrimitives() {
  RegisterPrimitive("globalnewenvironment", &ParseEnvironment<TFmtEnvironmentNode::kGlobalNewEnvironment>);
  RegisterPrimitive("newenvironment", &ParseEnvironment<TFmtEnvironmentNode::kNewEnvironment>);
  RegisterPrimitive("renewenvironment", &ParseEnvironment<TFmtEnvironmentNode::kRenewEnvironment>);
}

TFmtEnvironmentNode::TFmtEnvironmentNode(int kind) : m_kind(kind) {}

TFmtEnvironmentNode::TFmtEnvironmentNode(const TFmtEnvironmentNode& source)
    : TFmtEltNode(source), m_kind(source.m_kind), m_name(source.m_name) {
  // Each copy owns its own clones of the macros, and a macro that is missing in the source stays
  // null. The name is copied as a pointer, so both nodes share one string.
  if (source.m_begin) m_begin.reset(static_cast<TMacroProperty*>(source.m_begin->Clone()));
  if (source.m_end) m_end.reset(static_cast<TMacroProperty*>(source.m_end->Clone()));
}

// Defined here and not in the header, where TMacroProperty is only declared: destroying the
// unique_ptr members needs the complete type.
TFmtEnvironmentNode::~TFmtEnvironmentNode() = default;

XObject* TFmtEnvironmentNode::Clone() const { return new TFmtEnvironmentNode(*this); }

TFmtEnvironmentNode* TFmtEnvironmentNode::Duplicate() { return static_cast<TFmtEnvironmentNode*>(Clone()); }

TFmtNode* TFmtEnvironmentNode::Parse(TTexTokenSource* source) {
  m_name = source->ReadRawText();
  int count = source->ReadParameterCountOption();
  // A default for the first parameter is not supported, but it is still read, reported and
  // deleted; left unread, it would stand where the begin text is expected.
  if (TFmtNode* fallback = ReadOptionalArgument(source, TRUE)) {
    source->ReportErrorId(kMsgOptionalDefaultUnsupported);
    TFmtNode::DeleteNode(fallback);
  }
  if (count < 0) count = 0;
  const bool global = m_kind == kGlobalNewEnvironment;
  const std::string name = m_name;
  m_begin.reset();
  // For an environment named box, this defines beginbox with the parameter count and, below,
  // endbox with none, so only the begin text can use the arguments. Each old macro is destroyed
  // before its replacement is read and defined.
  m_begin = ReadText(source, InternSymbol(("begin" + name).c_str()), count, true, global);
  m_end.reset();
  m_end = ReadText(source, InternSymbol(("end" + name).c_str()), 0, false, global);
  return this;
}

// The caller owns the returned node. The node keeps the name pointer itself, so that string must
// outlive it.
TFmtEnvironmentNode* TFmtEnvironmentNode::DefineEmpty(const char* name, TTexTokenSource* source) {
  auto* node = new TFmtEnvironmentNode(kNewEnvironment);
  node->m_name = name;
  const std::string text = name;
  TTexTokenList begin, end;
  begin.push_back(std::make_unique<TTexControlSequenceToken>(BeginGroupName()));
  end.push_back(std::make_unique<TTexControlSequenceToken>(EndGroupName()));
  node->m_begin = DefineMacro(InternSymbol(("begin" + text).c_str()), 0, std::move(begin), *source, FALSE);
  node->m_end = DefineMacro(InternSymbol(("end" + text).c_str()), 0, std::move(end), *source, FALSE);
  return node;
}

void TFmtEnvironmentNode::WriteLaTeX(CString& text, int& column) {
  // The percent sign comments out the line end, so starting on a fresh line adds no blank to the
  // text when it is read back.
  if (column != 0) {
    text += "%\n";
    column = 0;
  }
  if (m_kind >= 0 && m_kind < kKindCount) Append(text, column, kCommands[m_kind]);
  Append(text, column, m_name ? m_name : "");
  Append(text, column, "}");
  const int count = m_begin ? m_begin->GetParameterCount() : 0;
  if (count > 0) {
    // The option has room for one digit, and nine is TeX's limit for parameters. A count of 2
    // gives [2]; a count of 0 writes no option at all.
    const char option[4] = {'[', char('0' + (count > 9 ? 9 : count)), ']', 0};
    Append(text, column, option);
  }
  AppendText(m_begin.get(), text, column);
  AppendText(m_end.get(), text, column);
  if (column != 0) {
    text += "%\n";
    column = 0;
  }
}

const char* TFmtEnvironmentNode::GetAttributeValue(const char* name) {
  if (Is(name, "environment-type")) return g_kindTable.GetName(m_kind);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtEnvironmentNode::SetAttributeValue(const char* name, const char* value) {
  if (!Is(name, "environment-type")) return TFmtEltNode::SetAttributeValue(name, value);
  // Only the kind changes: later writing uses the new command, but the macros already defined are
  // not defined again.
  m_kind = g_kindTable.IndexOf(value ? InternSymbol(value) : nullptr);
}

void TFmtEnvironmentNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  // The document creates the attribute node, so a node without an owner document lists none,
  // though GetAttributeValue still answers for it.
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("environment-type"));
}
