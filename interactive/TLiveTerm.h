// Live terms: the types of live mathematics (R, List R, Map(R, T)) as
// trees whose leaves are live symbols, with the matching that resolves the
// one pattern variable T. A term is an atom (a symbol), an application (a
// head term and argument terms) or empty.
//
// Every operation walks a term with a stack of its own, never by
// recursion, so a term of any depth (one nested 100,000 times) is parsed,
// printed, copied, matched and deleted within a fixed stack.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"

class CLiveSymbol;
class IFmtDocument;
class TLiveBindings;

class TLiveTerm : public CObject {
 public:
  TLiveTerm() = default;  // empty
  explicit TLiveTerm(CLiveSymbol* atom) : m_atom(atom) {}
  // A deep copy: the atom is shared, the head and the arguments copied.
  TLiveTerm(const TLiveTerm& other);
  TLiveTerm& operator=(const TLiveTerm&) = delete;
  // Moves leave OTHER empty.
  TLiveTerm(TLiveTerm&& other) noexcept;
  TLiveTerm& operator=(TLiveTerm&& other) noexcept;
  ~TLiveTerm() override;

  bool IsAtom() const { return m_atom != nullptr; }
  bool IsApplication() const { return !m_atom && m_hasHead; }
  bool IsEmpty() const { return !m_atom && !m_hasHead; }
  CLiveSymbol* GetAtom() const { return m_atom; }
  TLiveTerm* GetHead() { return m_hasHead ? &m_parts.front() : nullptr; }
  const TLiveTerm* GetHead() const { return m_hasHead ? &m_parts.front() : nullptr; }

  // Deletes the old head and takes the new one.
  void SetHead(std::unique_ptr<TLiveTerm> head);
  void AddArgument(std::unique_ptr<TLiveTerm> argument);
  int GetArgumentCount() const { return m_parts.empty() ? 0 : int(m_parts.size() - 1); }
  // The head for 0, argument i for 1 to n, null otherwise. A part stays
  // where it is until an argument is added.
  TLiveTerm* GetPart(int i);
  const TLiveTerm* GetPart(int i) const;
  // The walk of the arguments, one cursor per term; null at the end.
  TLiveTerm* FirstArgument();
  TLiveTerm* NextArgument();

  // The atom's name, or null for a term that is no atom.
  const char* GetAtomName() const;
  bool IsAtomSymbol(const CLiveSymbol* symbol) const { return m_atom && m_atom == symbol; }
  // Whether an atom of the term is the pattern variable (the symbol "T" of
  // DOCUMENT's current markup table); heads are not examined.
  bool ContainsVariable(IFmtDocument* document = nullptr) const;

  // Appends the term: an atom's name, "()" for the empty term, an
  // application's head followed by a blank and its one argument, or by its
  // arguments in parentheses separated by ", ".
  void Print(CString& out) const;

 private:
  friend class TLiveBindings;
  friend std::unique_ptr<TLiveTerm> ParseLiveTerm(std::string_view& text, IFmtDocument* document);
  // Makes DESTINATION (a term without parts) a copy of SOURCE; with
  // BINDINGS, a variable atom is copied as its bound value.
  static void CopyInto(TLiveTerm& destination, const TLiveTerm& source, const TLiveBindings* bindings,
                       const CLiveSymbol* variable);
  void TakeHead(TLiveTerm&& head);
  void TakeArgument(TLiveTerm&& argument);
  // The term's parts go, level by level, without recursion.
  void DropParts();

  CLiveSymbol* m_atom = nullptr;  // not owned
  // The head (when m_hasHead; else an empty place for it), then the
  // arguments, held in the term itself: a term's parts are one block
  // between them rather than one each.
  std::vector<TLiveTerm> m_parts;
  bool m_hasHead = false;
  size_t m_cursor = 0;  // the argument walk's next argument, from 0
};

std::unique_ptr<TLiveTerm> CloneLiveTerm(const TLiveTerm* term);

// Parses one term from the front of TEXT and leaves TEXT with what follows
// it; null when TEXT holds only white space. Atoms are the symbols of
// DOCUMENT's current markup table (made when missing). Parsing never
// fails: an unbalanced "(" ends at the end of the text, and "f(" or
// "f(a," end their argument list there without an argument for the
// missing term.
std::unique_ptr<TLiveTerm> ParseLiveTerm(std::string_view& text, IFmtDocument* document = nullptr);
std::unique_ptr<TLiveTerm> ParseLiveTerm(CString& text, IFmtDocument* document = nullptr);

// Bindings of pattern variables to values, newest first. The pattern
// variable is the symbol "T" of DOCUMENT's current markup table, looked up
// at each operation.
class TLiveBindings {
 public:
  explicit TLiveBindings(IFmtDocument* document = nullptr) : m_document(document) {}
  TLiveBindings(const TLiveBindings&) = delete;
  TLiveBindings& operator=(const TLiveBindings&) = delete;
  virtual ~TLiveBindings() = default;

  // Binds a copy of VALUE to VARIABLE's atom, before every earlier binding.
  void Bind(const TLiveTerm& variable, const TLiveTerm& value);
  // A copy of the value the newest binding of TERM's atom holds, else a
  // copy of TERM.
  std::unique_ptr<TLiveTerm> Lookup(const TLiveTerm& term) const;
  // Matches VALUE against PATTERN, binding the variable as it goes; the
  // heads of applications are not compared (List R matches Set R).
  // Bindings made before a failure stay.
  bool Match(const TLiveTerm& pattern, const TLiveTerm& value);
  // TERM with each variable replaced by its binding (a new term).
  std::unique_ptr<TLiveTerm> Substitute(const TLiveTerm& term) const;

  int GetCount() const { return int(m_values.size()); }

 private:
  friend class TLiveTerm;
  CLiveSymbol* Variable() const;
  // The value of the newest binding of ATOM, or null.
  const TLiveTerm* BoundValue(const CLiveSymbol* atom) const;

  IFmtDocument* m_document;
  // The values in order of binding, the newest last. A name's newest
  // binding is found through the index, so a lookup does not walk them.
  std::vector<std::unique_ptr<TLiveTerm>> m_values;
  std::unordered_map<const CLiveSymbol*, size_t> m_newest;
};
