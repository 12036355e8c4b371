#include "interactive/CLiveExpr.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/HostServices.h"
#include "core/IFmtDocument.h"
#include "core/ParseErrors.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/FormulaWords.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContentNode.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"

namespace {

constexpr char kNullAtomText[] = "{\\color{red} [NULL]}";

TFmtNode* g_currentMarkupNode = nullptr;

// The expressions whose linear text is being written, each inside the
// next.
int g_linearNesting = 0;

// Sets the current markup node for its life.
class CurrentMarkupNode {
 public:
  explicit CurrentMarkupNode(TFmtNode* node) : previous_(SetCurrentMarkupNode(node)) {}
  ~CurrentMarkupNode() { SetCurrentMarkupNode(previous_); }
  CurrentMarkupNode(const CurrentMarkupNode&) = delete;
  CurrentMarkupNode& operator=(const CurrentMarkupNode&) = delete;

 private:
  TFmtNode* previous_;
};

std::unique_ptr<TLiveTerm> ParseTermText(const CString& text, IFmtDocument* document) {
  if (text.IsEmpty()) return nullptr;
  std::string_view view(static_cast<const char*>(text), size_t(text.GetLength()));
  return ParseLiveTerm(view, document);
}

// Whether the node holds content nodes of expressions, and owns each of
// them: a node that only refers to expressions kept elsewhere (an \Arg of
// a template) would show nothing once they are gone.
bool HoldsOnlyOwnedExpressions(TFmtNode* node) {
  bool any = false;
  bool owned = true;
  node->WalkSubtree([&](TFmtNode* item, int) {
    auto* content = dynamic_cast<TFmtContentNode*>(item);
    if (!content) return TFmtWalk::kEnter;
    any = true;
    if (!content->OwnsSource() || !content->GetSource()) owned = false;
    return owned ? TFmtWalk::kSkipChildren : TFmtWalk::kStop;
  });
  return any && owned;
}

// The explicit display as \Apply's optional argument, in braces: a "]" of
// its own (an \Arg[1], a bracket shown) would end the option early. The
// reader takes the braces off again (WithoutBraces). It is read as a
// formula's material, and written as one.
void WriteDisplayOption(TFmtNode* display, CString& text) {
  int column = 0;
  FormulaMaterialRoot formula(display);
  text += "[{";
  display->WriteLaTeX(text, column);
  text += "}]";
}

}  // namespace

TFmtNode* SetCurrentMarkupNode(TFmtNode* node) {
  TFmtNode* previous = g_currentMarkupNode;
  g_currentMarkupNode = node;
  return previous;
}

TFmtNode* GetCurrentMarkupNode() { return g_currentMarkupNode; }

CLiveExpr* LiveExprOf(TFmtNode* node) {
  auto* content = dynamic_cast<TFmtContentNode*>(node);
  CLiveContent* source = content ? content->GetSource() : nullptr;
  return source && source->IsExpression() ? static_cast<CLiveExpr*>(source) : nullptr;
}

namespace {

// The commands a template may hold and still be parsed once per load: the
// markup commands and the symbols, operator names, fonts and spaces of the
// standard table, each of which only makes nodes. A template with any
// other command (a macro, a counter, an \Apply, an \input, a picture) is
// parsed at each use, as its effects and what it reads may differ.
bool IsPlainTemplateCommand(std::string_view name) {
  static const std::unordered_set<std::string_view> kPlain = {
      "Arg", "AugMatrix", "Brace", "Bracket", "ColVector", "EqMatrix", "Fraction", "Infix", "Matrix", "Paren",
      "Power", "Prefix", "RowVector", "Subscript", "Suffix", "Supscript", "Vector", "Table", "Tableau", "XTable",
      "mathrm", "mathbf", "overline", "sqrt", "not", "partial", "sum", "prod", "int", "lim", "log", "ln", "exp",
      "min", "max", "gcd", "det", "sin", "cos", "tan", "sec", "csc", "cot", "sinh", "cosh", "tanh", "coth",
      "arcsin", "arccos", "arctan", "bmod", "colon", "subseteq", "subset", "in", "notin", "forall", "exists",
      "langle", "rangle", "lfloor", "rfloor", "wedge", "vee", "neg", "to", "mapsto", "Rightarrow", "times",
      "cdot", "circ", "oplus", "cup", "cap", "setminus", "mid", "neq", "leq", "geq", "surd", "sigma", "quad"};
  return kPlain.count(name) != 0;
}

// Whether the template is made of plain commands that no document
// redefines, characters and groups: parsing it again would make the same
// nodes and have no other effect.
bool IsPlainTemplate(const CString& text, IFmtDocument* document) {
  const char* p = text;
  while (*p) {
    const char c = *p++;
    if (c == '~' || c == '%' || c == '#' || c == '&' || static_cast<unsigned char>(c) >= 0x80) return false;
    if (c != '\\') continue;
    const char* start = p;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) ++p;
    if (p == start) {
      // A control symbol: only the spaces.
      if (*p != ',' && *p != ';' && *p != ' ' && *p != '!' && *p != ':') return false;
      ++p;
      continue;
    }
    const std::string_view name(start, size_t(p - start));
    if (!IsPlainTemplateCommand(name)) return false;
    // A plain name is interned when its command is registered.
    const char* interned = FindInternedSymbol(std::string(name).c_str());
    if (!interned) return false;
    if (document ? document->GetSymbolProperty(interned, g_symMACRO) : GetSymbolProperty(interned, g_symMACRO))
      return false;
  }
  return true;
}

