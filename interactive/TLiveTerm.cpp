#include "interactive/TLiveTerm.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <utility>

#include "core/SymbolTable.h"
#include "interactive/CLiveSymbol.h"

namespace {

// The work list of a walk, kept on the stack while it holds at most N
// items: a walk runs for every signature a table names, most terms are a
// few atoms deep, and a list on the heap was an allocation per walk. A
// deeper term moves the list to the heap as it grows.
template <typename T, size_t N = 32>
class TWorkList {
 public:
  TWorkList() { items.reserve(N); }
  TWorkList(const TWorkList&) = delete;
  TWorkList& operator=(const TWorkList&) = delete;

 private:
  alignas(T) std::byte m_storage[N * sizeof(T)];
  std::pmr::monotonic_buffer_resource m_arena{m_storage, sizeof m_storage};

 public:
  std::pmr::vector<T> items{&m_arena};
};

}  // namespace

// ---------------------------------------------------------------------------
// TLiveTerm

TLiveTerm::TLiveTerm(const TLiveTerm& other) : CObject() { CopyInto(*this, other, nullptr, nullptr); }

TLiveTerm::TLiveTerm(TLiveTerm&& other) noexcept
    : CObject(), m_atom(other.m_atom), m_parts(std::move(other.m_parts)), m_hasHead(other.m_hasHead),
      m_cursor(other.m_cursor) {
  other.m_atom = nullptr;
  other.m_parts.clear();
  other.m_hasHead = false;
  other.m_cursor = 0;
}

TLiveTerm& TLiveTerm::operator=(TLiveTerm&& other) noexcept {
  if (this == &other) return *this;
  // OTHER is taken out first, as it may be a part of this term; this
  // term's old parts go with TAKEN.
  TLiveTerm taken(std::move(other));
  std::swap(m_atom, taken.m_atom);
  m_parts.swap(taken.m_parts);
  std::swap(m_hasHead, taken.m_hasHead);
  std::swap(m_cursor, taken.m_cursor);
  return *this;
}

TLiveTerm::~TLiveTerm() { DropParts(); }

// The parts' lists are taken out level by level onto a list of their own,
// so that each list is deleted with terms that have no parts left and no
// deletion recurses.
void TLiveTerm::DropParts() {
  m_hasHead = false;
  m_cursor = 0;
  if (m_parts.empty()) return;
  // Parts without parts of their own (atoms, most signatures' arguments)
  // go at once; only a deeper term needs the list.
  if (std::all_of(m_parts.begin(), m_parts.end(), [](const TLiveTerm& part) { return part.m_parts.empty(); })) {
    m_parts.clear();
    return;
  }
  TWorkList<std::vector<TLiveTerm>> list;
  std::pmr::vector<std::vector<TLiveTerm>>& pending = list.items;
  pending.push_back(std::move(m_parts));
  m_parts.clear();
  while (!pending.empty()) {
    std::vector<TLiveTerm> parts = std::move(pending.back());
    pending.pop_back();
    for (TLiveTerm& part : parts)
      if (!part.m_parts.empty()) {
        pending.push_back(std::move(part.m_parts));
        part.m_parts.clear();
      }
  }
}

void TLiveTerm::CopyInto(TLiveTerm& destination, const TLiveTerm& source, const TLiveBindings* bindings,
                         const CLiveSymbol* variable) {
  struct Step {
    TLiveTerm* destination;
    const TLiveTerm* source;
    bool substitute;  // a bound value is copied as it stands
  };
  TWorkList<Step> list;
  std::pmr::vector<Step>& steps = list.items;
  steps.push_back({&destination, &source, bindings != nullptr});
  while (!steps.empty()) {
    Step step = steps.back();
    steps.pop_back();
    const TLiveTerm* from = step.source;
    if (step.substitute && from->m_atom && from->m_atom == variable)
      if (const TLiveTerm* value = bindings->BoundValue(from->m_atom)) {
        from = value;
        step.substitute = false;
      }
    TLiveTerm* to = step.destination;
    to->m_atom = from->m_atom;
    to->m_hasHead = from->m_hasHead;
    if (from->m_parts.empty()) continue;
    // Every part is in place before any is filled: the steps point at them.
    to->m_parts.resize(from->m_parts.size());
    for (size_t i = from->m_parts.size(); i-- > 0;)
      steps.push_back({&to->m_parts[i], &from->m_parts[i], step.substitute});
  }
}

std::unique_ptr<TLiveTerm> CloneLiveTerm(const TLiveTerm* term) {
  return term ? std::make_unique<TLiveTerm>(*term) : nullptr;
}

void TLiveTerm::TakeHead(TLiveTerm&& head) {
  if (m_parts.empty()) {
    m_parts.emplace_back(std::move(head));
  } else {
    m_parts.front() = std::move(head);
  }
  m_hasHead = true;
}

