#include "interactive/CLiveSymbol.h"

#include <climits>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "interactive/LiveMathMenu.h"
#include "platform/PluginFolder.h"
#include "platform/Profile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

const char* Intern(const char* text) { return text ? InternSymbol(text) : nullptr; }

struct TNameKeyHash {
  size_t operator()(const std::pair<const char*, const char*>& key) const {
    const size_t a = std::hash<const void*>()(key.first);
    const size_t b = std::hash<const void*>()(key.second);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace

class CLiveSymbolScope;

namespace {

// The scopes found last, so that a lookup does not look its scope up
// through the symbol tables again: the process's, and the one of the
// document asked about last. A scope takes itself out of these when it
// goes, so whatever they hold is alive.
CLiveSymbolScope* g_processScope = nullptr;
size_t g_longestSymbolName = 0;
struct TDocumentScopeCache {
  const IFmtDocument* document = nullptr;
  CLiveSymbolScope* scope = nullptr;
} g_lastDocumentScope;

void ForgetCachedScope(const CLiveSymbolScope* scope) {
  if (g_processScope == scope) g_processScope = nullptr;
  if (g_lastDocumentScope.scope == scope) g_lastDocumentScope = {};
}

}  // namespace

// The tables and the current markup table of one scope (the process's, or
// one document's). It owns every symbol made in it, also one that a later
// CreateLiveSymbol replaced in the index, so that a pointer to a symbol
// stays good for as long as its scope lives. Lookups go through the index
// by (table, name): a table of any size answers in constant time.
class CLiveSymbolScope : public TProperty {
 public:
  explicit CLiveSymbolScope(IFmtDocument* owner) : m_owner(owner) {}
  // The menu's entry list must not keep symbols that go with the scope.
  ~CLiveSymbolScope() override {
    ForgetCachedScope(this);
    ForgetLiveMenuEntriesOf(m_owner);
  }
  CLiveSymbolScope(const CLiveSymbolScope&) = delete;
  CLiveSymbolScope& operator=(const CLiveSymbolScope&) = delete;
  TProperty* Clone() const override { return nullptr; }

  CLiveSymbol* Find(const char* name, const char* table) const {
    auto it = m_index.find({table, name});
    return it == m_index.end() ? nullptr : it->second;
  }
  CLiveSymbol* Create(const char* name, const char* table) {
    g_longestSymbolName = std::max(g_longestSymbolName, std::strlen(name));
    auto symbol = std::make_unique<CLiveSymbol>(name, table, m_owner);
    CLiveSymbol* made = symbol.get();
    m_symbols.push_back(std::move(symbol));
    CLiveSymbol*& indexed = m_index[{table, name}];
    m_replaced.push_back(indexed);
    indexed = made;
    GetTable(table)->Add(made);
    return made;
  }
  CLiveSymbolTable* GetTable(const char* name) {
    std::unique_ptr<CLiveSymbolTable>& table = m_tables[name];
    if (!table) {
      table = std::make_unique<CLiveSymbolTable>(name);
      m_tableOrder.push_back(name);
    }
    return table.get();
  }
  CLiveSymbolTable* FindTable(const char* name) const {
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second.get();
  }

  TLiveSymbolMark Mark() const { return {m_symbols.size(), m_tableOrder.size(), m_currentMarkupTable}; }
  // Takes out the symbols and tables made since MARK, newest first: the
  // index finds again what each one replaced, and the current markup table
  // is the one of the mark.
  void ForgetSince(const TLiveSymbolMark& mark) {
    while (m_symbols.size() > mark.symbols) {
      CLiveSymbol* symbol = m_symbols.back().get();
      auto indexed = m_index.find({symbol->GetTable(), symbol->GetName()});
      if (indexed != m_index.end() && indexed->second == symbol) {
        if (CLiveSymbol* replaced = m_replaced.back())
          indexed->second = replaced;
        else
          m_index.erase(indexed);
      }
      if (CLiveSymbolTable* table = FindTable(symbol->GetTable())) table->Unlink(symbol);
      m_replaced.pop_back();
      m_symbols.pop_back();
    }
    while (m_tableOrder.size() > mark.tables) {
      m_tables.erase(m_tableOrder.back());
      m_tableOrder.pop_back();
    }
    m_currentMarkupTable = mark.currentTable;
  }

  IFmtDocument* m_owner;
  const char* m_currentMarkupTable = nullptr;
  bool m_markupTableStarted = false;  // the process's start-up step ran
  // The markup table start-up named, read when the process's scope is
  // first used: most documents hold no live mathematics, and reading the
  // table was a large part of every start.
  CString m_pendingTable;
  bool m_tablePending = false;

 private:
  std::unordered_map<const char*, std::unique_ptr<CLiveSymbolTable>> m_tables;
  std::vector<const char*> m_tableOrder;  // the tables' names, as they were made
  std::vector<std::unique_ptr<CLiveSymbol>> m_symbols;
  // What the index held for each symbol's name before the symbol was made.
  std::vector<CLiveSymbol*> m_replaced;
  std::unordered_map<std::pair<const char*, const char*>, CLiveSymbol*, TNameKeyHash> m_index;
};

namespace {

// Where the scopes are kept: the process's as a property of the global
// table, a document's as a property of the document's own table (under a
// key of its own, so that the global table never holds a document's scope).
const char* ScopeName() { return InternSymbol("LiveMath"); }
const char* ProcessScopeKey() { return InternSymbol("LiveSymbolScope"); }
const char* DocumentScopeKey() { return InternSymbol("LiveDocumentScope"); }

CLiveSymbolScope* FindProcessScope() {
  if (!g_processScope)
    g_processScope = dynamic_cast<CLiveSymbolScope*>(GetSymbolProperty(ScopeName(), ProcessScopeKey()));
  return g_processScope;
}

CLiveSymbolScope* ProcessScope() {
  CLiveSymbolScope* scope = FindProcessScope();
  if (!scope) {
    scope = new CLiveSymbolScope(nullptr);
    SetSymbolProperty(ScopeName(), ProcessScopeKey(), scope);
    g_processScope = scope;
  }
  if (scope->m_tablePending) {
    // Cleared first: the load itself makes its symbols in this scope.
    scope->m_tablePending = false;
    LoadLiveSymbolTable(scope->m_pendingTable);
  }
  return scope;
}

// The document's own scope, or null when it has made none.
CLiveSymbolScope* FindDocumentScope(IFmtDocument* document) {
  if (!document) return nullptr;
  if (g_lastDocumentScope.document == document) return g_lastDocumentScope.scope;
  auto* scope = dynamic_cast<CLiveSymbolScope*>(document->GetSymbolProperty(ScopeName(), DocumentScopeKey()));
  if (!scope || scope->m_owner != document) return nullptr;
  g_lastDocumentScope = {document, scope};
  return scope;
}

// The scope that DOCUMENT (or the process) makes and changes symbols in.
CLiveSymbolScope* OwnScope(IFmtDocument* document) {
  if (!document) return ProcessScope();
  if (CLiveSymbolScope* scope = FindDocumentScope(document)) return scope;
  const char* name = ScopeName();
  const char* key = DocumentScopeKey();
  auto* scope = new CLiveSymbolScope(document);
  document->SetSymbolProperty(name, key, scope);
  // A document whose properties are the global table's has no scope of its
  // own to keep one in: it uses the process's.
  TIdAndPropertyList* entry = GetGlobalSymbolTable() ? GetGlobalSymbolTable()->Find(name) : nullptr;
  if (entry && entry->FindProperty(key) == scope) {
    RemoveSymbolProperty(name, key);
    return ProcessScope();
  }
  g_lastDocumentScope = {document, scope};
  return scope;
}

const char* TableOrCurrent(const char* table, IFmtDocument* document) {
  return table ? InternSymbol(table) : GetCurrentMarkupTable(document);
}

int BindingPower(const CString CLiveSymbol::*field, const char* name, const char* table, IFmtDocument* document) {
  CLiveSymbol* symbol = GetLiveSymbol(name, table, document);
  return symbol ? ParseBindingPower(symbol->*field) : -1;
}

const char* TextAfterWord(const CString CLiveSymbol::*field, const char* word, const char* name, const char* table,
                          IFmtDocument* document) {
  CLiveSymbol* symbol = GetLiveSymbol(name, table, document);
  if (!symbol) return nullptr;
  const char* text = symbol->*field;
  const char* found = std::strstr(text, word);
  return found ? found + std::strlen(word) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// CLiveSymbol

IMPLEMENT_DYNCREATE(CLiveSymbol, TProperty)
IMPLEMENT_DYNCREATE(CLiveSymbolTable, TProperty)

CLiveSymbol::CLiveSymbol(const char* name, const char* table, IFmtDocument* scope)
    : m_name(name), m_table(table), m_type(InternSymbol("_")), m_scope(scope) {}

CLiveSymbol::CLiveSymbol() : CLiveSymbol(InternSymbol(""), nullptr, nullptr) {}

void CLiveSymbol::SetType(const char* type) { m_type = type ? InternSymbol(type) : InternSymbol("_"); }

void CLiveSymbol::CopyFieldsFrom(const CLiveSymbol& other) {
  m_type = other.m_type;
  m_signature = other.m_signature;
  m_markup = other.m_markup;
  m_attributes = other.m_attributes;
  m_lbp = other.m_lbp;
  m_rbp = other.m_rbp;
  m_olbp = other.m_olbp;
  m_orbp = other.m_orbp;
  m_menuPath = other.m_menuPath;
  m_menuLabel = other.m_menuLabel;
  m_menuLevel = other.m_menuLevel;
  m_description = other.m_description;
  m_explanation = other.m_explanation;
  m_protocol = other.m_protocol;
  m_sourceUrl = other.m_sourceUrl;
}

std::string_view CLiveSymbol::Normalise(std::string_view part) const {
  std::string_view trimmed = Trim(part);
  return trimmed == "_" ? std::string_view(m_type) : trimmed;
}

std::string_view CLiveSymbol::DomainView() const {
  const std::string_view signature = m_signature.str();
  const size_t arrow = signature.find("->");
  return arrow == std::string_view::npos ? signature : Normalise(signature.substr(0, arrow));
}

CString CLiveSymbol::GetDomain() const { return CString(DomainView()); }

CString CLiveSymbol::GetRange() const {
  const std::string_view signature = m_signature.str();
  const size_t arrow = signature.find("->");
  return CString(arrow == std::string_view::npos ? signature : Normalise(signature.substr(arrow + 2)));
}

namespace {

constexpr std::string_view kTuple = "Tuple ";

// The text between the domain's first "(" and its last ")"; false when it
// has no such pair (a ")" before the first "(" included).
bool Parenthesised(std::string_view domain, std::string_view& inside) {
  const size_t open = domain.find('(');
  const size_t close = domain.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  inside = domain.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace

int CLiveSymbol::GetArity() const {
  const std::string_view domain = DomainView();
  std::string_view inside;
  if (!Parenthesised(domain, inside)) return domain.starts_with(kTuple) ? -1 : 1;
  if (Trim(inside).empty()) return 0;
  int commas = 0;
  for (char c : inside)
    if (c == ',') ++commas;
  return commas + 1;
}

CString CLiveSymbol::GetDomainComponent(int position) const {
  const std::string_view domain = DomainView();
  std::string_view inside;
  if (!Parenthesised(domain, inside)) {
    std::string_view whole = domain;
    if (whole.starts_with(kTuple)) whole.remove_prefix(kTuple.size());
    return CString(Normalise(whole));
  }
  int field = 1;
  size_t start = 0;
  for (size_t i = 0; i <= inside.size(); ++i) {
    if (i < inside.size() && inside[i] != ',') continue;
    if (field == position) return CString(Normalise(inside.substr(start, i - start)));
    ++field;
    start = i + 1;
  }
  return CString();
}

bool CLiveSymbol::HasUsableProtocol(IFmtDocument* document) const {
  if (m_protocol.IsEmpty()) return false;
  return FindLiveSymbol(m_protocol, "UseProtocol", document ? document : m_scope) != nullptr;
}

// ---------------------------------------------------------------------------
// CLiveSymbolTable

CLiveSymbol* CLiveSymbolTable::RemoveFirst() {
  if (m_symbols.empty()) return nullptr;
  CLiveSymbol* first = m_symbols.front();
  m_symbols.pop_front();
  if (m_cursor > 0) --m_cursor;
  return first;
}

void CLiveSymbolTable::Unlink(CLiveSymbol* symbol) {
  for (size_t i = m_symbols.size(); i-- > 0;) {
    if (m_symbols[i] != symbol) continue;
    m_symbols.erase(m_symbols.begin() + std::ptrdiff_t(i));
    if (m_cursor > i) --m_cursor;
    return;
  }
}

void CLiveSymbolTable::RemoveAll() {
  m_symbols.clear();
  m_cursor = 0;
}

CLiveSymbol* CLiveSymbolTable::FirstSymbol() {
  m_cursor = 0;
  return NextSymbol();
}

CLiveSymbol* CLiveSymbolTable::NextSymbol() { return m_cursor < m_symbols.size() ? m_symbols[m_cursor++] : nullptr; }

CLiveSymbol* CLiveSymbolTable::GetAt(int index) const {
  return index >= 0 && size_t(index) < m_symbols.size() ? m_symbols[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------------------
// Lookups

const char* GetCurrentMarkupTable(IFmtDocument* document) {
  if (CLiveSymbolScope* scope = FindDocumentScope(document))
    if (scope->m_currentMarkupTable) return scope->m_currentMarkupTable;
  const char* process = ProcessScope()->m_currentMarkupTable;
  return process ? process : InternSymbol("Display");
}

void SetCurrentMarkupTable(const char* name, IFmtDocument* document) {
  OwnScope(document)->m_currentMarkupTable = Intern(name);
}

namespace {

// NAME and TABLE interned.
CLiveSymbol* FindInScopes(const char* name, const char* table, IFmtDocument* document) {
  if (CLiveSymbolScope* scope = FindDocumentScope(document))
    if (CLiveSymbol* own = scope->Find(name, table)) return own;
  return ProcessScope()->Find(name, table);
}

// TABLE interned. The scopes index symbols by their interned names, and a
// live symbol's name is a live interned text: a name found as given is that
// text, and only a name not found so has its text interned (and hashed).
CLiveSymbol* FindInTable(const char* name, const char* table, IFmtDocument* document) {
  if (CLiveSymbol* found = FindInScopes(name, table, document)) return found;
  const char* interned = InternSymbol(name);
  return interned == name ? nullptr : FindInScopes(interned, table, document);
}

}  // namespace

size_t LongestLiveSymbolName() { return g_longestSymbolName; }

CLiveSymbol* FindLiveSymbol(const char* name, const char* table, IFmtDocument* document) {
  return name ? FindInTable(name, TableOrCurrent(table, document), document) : nullptr;
}

CLiveSymbol* GetLiveSymbol(const char* name, const char* table, IFmtDocument* document) {
  if (!name) return nullptr;
  table = TableOrCurrent(table, document);
  if (CLiveSymbol* found = FindInTable(name, table, document)) return found;
  return OwnScope(document)->Create(InternSymbol(name), table);
}

CLiveSymbol* GetOwnLiveSymbol(const char* name, const char* table, IFmtDocument* document) {
  if (!name) return nullptr;
  name = InternSymbol(name);
  table = TableOrCurrent(table, document);
  CLiveSymbolScope* scope = OwnScope(document);
  if (CLiveSymbol* own = scope->Find(name, table)) return own;
  CLiveSymbol* made = scope->Create(name, table);
  CLiveSymbolScope* process = ProcessScope();
  if (scope != process)
    if (CLiveSymbol* shared = process->Find(name, table)) made->CopyFieldsFrom(*shared);
  return made;
}

CLiveSymbol* CreateLiveSymbol(const char* name, const char* table, IFmtDocument* document) {
  if (!name) return nullptr;
  return OwnScope(document)->Create(InternSymbol(name), TableOrCurrent(table, document));
}

CLiveSymbolTable* GetLiveSymbolTable(const char* name, IFmtDocument* document) {
  return name ? OwnScope(document)->GetTable(InternSymbol(name)) : nullptr;
}

CLiveSymbolTable* CreateLiveSymbolTable(const char* name, IFmtDocument* document) {
  return GetLiveSymbolTable(name, document);
}

std::vector<CLiveSymbol*> GetLiveSymbolsOfTable(const char* table, IFmtDocument* document) {
  table = TableOrCurrent(table, document);
  std::vector<CLiveSymbol*> symbols;
  CLiveSymbolScope* process = ProcessScope();
  CLiveSymbolScope* own = FindDocumentScope(document);
  CLiveSymbolTable* shared = process->FindTable(table);
  CLiveSymbolTable* mine = own ? own->FindTable(table) : nullptr;
  symbols.reserve(size_t((shared ? shared->GetCount() : 0) + (mine ? mine->GetCount() : 0)));
  // A symbol that CreateLiveSymbol replaced stays in its table's list; the
  // walk shows each name once, where its current symbol was made.
  if (shared) {
    for (CLiveSymbol* symbol = shared->FirstSymbol(); symbol; symbol = shared->NextSymbol()) {
      if (process->Find(symbol->GetName(), table) != symbol) continue;
      CLiveSymbol* ownSymbol = own ? own->Find(symbol->GetName(), table) : nullptr;
      symbols.push_back(ownSymbol ? ownSymbol : symbol);
    }
  }
  if (mine) {
    for (CLiveSymbol* symbol = mine->FirstSymbol(); symbol; symbol = mine->NextSymbol()) {
      if (own->Find(symbol->GetName(), table) != symbol || process->Find(symbol->GetName(), table)) continue;
      symbols.push_back(symbol);
    }
  }
  return symbols;
}

// ---------------------------------------------------------------------------
// Binding powers and attributes

int ReadLeadingDecimal(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsBlank(*p) || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  if (value > INT_MAX) value = INT_MAX;
  return int(negative ? -value : value);
}

int ParseBindingPower(const char* text) { return text && *text ? ReadLeadingDecimal(text) : -1; }

int GetSymbolLbp(const char* name, const char* table, IFmtDocument* document) {
  return BindingPower(&CLiveSymbol::m_lbp, name, table, document);
}

int GetSymbolRbp(const char* name, const char* table, IFmtDocument* document) {
  return BindingPower(&CLiveSymbol::m_rbp, name, table, document);
}

int GetSymbolOlbp(const char* name, const char* table, IFmtDocument* document) {
  return BindingPower(&CLiveSymbol::m_olbp, name, table, document);
}

int GetSymbolOrbp(const char* name, const char* table, IFmtDocument* document) {
  return BindingPower(&CLiveSymbol::m_orbp, name, table, document);
}

int NeedsParentheses(int first, int second) { return first != -1 && second != -1 && first > second ? 1 : 0; }

const char* GetAdditiveOp(const char* name, const char* table, IFmtDocument* document) {
  return TextAfterWord(&CLiveSymbol::m_attributes, "AdditiveOp", name, table, document);
}

const char* GetAdditiveInverse(const char* name, const char* table, IFmtDocument* document) {
  return TextAfterWord(&CLiveSymbol::m_attributes, "AdditiveInverse", name, table, document);
}

int GetSymbolOpenRight(const char* name, const char* table, IFmtDocument* document) {
  const char* power = TextAfterWord(&CLiveSymbol::m_attributes, "OpenRight", name, table, document);
  return power ? ParseBindingPower(power) : -1;
}

// ---------------------------------------------------------------------------
// Start-up

CString GetInstalledMarkupTablePath() { return qv::GetPluginFolder() + "quorvex/MathML/markup.xml"; }

TLiveSymbolMark MarkProcessLiveSymbols() { return ProcessScope()->Mark(); }

void ForgetProcessLiveSymbolsSince(const TLiveSymbolMark& mark) {
  CLiveSymbolScope* scope = FindProcessScope();
  if (!scope) return;
  // The menu's entries may be symbols that go: the list is emptied first.
  if (scope->Mark().symbols > mark.symbols) ForgetLiveMenuEntriesOf(nullptr);
  scope->ForgetSince(mark);
}

void StartLiveMathTables() {
  CLiveSymbolScope* process = ProcessScope();
  if (process->m_markupTableStarted) return;
  process->m_markupTableStarted = true;
  SetCurrentMarkupTable("MathML");
  CString path = GetProfileString("Settings", "MathML Markup Table", "");
  if (path.IsEmpty()) path = GetInstalledMarkupTablePath();
  process->m_pendingTable = path;
  process->m_tablePending = true;
}