// The templates displayed for the content of one load, by their text:
// whether each is plain, and the parse kept of a plain one, both taken
// under the definitions' change count they hold for. A display copies the
// kept parse, its \Arg nodes referring to the expression being shown; the
// parse itself refers to none.
//
// A parse is kept for the source address it was made under (the address
// of a table from elsewhere, ReadingSourceUrl): the links it makes keep
// that address's rights, so the same text from a local table and from one
// read from the network never share a parse.
class ParsedTemplates : public TTexLoadState::Keeping {
 public:
  TFmtNode* Parse(const CString& text, IFmtDocument* document) {
    const std::string_view key(static_cast<const char*>(text), size_t(text.GetLength()));
    const std::string_view address = ReadingSourceUrl();
    auto from = m_addresses.find(address);
    if (from == m_addresses.end()) from = m_addresses.emplace(std::string(address), Entries{}).first;
    Entries& entries = from->second;
    auto it = entries.find(key);
    if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
    Entry& entry = it->second;
    const unsigned changes = SymbolPropertyChanges();
    if (!entry.decided || entry.changes != changes) {
      entry.parsed.reset();
      entry.plain = IsPlainTemplate(text, document);
      entry.changes = changes;
      entry.decided = true;
    }
    if (!entry.plain) return ParseMathString(text, document);
    if (!entry.parsed) {
      const unsigned reports = ParseErrorReports();
      TFmtNodePtr<> parsed;
      {
        CurrentMarkupNode none(nullptr);
        parsed.reset(ParseMathString(text, document));
      }
      // A parse that reported something, or changed a definition, is not
      // kept: it is done again at each use, as it would be uncached, and
      // what it made is copied to refer to the expression shown.
      if (ParseErrorReports() != reports || SymbolPropertyChanges() != changes) return parsed->Duplicate();
      entry.parsed = std::move(parsed);
    }
    return entry.parsed->Duplicate();
  }

 private:
  struct Entry {
    TFmtNodePtr<> parsed;
    unsigned changes = 0;
    bool decided = false;
    bool plain = false;
  };
  // Looked up by the template's text as it stands, without a copy of it.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Entries = std::unordered_map<std::string, Entry, TextHash, std::equal_to<>>;
  std::unordered_map<std::string, Entries, TextHash, std::equal_to<>> m_addresses;
};

// The kept parses of expressions shown without a document (MathML read
// on its own): shared by all of them, and let go of with the names they
// hold.
ParsedTemplates* g_templatesWithoutDocument = nullptr;

void ForgetTemplatesWithoutDocument() {
  delete g_templatesWithoutDocument;
  g_templatesWithoutDocument = nullptr;
}

// Where the document keeps its parsed templates: with the content of its
// present load (a display must not refer to a document gone, so nothing
// kept outlives it), or for no document in one place; null when the
// document keeps no load.
ParsedTemplates* KeptTemplatesOf(IFmtDocument* document) {
  if (!document) {
    if (!g_templatesWithoutDocument) {
      g_templatesWithoutDocument = new ParsedTemplates;
      RegisterSymbolTableReset("parsed live-math templates", ForgetTemplatesWithoutDocument, true);
    }
    return g_templatesWithoutDocument;
  }
  TTexLoadState* load = document->GetContentLoadState();
  if (!load) return nullptr;
  std::unique_ptr<TTexLoadState::Keeping>& keeping = load->GetTemplateKeeping();
  if (!keeping) keeping = std::make_unique<ParsedTemplates>();
  return static_cast<ParsedTemplates*>(keeping.get());
}

