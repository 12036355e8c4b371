// Live symbols and the markup tables that hold them. Live mathematics names
// its operators and atoms by symbols: a symbol is a named entry of a named
// markup table and carries the operator's signature (domain -> range), the
// markup template that displays an application of it, binding powers for
// parenthesising, free-form attributes, its context-menu data, a
// description, an explanation and a protocol. Table files (XML) fill them.
//
// Scopes. The process has one set of tables and one current markup table
// ("Display" until one is set); start-up loads the MathML markup table
// into them. A document has its own scope over the process's, as its
// definitions do: a lookup through a document finds the document's symbol
// first, then the process's; what a document loads, sets or makes is the
// document's and goes with it, and never changes another document or the
// process. Every function below takes the document last; null means the
// process. A document's scope lives in its own symbol table
// (IFmtDocument::SetSymbolProperty); a document whose properties are the
// global table's (a test double) shares the process's scope.
//
// Names and table names are interned texts; the functions intern what
// they are given. Symbols compare by pointer within a scope.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "core/Property.h"
#include "platform/CString.h"

class IFmtDocument;

class CLiveSymbol : public TProperty {
  DECLARE_DYNCREATE(CLiveSymbol)
 public:
  // NAME and TABLE interned; SCOPE the document that owns it (null: the
  // process).
  CLiveSymbol(const char* name, const char* table, IFmtDocument* scope);
  // A symbol of the empty name in no table, of the process (the instance
  // made by name).
  CLiveSymbol();
  CLiveSymbol(const CLiveSymbol&) = delete;
  CLiveSymbol& operator=(const CLiveSymbol&) = delete;
  // Symbols are not copied: a copy would not be the symbol the tables know.
  TProperty* Clone() const override { return nullptr; }

  const char* GetName() const { return m_name; }
  const char* GetTable() const { return m_table; }
  // "_" until a table gives a type.
  const char* GetType() const { return m_type; }
  void SetType(const char* type);
  IFmtDocument* GetScope() const { return m_scope; }

  // The signature's parts. Without "->" domain and range are both the whole
  // signature as written; with it, the trimmed text before and after, a
  // part that is exactly "_" standing for the symbol's type.
  CString GetDomain() const;
  CString GetRange() const;
  // The number of arguments the domain takes: 0 for "()", the commas
  // between the first "(" and the last ")" plus one, -1 for "Tuple X"
  // (any number), else 1.
  int GetArity() const;
  // The domain's component at POSITION (from 1): the POSITION-th field
  // between the parentheses, or X of "Tuple X" (or the whole domain) for
  // every position; normalised as domain and range are.
  CString GetDomainComponent(int position) const;

  // Whether the symbol's protocol is in use: a symbol of that name exists
  // in the table "UseProtocol" of DOCUMENT's scope (or the process's).
  bool HasUsableProtocol(IFmtDocument* document = nullptr) const;

  // Every text field and the type of OTHER (name, table and scope stay).
  void CopyFieldsFrom(const CLiveSymbol& other);

  // The texts, stored as written; empty at construction.
  CString m_signature;
  CString m_markup;  // the markup template
  CString m_attributes;
  CString m_lbp;
  CString m_rbp;
  CString m_olbp;
  CString m_orbp;
  CString m_menuPath;
  CString m_menuLabel;
  CString m_menuLevel;  // the lowest document version that offers the entry
  CString m_description;  // kept for each symbol; nothing reads it
  CString m_explanation;  // kept for each symbol; nothing reads it
  CString m_protocol;
  // The address of the table from elsewhere that gave the symbol its
  // template, or touched it: its template is parsed with that address's
  // rights (TReadingSourceScope), as \input material from there would be.
  // Empty when the template came from local material.
  CString m_sourceUrl;

 private:
  // The trimmed part, or the type for a part that is exactly "_"; a view
  // of the signature or of the interned type.
  std::string_view Normalise(std::string_view part) const;
  std::string_view DomainView() const;

  const char* m_name;
  const char* m_table;
  const char* m_type;
  IFmtDocument* m_scope;
};

// A table's symbols in the order they were made. The list refers to its
// symbols and never deletes them (their scope owns them). A table without
// a name serves as a plain list (the live-math menu's entries).
class CLiveSymbolTable : public TProperty {
  DECLARE_DYNCREATE(CLiveSymbolTable)
 public:
  explicit CLiveSymbolTable(const char* name = nullptr) : m_name(name) {}
  CLiveSymbolTable(const CLiveSymbolTable&) = delete;
  CLiveSymbolTable& operator=(const CLiveSymbolTable&) = delete;
  TProperty* Clone() const override { return nullptr; }

  const char* GetName() const { return m_name; }
  bool IsEmpty() const { return m_symbols.empty(); }
  int GetCount() const { return int(m_symbols.size()); }
  void Add(CLiveSymbol* symbol) { m_symbols.push_back(symbol); }
  // Unlinks the first symbol (null when empty) without deleting it.
  CLiveSymbol* RemoveFirst();
  // Unlinks SYMBOL (looked for from the end, where the newest are).
  void Unlink(CLiveSymbol* symbol);
  void RemoveAll();
  // The walk of the list, one cursor per table; null at the end.
  CLiveSymbol* FirstSymbol();
  CLiveSymbol* NextSymbol();
  // The symbol at INDEX (from 0), or null.
  CLiveSymbol* GetAt(int index) const;

 private:
  const char* m_name;
  std::deque<CLiveSymbol*> m_symbols;
  size_t m_cursor = 0;
};