void TLiveTerm::TakeArgument(TLiveTerm&& argument) {
  // Arguments without a head keep the head's place empty.
  if (m_parts.empty()) m_parts.emplace_back();
  m_parts.emplace_back(std::move(argument));
}

void TLiveTerm::SetHead(std::unique_ptr<TLiveTerm> head) {
  if (head) {
    TakeHead(std::move(*head));
  } else if (!m_parts.empty()) {
    m_parts.front() = TLiveTerm();
    m_hasHead = false;
  }
}

void TLiveTerm::AddArgument(std::unique_ptr<TLiveTerm> argument) {
  if (argument) TakeArgument(std::move(*argument));
}

TLiveTerm* TLiveTerm::GetPart(int i) {
  if (i == 0) return GetHead();
  return i >= 1 && size_t(i) < m_parts.size() ? &m_parts[size_t(i)] : nullptr;
}

const TLiveTerm* TLiveTerm::GetPart(int i) const { return const_cast<TLiveTerm*>(this)->GetPart(i); }

TLiveTerm* TLiveTerm::FirstArgument() {
  m_cursor = 0;
  return NextArgument();
}

TLiveTerm* TLiveTerm::NextArgument() {
  return m_cursor + 1 < m_parts.size() ? &m_parts[1 + m_cursor++] : nullptr;
}

const char* TLiveTerm::GetAtomName() const { return m_atom ? m_atom->GetName() : nullptr; }

namespace {

// The pattern variable's name, interned once per global table: the scopes
// index symbols by interned names, so the interned text is found at once,
// where the literal missed, was interned and was looked up again on every
// walk. The name stays valid while the table that gave it lives and has
// forgotten none of its names (its generation is unchanged).
const char* VariableName() {
  static const char* name = nullptr;
  static unsigned generation = 0;
  if (!name || generation != GlobalSymbolTableGeneration() || !GetGlobalSymbolTable()) {
    name = InternSymbol("T");
    generation = GlobalSymbolTableGeneration();
  }
  return name;
}

}  // namespace

bool TLiveTerm::ContainsVariable(IFmtDocument* document) const {
  const CLiveSymbol* variable = GetLiveSymbol(VariableName(), nullptr, document);
  TWorkList<const TLiveTerm*> list;
  std::pmr::vector<const TLiveTerm*>& pending = list.items;
  pending.push_back(this);
  while (!pending.empty()) {
    const TLiveTerm* term = pending.back();
    pending.pop_back();
    if (term->m_atom) {
      if (term->m_atom == variable) return true;
      continue;
    }
    if (!term->m_hasHead) continue;
    for (size_t i = 1; i < term->m_parts.size(); ++i) pending.push_back(&term->m_parts[i]);
  }
  return false;
}

void TLiveTerm::Print(CString& out) const {
  // What is still to print, the next item last: a term or a literal text.
  struct Item {
    const TLiveTerm* term;
    const char* text;
  };
  TWorkList<Item> list;
  std::pmr::vector<Item>& pending = list.items;
  pending.push_back({this, nullptr});
  std::string& text = out.str();
  while (!pending.empty()) {
    Item item = pending.back();
    pending.pop_back();
    if (item.text) {
      text += item.text;
      continue;
    }
    const TLiveTerm* term = item.term;
    if (term->m_atom) {
      text += term->m_atom->GetName();
    } else if (!term->m_hasHead) {
      text += "()";
    } else if (term->m_parts.size() == 2) {
      pending.push_back({&term->m_parts[1], nullptr});
      pending.push_back({nullptr, " "});
      pending.push_back({&term->m_parts[0], nullptr});
    } else {
      pending.push_back({nullptr, ")"});
      for (size_t i = term->m_parts.size(); i-- > 1;) {
        pending.push_back({&term->m_parts[i], nullptr});
        if (i > 1) pending.push_back({nullptr, ", "});
      }
      pending.push_back({nullptr, "("});
      pending.push_back({&term->m_parts[0], nullptr});
    }
  }
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void SkipWhite(std::string_view& text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
}

bool IsDelimiter(char c) { return c == '(' || c == ' ' || c == ',' || c == ')'; }

// The delimiter that follows, not consumed: blanks are looked past, the end
// of the text counts as ")", and any other character as a blank.
char PeekDelimiter(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return ')';
  const char c = text[i];
  return c == '(' || c == ')' || c == ',' ? c : ' ';
}

// White space, then one "(", "," or ")" when the text begins with one.
void ConsumeDelimiter(std::string_view& text) {
  SkipWhite(text);
  if (!text.empty() && (text.front() == '(' || text.front() == ',' || text.front() == ')')) text.remove_prefix(1);
}

CLiveSymbol* ReadAtom(std::string_view& text, IFmtDocument* document) {
  size_t length = 0;
  while (length < text.size() && !IsDelimiter(text[length])) ++length;
  const std::string name(text.substr(0, length));
  text.remove_prefix(length);
  // Interned first: the lookup finds a symbol by its interned name at once.
  return GetLiveSymbol(InternSymbol(name.c_str()), nullptr, document);
}

}  // namespace