// The template parsed as mathematics, from the kept parse when it is plain
// and an expression is being shown.
TFmtNode* ParseTemplate(const CString& text, IFmtDocument* document) {
  if (!GetCurrentMarkupNode()) return ParseMathString(text, document);
  ParsedTemplates* kept = KeptTemplatesOf(document);
  return kept ? kept->Parse(text, document) : ParseMathString(text, document);
}

}  // namespace

TFmtNode* LookupMarkupTemplate(const char* table, const char* name, IFmtDocument* document) {
  CLiveSymbol* symbol = name ? GetLiveSymbol(name, table, document) : nullptr;
  // A ci of a type the table has no template for shows as a plain ci does.
  if ((!symbol || symbol->m_markup.IsEmpty()) && name && std::strncmp(name, "ci:", 3) == 0)
    symbol = FindLiveSymbol(InternSymbol("ci:real"), table, document);
  if (!symbol || symbol->m_markup.IsEmpty()) symbol = GetLiveSymbol(InternSymbol("default"), table, document);
  if (!symbol) return new TFmtCompoundNode;
  // A template from a table read from elsewhere makes its nodes with that
  // address's rights, at every display, copy and write-back.
  TReadingSourceScope rights(symbol->m_sourceUrl);
  return ParseTemplate(symbol->m_markup, document);
}

// ----- Construction -----

IMPLEMENT_DYNCREATE(CLiveExpr, CLiveContent)

CLiveExpr::CLiveExpr(IFmtDocument* document) : m_document(document) {
  // Made inside a template display: one level below the expression shown,
  // drawing on the same budget.
  if (CLiveExpr* shown = LiveExprOf(g_currentMarkupNode)) {
    m_templateDepth = shown->m_templateDepth + 1;
    std::shared_ptr<Budget>& budget = shown->MakeRare().budget;
    if (!budget) budget = std::make_shared<Budget>();
    MakeRare().budget = budget;
  }
}

CLiveExpr::Rare& CLiveExpr::MakeRare() {
  if (!m_rare) m_rare = std::make_unique<Rare>();
  return *m_rare;
}

CLiveExpr::CLiveExpr(CLiveSymbol* symbol, IFmtDocument* document) : CLiveExpr(document) { m_symbol = symbol; }

// The parts are copied level by level from a list kept here, not each
// inside the copy of its parent: an expression may nest as deep as a count
// of siblings (a derivative in 70,000 bound variables), which would take a
// frame per level.
CLiveExpr::CLiveExpr(const CLiveExpr& source) : CLiveExpr(source, TOwnFields{}) {
  std::vector<std::pair<const CLiveExpr*, CLiveExpr*>> pending{{&source, this}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    auto copy = [&](const CLiveExpr* part, int position) {
      auto* made = new CLiveExpr(*part, TOwnFields{});
      to->Adopt(made, position);
      pending.emplace_back(part, made);
    };
    if (from->m_operator) copy(from->m_operator.get(), 0);
    for (const auto& argument : from->m_arguments) copy(argument.get(), int(to->m_arguments.size()) + 1);
  }
}

CLiveExpr::CLiveExpr(const CLiveExpr& source, TOwnFields) : CLiveExpr(source.m_document) {
  m_symbol = source.GetSymbol();
  m_templateDepth = std::max(m_templateDepth, source.m_templateDepth);
  m_readFromList = source.m_readFromList;
  if (source.m_display) {
    CurrentMarkupNode current(GetPrimaryNode());
    m_display = source.m_display->Duplicate();
  }
}

CLiveExpr::~CLiveExpr() {
  // Content nodes of this expression inside the display go first, while
  // the expression is whole.
  if (m_display) TFmtNode::DeleteNode(m_display);
  m_display = nullptr;
  if (TFmtNode* name = NameNode()) {
    TFmtNode::DeleteNode(name);
    m_rare->nameNode = nullptr;
  }
  // The parts go from a list kept here, each after its own parts were
  // taken onto the list (its display still sees them whole): a part's
  // destructor then finds no parts, and no level takes a frame of its own.
  std::vector<std::unique_ptr<CLiveExpr>> parts;
  TakePartsOnto(parts);
  while (!parts.empty()) {
    std::unique_ptr<CLiveExpr> part = std::move(parts.back());
    parts.pop_back();
    part->TakePartsOnto(parts);
  }
}