// The current markup table: DOCUMENT's own choice when it made one, else
// the process's; "Display" while none was set.
const char* GetCurrentMarkupTable(IFmtDocument* document = nullptr);
// Makes NAME current for DOCUMENT (or the process); any name is accepted,
// null forgets the choice.
void SetCurrentMarkupTable(const char* name, IFmtDocument* document = nullptr);

// The symbol NAME of TABLE (null: the current markup table): DOCUMENT's
// own, else the process's, else a new empty one made in DOCUMENT's scope.
// Null only for a null name.
CLiveSymbol* GetLiveSymbol(const char* name, const char* table, IFmtDocument* document = nullptr);
// The length of the longest name any scope has made a symbol of; it never
// shrinks. A longer name is no table's.
size_t LongestLiveSymbolName();
// The same as GetLiveSymbol without making a missing symbol.
CLiveSymbol* FindLiveSymbol(const char* name, const char* table, IFmtDocument* document = nullptr);
// The symbol that DOCUMENT (or the process) may change: its own, made when
// missing as a copy of the process's symbol of that name when there is one.
CLiveSymbol* GetOwnLiveSymbol(const char* name, const char* table, IFmtDocument* document = nullptr);
// A new symbol of type "_" in DOCUMENT's scope, replacing one of that name
// the scope held (which stays in memory until the scope goes, so nothing
// that refers to it dangles), appended to the scope's table.
CLiveSymbol* CreateLiveSymbol(const char* name, const char* table, IFmtDocument* document = nullptr);
// The table object of the scope's own symbols of NAME, made when missing.
CLiveSymbolTable* GetLiveSymbolTable(const char* name, IFmtDocument* document = nullptr);
CLiveSymbolTable* CreateLiveSymbolTable(const char* name, IFmtDocument* document = nullptr);
// Every symbol of TABLE as DOCUMENT sees it, in table order: the process's
// symbols (each replaced by the document's own of that name, when it has
// one), then the document's symbols the process's table lacks.
std::vector<CLiveSymbol*> GetLiveSymbolsOfTable(const char* table, IFmtDocument* document = nullptr);

// Binding powers by name (the symbol is made when missing): the leading
// decimal number of the text (after white space and a sign; 0 without
// digits), -1 for an empty text or a null name.
int GetSymbolLbp(const char* name, const char* table, IFmtDocument* document = nullptr);
int GetSymbolRbp(const char* name, const char* table, IFmtDocument* document = nullptr);
int GetSymbolOlbp(const char* name, const char* table, IFmtDocument* document = nullptr);
int GetSymbolOrbp(const char* name, const char* table, IFmtDocument* document = nullptr);
// The leading decimal number of TEXT after white space and a sign; 0
// without digits (and for null), INT_MAX for more digits than fit.
int ReadLeadingDecimal(const char* text);
// The number a binding-power text reads as (see above).
int ParseBindingPower(const char* text);
// 1 when neither power is -1 and the first is greater, else 0.
int NeedsParentheses(int first, int second);
// The rest of the symbol's attributes text after the first "AdditiveOp"
// (or "AdditiveInverse"), unread; null when the word is absent. The text
// lives as long as the symbol's attributes stay unchanged.
const char* GetAdditiveOp(const char* name, const char* table, IFmtDocument* document = nullptr);
const char* GetAdditiveInverse(const char* name, const char* table, IFmtDocument* document = nullptr);
// The left binding power above which an operator written right after an
// expression of this symbol would read as part of its open right end (the
// body a sum or a limit is written with last), so that the expression is
// put in parentheses before it: the number after the word "OpenRight" in
// the attributes text, -1 without the word (the rbp alone decides then).
int GetSymbolOpenRight(const char* name, const char* table, IFmtDocument* document = nullptr);

// Reads a table file into DOCUMENT's scope (or the process's): 1 when the
// file could be opened, 0 (nothing reported, nothing changed) when not.
// Its XML errors are collected and shown once when the load ends, and the
// parse-error mode is what it was before.
int LoadLiveSymbolTable(const char* path, IFmtDocument* document = nullptr);
// The same over a text in memory; SOURCE names it in messages. A table read
// from an address that is not local gives that address (SOURCEURL) to the
// symbols it fills (CLiveSymbol::m_sourceUrl).
void LoadLiveSymbolTableText(const char* source, const char* text, int length, IFmtDocument* document = nullptr,
                             const char* sourceUrl = nullptr);

// For a process that reads input after input, each with no document of its
// own (the atoms of a MathML island read without a document live in the
// process's scope): a mark of the
// process's symbols, tables and current markup table, and everything made
// since taken out again, so that no later input finds a symbol, a table or
// a name of an earlier one. Nothing may keep a symbol made since the mark.
struct TLiveSymbolMark {
  size_t symbols = 0;
  size_t tables = 0;
  const char* currentTable = nullptr;
};
TLiveSymbolMark MarkProcessLiveSymbols();
void ForgetProcessLiveSymbolsSince(const TLiveSymbolMark& mark);

// The start-up step of the MathML markup table, once per global symbol
// table: "MathML" becomes the process's current markup table and the file
// the setting "MathML Markup Table" (section "Settings") names is loaded,
// or the table installed beside the plug-in ("quorvex/MathML/markup.xml")
// when the setting is empty. The file is named at start-up and read when
// the process's symbols are first used.
void StartLiveMathTables();
// How many table files LoadLiveSymbolTable has read in this process.
int LiveSymbolTableReadCount();
// Where the installed table is looked for.
CString GetInstalledMarkupTablePath();