// A term is an atom, optionally followed by one argument term after a
// blank ("List Set R" is List applied to Set applied to R) or by argument
// terms in parentheses. The applications still open are kept on a list of
// their own, innermost last.
std::unique_ptr<TLiveTerm> ParseLiveTerm(std::string_view& text, IFmtDocument* document) {
  struct Open {
    TLiveTerm application;
    bool parenthesised;
  };
  TWorkList<Open, 8> list;
  std::pmr::vector<Open>& open = list.items;
  TLiveTerm result;
  bool read = false;  // whether RESULT holds the term just read
  for (;;) {
    // One term begins here.
    SkipWhite(text);
    if (!text.empty()) {
      TLiveTerm atom(ReadAtom(text, document));
      const char next = PeekDelimiter(text);
      if (next == ',' || next == ')') {
        result = std::move(atom);
        read = true;
      } else {
        TLiveTerm application;
        // The head and one argument after a blank; room for two in
        // parentheses, more as they come.
        application.m_parts.reserve(next == ' ' ? 2 : 3);
        application.TakeHead(std::move(atom));
        if (next == ' ') {
          SkipWhite(text);
          open.push_back({std::move(application), false});
        } else {
          ConsumeDelimiter(text);
          open.push_back({std::move(application), true});
        }
        continue;
      }
    }
    // The term just read (none at the end of the text) completes the open
    // applications it ends.
    bool another = false;
    while (!open.empty() && !another) {
      Open& innermost = open.back();
      // A missing term adds no argument: "f(" is f with none.
      if (read) innermost.application.TakeArgument(std::move(result));
      read = false;
      if (innermost.parenthesised && PeekDelimiter(text) != ')') {
        ConsumeDelimiter(text);
        another = true;
        continue;
      }
      if (innermost.parenthesised) ConsumeDelimiter(text);
      result = std::move(innermost.application);
      read = true;
      open.pop_back();
    }
    if (!another) return read ? std::make_unique<TLiveTerm>(std::move(result)) : nullptr;
  }
}

std::unique_ptr<TLiveTerm> ParseLiveTerm(CString& text, IFmtDocument* document) {
  std::string_view rest(text.str());
  std::unique_ptr<TLiveTerm> term = ParseLiveTerm(rest, document);
  text = CString(std::string(rest));
  return term;
}

// ---------------------------------------------------------------------------
// TLiveBindings

CLiveSymbol* TLiveBindings::Variable() const { return GetLiveSymbol(VariableName(), nullptr, m_document); }

void TLiveBindings::Bind(const TLiveTerm& variable, const TLiveTerm& value) {
  m_values.push_back(std::make_unique<TLiveTerm>(value));
  m_newest[variable.GetAtom()] = m_values.size() - 1;
}

const TLiveTerm* TLiveBindings::BoundValue(const CLiveSymbol* atom) const {
  auto it = m_newest.find(atom);
  return it == m_newest.end() ? nullptr : m_values[it->second].get();
}

std::unique_ptr<TLiveTerm> TLiveBindings::Lookup(const TLiveTerm& term) const {
  const TLiveTerm* value = BoundValue(term.GetAtom());
  return std::make_unique<TLiveTerm>(value ? *value : term);
}

bool TLiveBindings::Match(const TLiveTerm& pattern, const TLiveTerm& value) {
  const CLiveSymbol* variable = Variable();
  // Pairs still to match, the next last, so arguments match from the first.
  TWorkList<std::pair<const TLiveTerm*, const TLiveTerm*>> list;
  std::pmr::vector<std::pair<const TLiveTerm*, const TLiveTerm*>>& pending = list.items;
  pending.push_back({&pattern, &value});
  while (!pending.empty()) {
    auto [p, v] = pending.back();
    pending.pop_back();
    if (p->IsEmpty() || v->IsEmpty()) {
      if (p->IsEmpty() && v->IsEmpty()) continue;
      return false;
    }
    if (p->IsAtom()) {
      if (p->GetAtom() == variable) {
        Bind(*p, *v);
        continue;
      }
      if (v->IsAtom() && v->GetAtom() == p->GetAtom()) continue;
      return false;
    }
    if (v->IsAtom() || p->GetArgumentCount() != v->GetArgumentCount()) return false;
    for (int i = p->GetArgumentCount(); i >= 1; --i) pending.push_back({p->GetPart(i), v->GetPart(i)});
  }
  return true;
}

std::unique_ptr<TLiveTerm> TLiveBindings::Substitute(const TLiveTerm& term) const {
  auto result = std::make_unique<TLiveTerm>();
  TLiveTerm::CopyInto(*result, term, this, Variable());
  return result;
}