void CLiveExpr::TakePartsOnto(std::vector<std::unique_ptr<CLiveExpr>>& parts) {
  const size_t first = parts.size();
  if (m_operator) parts.push_back(std::move(m_operator));
  for (auto& argument : m_arguments) parts.push_back(std::move(argument));
  m_arguments.clear();
  for (size_t i = first; i < parts.size(); ++i) parts[i]->m_parent = nullptr;
}

void CLiveExpr::Adopt(CLiveExpr* child, int position) {
  child->m_parent = this;
  child->m_position = position;
  if (position == 0)
    m_operator.reset(child);
  else
    m_arguments.emplace_back(child);
}

void CLiveExpr::SetSymbol(CLiveSymbol* symbol) {
  // The node the atom was converted from shows the old name only.
  if (NameNode() && symbol != m_symbol) {
    TFmtNode::DeleteNode(m_rare->nameNode);
    m_rare->nameNode = nullptr;
  }
  // A name given is one item, whatever the old one was read from.
  if (symbol != m_symbol) m_readFromList = false;
  m_symbol = symbol;
  Changed();
}

void CLiveExpr::SetOperator(CLiveExpr* expression) {
  if (expression == m_operator.get()) return;
  m_operator.reset();
  if (expression) Adopt(expression, 0);
  Changed();
}

void CLiveExpr::AddArgument(CLiveExpr* expression) {
  if (!expression) return;
  Adopt(expression, int(m_arguments.size()) + 1);
  Changed();
}

void CLiveExpr::SetDisplayNode(TFmtNode* node) {
  if (node == m_display) return;
  if (m_display) TFmtNode::DeleteNode(m_display);
  m_display = node;
  Changed();
}

void CLiveExpr::SetCachedTerm(TLiveTerm* term) {
  if (term || m_rare) MakeRare().term.reset(term);
}

void CLiveExpr::SetNameNode(TFmtNode* node) {
  if (node == NameNode()) return;
  Rare& rare = MakeRare();
  if (rare.nameNode) TFmtNode::DeleteNode(rare.nameNode);
  rare.nameNode = node;
  rare.nameTable = GetCurrentMarkupTable(m_document);
  m_symbol = nullptr;
  rare.nameFloor = 0;
  if (rare.nameNode)
    rare.nameNode->WalkSubtree([&rare](TFmtNode* item, int) {
      if (!item->IsLiveContent()) return TFmtWalk::kEnter;
      if (CLiveExpr* expression = LiveExprOf(item)) rare.nameFloor += expression->WrittenFloor();
      return TFmtWalk::kSkipChildren;
    });
  Changed();
}

// ----- Reading -----

CLiveExpr* CLiveExpr::GetArgument(int index) {
  if (!IsAtomExpression() && m_operator) {
    const int count = int(m_arguments.size());
    if (index == 0) return m_operator.get();
    if (index < 0 && index >= -count) index += count + 1;
    if (index >= 1 && index <= count) return m_arguments[size_t(index - 1)].get();
  }
  Rare& rare = MakeRare();
  if (!rare.nullAtom) rare.nullAtom.reset(MakeLiveAtom(kNullAtomText, m_document));
  return rare.nullAtom.get();
}

int CLiveExpr::IndexOfArgument(const CLiveExpr* expression) const {
  if (!expression || expression->m_parent != this || expression->m_position < 1) return 0;
  const size_t at = size_t(expression->m_position - 1);
  return at < m_arguments.size() && m_arguments[at].get() == expression ? expression->m_position : 0;
}

TFmtNode* CLiveExpr::GetArgumentNode(int index) { return GetArgument(index)->GetShowingNode(); }

CLiveSymbol* CLiveExpr::GetSymbol() const {
  if (!m_symbol && NameNode()) {
    CString name;
    AppendAtomName(name);
    m_symbol = GetLiveSymbol(InternSymbol(name), m_rare->nameTable, m_document);
  }
  return m_symbol;
}

void CLiveExpr::AppendAtomName(CString& text) const {
  if (m_symbol) {
    text += m_symbol->GetName();
  } else if (TFmtNode* name = NameNode()) {
    // The node was read as an argument of the expression, a formula's
    // material: a formula inside it is written as a subformula, whose own
    // "$" would read back as the end of one.
    FormulaMaterialRoot formula(name);
    int column = 0;
    name->WriteLaTeX(text, column);
  }
}

CLiveSymbol* CLiveExpr::InternedSymbol() const {
  if (m_symbol || !NameNode()) return m_symbol;
  if (m_rare->nameFloor > static_cast<long long>(LongestLiveSymbolName())) return nullptr;
  CString name;
  AppendAtomName(name);
  // A name never interned is no table's: the atom has no symbol to find.
  const char* interned = FindInternedSymbol(name);
  return interned ? GetSymbol() : nullptr;
}

long long CLiveExpr::WrittenFloor() const {
  if (NameNode() && !m_symbol) return m_rare->nameFloor;
  if (IsAtomExpression() || !m_operator) return 0;
  constexpr long long kApplyLength = 7;  // "\Apply{"
  return kApplyLength + (m_operator->IsAtomExpression() ? m_operator->WrittenFloor() : 0);
}

const char* CLiveExpr::OperatorSymbolName() const {
  if (IsAtomExpression() || !m_operator) return nullptr;
  CLiveSymbol* symbol = m_operator->InternedSymbol();
  return symbol ? symbol->GetName() : nullptr;
}

CString CLiveExpr::GetOperatorName() {
  if (IsAtomExpression() || !m_operator || !m_operator->IsAtomExpression()) return CString();
  return CString(m_operator->GetSymbol()->GetName());
}

// An operator whose name no table could hold has no signature.
std::unique_ptr<TLiveTerm> CLiveExpr::RangeTerm() {
  CLiveSymbol* symbol = !IsAtomExpression() && m_operator ? m_operator->InternedSymbol() : nullptr;
  return symbol ? ParseTermText(symbol->GetRange(), m_document) : nullptr;
}

std::unique_ptr<TLiveTerm> CLiveExpr::DomainTerm(int position) {
  CLiveSymbol* symbol = !IsAtomExpression() && m_operator ? m_operator->InternedSymbol() : nullptr;
  return symbol ? ParseTermText(symbol->GetDomainComponent(position), m_document) : nullptr;
}

// An expression whose type has a variable takes it from what its parent's
// domain expects at its place, matched against the parent's own type, which
// may wait on its parent in turn. The chain is walked up first and settled
// from the top down, without a frame per level.
TLiveTerm* CLiveExpr::GetTerm() {
  struct Waiting {
    CLiveExpr* expression;
    std::unique_ptr<TLiveTerm> expected;
  };
  std::vector<Waiting> chain;
  TLiveTerm* settled = nullptr;
  for (CLiveExpr* e = this;; e = e->m_parent) {
    std::unique_ptr<TLiveTerm>& term = e->MakeRare().term;
    if (!term) term = e->RangeTerm();
    if ((term && !term->ContainsVariable(e->m_document)) || !e->m_parent) {
      settled = term.get();
      break;
    }
    std::unique_ptr<TLiveTerm> expected = e->m_parent->DomainTerm(e->m_parent->IndexOfArgument(e));
    if (expected && expected->ContainsVariable(e->m_document)) {
      chain.push_back({e, std::move(expected)});
      continue;
    }
    if (expected) term = std::move(expected);
    settled = term.get();
    break;
  }
  // SETTLED is the type of the parent of each expression in turn.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CLiveExpr* e = it->expression;
    std::unique_ptr<TLiveTerm> expected = std::move(it->expected);
    std::unique_ptr<TLiveTerm> pattern = e->m_parent->RangeTerm();
    TLiveBindings bindings(e->m_document);
    if (pattern && settled && bindings.Match(*pattern, *settled)) expected = bindings.Substitute(*expected);
    std::unique_ptr<TLiveTerm>& term = e->MakeRare().term;
    if (expected) term = std::move(expected);
    settled = term.get();
  }
  return settled;
}

// ----- Display and writers -----

CString CLiveExpr::GetNameText() {
  CString text;
  if (IsAtomExpression()) {
    AppendAtomName(text);
    return text;
  }
  int column = 0;
  if (m_operator) m_operator->WriteLaTeX(text, column);
  return text;
}

TFmtNode* CLiveExpr::BuildRedName() {
  return ParseMathString(CString("{\\color{red}") + GetNameText() + "}", m_document);
}

bool CLiveExpr::TemplateDisplaysSpent() const {
  if (TTexLoadState* load = m_document ? m_document->GetContentLoadState() : nullptr)
    return load->TemplateDisplaysSpent();
  return m_rare && m_rare->budget && m_rare->budget->left <= 0;
}

bool CLiveExpr::ChargeTemplateDisplay() {
  TTexLoadState* load = m_document ? m_document->GetContentLoadState() : nullptr;
  if (!load) {
    std::shared_ptr<Budget>& budget = MakeRare().budget;
    if (!budget) budget = std::make_shared<Budget>();
    return budget->left > 0 ? (--budget->left, true) : false;
  }
  if (load->ChargeTemplateDisplay()) return true;
  if (load->FirstTemplateDisplayReport())
    ReportTeXParseErrorId(kMsgTemplateDisplaysSpent, kEndOfInputLine, m_document->GetBaseUrl());
  return false;
}

TFmtNode* CLiveExpr::BuildLaTeXWord() {
  CString text;
  int column = 0;
  WriteLaTeX(text, column);
  return new TFmtAnswerNode(text);
}

// Only displays of expressions a template made are counted: a formula of
// the document costs what its own text holds, and what branches is one
// template applying another.
TFmtNode* CLiveExpr::BuildTemplateDisplay(const char* table) {
  if (m_templateDepth == 0 && TemplateDisplaysSpent()) return BuildLaTeXWord();
  if (m_templateDepth > kMaxTemplateDepth || (m_templateDepth > 0 && !ChargeTemplateDisplay())) return BuildRedName();
  CurrentMarkupNode current(GetPrimaryNode());
  // The symbol's name is interned already: interning it again would hash
  // the whole name, which for an operator written out as LaTeX holds every
  // expression nested in it.
  const char* name = OperatorSymbolName();
  return LookupMarkupTemplate(table ? InternSymbol(table) : nullptr, name && *name ? name : nullptr, m_document);
}

TFmtNode* CLiveExpr::BuildDisplay() {
  TFmtNode* display = nullptr;
  if (TFmtNode* name = NameNode())
    display = name->Duplicate();
  else if (m_symbol)
    display = ParseMathString(m_symbol->GetName(), m_document);
  else if (m_operator && m_display)
    display = m_display->Duplicate();
  else if (m_operator)
    display = BuildTemplateDisplay(nullptr);
  else
    return new TFmtCompoundNode;
  if (m_parent) return display;
  auto* math = new TFmtMathNode;
  math->AppendItem(display);
  return math;
}

BOOL CLiveExpr::GetContextMenu(CContextMenuInfo* menu) {
  TLiveTerm* term = GetTerm();
  return term && menu ? FillLiveMathMenu(menu, term) : FALSE;
}

void CLiveExpr::GetDescription(CString& text) {
  text.Empty();
  if (IsAtomExpression()) {
    AppendAtomName(text);
  } else if (m_operator) {
    if (TLiveTerm* term = GetTerm()) term->Print(text);
  }
}

// The column grows by what this expression appends, its parts included.
// The parts are written from a list of what is still to come, not each by
// a call inside its parent's: nesting as deep as a count of siblings would
// take a frame per level.
void CLiveExpr::WriteLaTeX(CString& text, int& column) {
  const int before = text.GetLength();
  // An expression to write, an explicit display to write as \Apply's
  // option, or else a text to append.
  struct Piece {
    CLiveExpr* expression;
    TFmtNode* display;
    const char* text;
  };
  std::vector<Piece> pending{{this, nullptr, nullptr}};
  auto then = [&pending](const char* literal) { pending.push_back({nullptr, nullptr, literal}); };
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    CLiveExpr* e = piece.expression;
    if (piece.display) {
      WriteDisplayOption(piece.display, text);
    } else if (!e) {
      text += piece.text;
    } else if (e->IsAtomExpression()) {
      if (!e->m_parent) text += "$";
      e->AppendAtomName(text);
      if (!e->m_parent) text += "$";
    } else if (!e->m_operator) {
      text += "{}";
    } else {
      // \Apply{operator}[display]{arguments}, each argument in braces when
      // there are several; pushed in reverse, the last piece first.
      text += "\\Apply{";
      const bool braced = e->m_arguments.size() != 1 || e->m_arguments[0]->m_readFromList;
      then("}");
      for (size_t i = e->m_arguments.size(); i-- > 0;) {
        if (braced) then("}");
        pending.push_back({e->m_arguments[i].get(), nullptr, nullptr});
        if (braced) then("{");
      }
      then("{");
      if (e->m_display) pending.push_back({nullptr, e->m_display, nullptr});
      then("}");
      pending.push_back({e->m_operator.get(), nullptr, nullptr});
    }
  }
  column += text.GetLength() - before;
}

void CLiveExpr::WriteLinear(CString& auxiliary, CString& text) {
  // The linear text is written through the templates, a few frames per
  // level; past the content nesting bound the rest is written as its LaTeX,
  // as the display shows it.
  if (g_linearNesting >= TFmtContentNode::kMaxContentNesting) {
    int column = 0;
    WriteLaTeX(text, column);
    return;
  }
  struct Level {
    Level() { ++g_linearNesting; }
    ~Level() { --g_linearNesting; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
  } level;
  if (IsAtomExpression()) {
    AppendAtomName(text);
  } else if (!m_operator) {
    text += "()";
  } else if (m_display && OperatorSymbolName() == InternSymbol("internal")) {
    // An opaque atom (a MathML presentation element in content) writes
    // what it shows.
    m_display->WriteLinear(auxiliary, text);
  } else {
    TFmtNodePtr<> display(BuildTemplateDisplay(auxiliary.IsEmpty() ? nullptr : static_cast<const char*>(auxiliary)));
    if (display) display->WriteLinear(auxiliary, text);
  }
}

// The parts are counted from a list, as WriteLaTeX writes them.
long long CLiveExpr::CountNodes(long long limit) {
  long long nodes = 0;
  std::vector<CLiveExpr*> pending{this};
  while (!pending.empty() && nodes <= limit) {
    CLiveExpr* e = pending.back();
    pending.pop_back();
    ++nodes;
    if (e->m_display && nodes <= limit) nodes += e->m_display->CountSubtreeNodes(limit - nodes);
    if (nodes > limit) break;
    // An atom shows its name parsed, a token for about every character, or
    // the node it was converted from; either is written again by a copy.
    if (TFmtNode* name = e->NameNode())
      nodes += name->CountSubtreeNodes(limit - nodes);
    else if (e->m_symbol)
      nodes += static_cast<long long>(std::strlen(e->m_symbol->GetName()));
    for (size_t i = e->m_arguments.size(); i-- > 0;) pending.push_back(e->m_arguments[i].get());
    if (e->m_operator) pending.push_back(e->m_operator.get());
  }
  return nodes;
}

// ----- Making expressions -----

CLiveExpr* MakeLiveAtom(const char* text, IFmtDocument* document) {
  if (!text || !*text) return new CLiveExpr(document);
  return new CLiveExpr(GetLiveSymbol(InternSymbol(text), nullptr, document), document);
}

CLiveExpr* ConvertNodeToLiveExpr(TFmtNode* node, IFmtDocument* document) {
  TFmtNodePtr<> held(node);
  if (!held) return new CLiveExpr(document);
  // A formula or a group stands for what it holds: its only item, taken
  // out of any formula or group around it too, or the list of its items.
  bool list = false;
  while (IsExactFmtClass(held.get(), "TFmtMathNode") || IsExactFmtClass(held.get(), "TFmtGroupNode")) {
    auto* outer = static_cast<TFmtCompoundNode*>(held.get());
    if (outer->GetItemCount() == 0) return new CLiveExpr(document);
    if (outer->HasSingleItem()) {
      held.reset(outer->DetachFirstItem());
      continue;
    }
    TFmtNodePtr<> items(new TFmtCompoundNode);
    while (TFmtNode* item = outer->DetachFirstItem()) {
      if (item->IsDiscardableSpace())
        TFmtNode::DeleteNode(item);
      else
        static_cast<TFmtCompoundNode*>(items.get())->AppendItem(item);
    }
    held = std::move(items);
    list = true;
  }
  if (auto* content = dynamic_cast<TFmtContentNode*>(held.get())) {
    if (CLiveExpr* expression = LiveExprOf(content)) {
      // The node lets go of the expression without deleting it; an
      // expression the node did not own is copied, since its owner keeps it.
      const bool owned = content->OwnsSource();
      content->SetOwnsSource(FALSE);
      content->SetSource(nullptr);
      if (!owned) return expression->Clone();
      expression->SetParent(nullptr);
      return expression;
    }
  }
  CLiveExpr* atom;
  if (HoldsOnlyOwnedExpressions(held.get())) {
    atom = new CLiveExpr(document);
    atom->SetNameNode(held.release());
  } else {
    // Named by its LaTeX, written as a formula's material (see
    // AppendAtomName).
    CString latex;
    int column = 0;
    FormulaMaterialRoot formula(held.get());
    held->WriteLaTeX(latex, column);
    // A node that writes nothing (a definition without its name) names no
    // atom: it is the empty expression, as the "{}" it is written as
    // reads back.
    if (latex.IsEmpty()) return new CLiveExpr(document);
    atom = new CLiveExpr(GetLiveSymbol(InternSymbol(latex), nullptr, document), document);
  }
  atom->SetReadFromList(list);
  return atom;
}

// Written from a list of what is still to come, as WriteLaTeX writes.
CString LiveExprOutline(CLiveExpr* expression) {
  CString text;
  struct Piece {
    CLiveExpr* expression;
    const char* text;
  };
  std::vector<Piece> pending{{expression, nullptr}};
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    CLiveExpr* e = piece.expression;
    if (!e) {
      if (piece.text) text += piece.text;
    } else if (e->IsAtom()) {
      text += e->GetNameText();
    } else if (!e->GetOperator()) {
      text += "()";
    } else if (TFmtNode* display = e->GetDisplayNode()) {
      CString shown;
      display->GetText(shown);
      text += shown;
    } else {
      const auto& arguments = e->GetArguments();
      pending.push_back({nullptr, ")"});
      for (size_t i = arguments.size(); i-- > 0;) {
        pending.push_back({arguments[i].get(), nullptr});
        if (i > 0) pending.push_back({nullptr, ", "});
      }
      pending.push_back({nullptr, "("});
      pending.push_back({e->GetOperator(), nullptr});
    }
  }
  return text;
}

// ----- \Apply{operator}[display]{arguments} -----

namespace {

// A display read in braces of its own stands without them, as an argument
// read in braces does: the braces keep a "]" of the display from ending
// the option, and the display is written in them (WriteDisplayOption).
TFmtNode* WithoutBraces(TFmtNode* display) {
  if (!IsExactFmtClass(display, "TFmtGroupNode")) return display;
  TFmtNodePtr<> group(display);
  auto* items = static_cast<TFmtCompoundNode*>(display);
  TFmtNode* result = items->HasSingleItem() ? items->DetachFirstItem() : new TFmtCompoundNode;
  while (TFmtNode* item = items->DetachFirstItem()) static_cast<TFmtCompoundNode*>(result)->AppendItem(item);
  result->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
  return result;
}

TFmtNode* ParseApply(TFmtControlSequenceNode*, TTexTokenSource* source) {
  IFmtDocument* document = source->GetDocument();
  auto* expression = new CLiveExpr(document);
  TFmtNodePtr<> result(expression->CreateContentNode(TRUE));
  struct MathFlag {
    explicit MathFlag(TTexTokenSource* s) : source(s), was(s->IsMath()) { s->SetMath(TRUE); }
    ~MathFlag() { source->SetMath(was); }
    TTexTokenSource* source;
    BOOL was;
  } math(source);
  expression->SetOperator(ConvertNodeToLiveExpr(ReadArgument(source, TRUE), document));
  {
    CurrentMarkupNode current(expression->GetPrimaryNode());
    if (TFmtNode* display = ReadOptionalArgument(source, TRUE)) expression->SetDisplayNode(WithoutBraces(display));
  }
  // Past the nesting bound the arguments are read as plain material, one
  // list: it stays one argument, written without braces of its own that
  // would read back as characters of that material.
  const bool flat = source->GetNesting() >= TTexTokenSource::kMaxParseNesting;
  TFmtNodePtr<> arguments(ReadArgument(source, TRUE));
  if (!flat && IsExactFmtClass(arguments.get(), "TFmtCompoundNode")) {
    auto* list = static_cast<TFmtCompoundNode*>(arguments.get());
    while (TFmtNode* item = list->DetachFirstItem()) {
      if (item->IsDiscardableSpace())
        TFmtNode::DeleteNode(item);
      else
        expression->AddArgument(ConvertNodeToLiveExpr(item, document));
    }
  } else if (arguments && !arguments->IsDiscardableSpace()) {
    expression->AddArgument(ConvertNodeToLiveExpr(arguments.release(), document));
  }
  return result.release();
}

}  // namespace

void RegisterApplyPrimitive() { RegisterPrimitive("Apply", ParseApply); }
