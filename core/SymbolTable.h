// Interned names and their property lists. Interning gives one text pointer
// per distinct text, so names compare by pointer; each name carries a small
// map from property keys (interned names) to owned TProperty values. One
// global table holds every name; a document's own table (31 buckets, the
// global table as parent) holds its definitions and falls back to the
// global table on lookups.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ObLists.h"
#include "platform/CObject.h"

class TProperty;

// A name's properties: entries of (key, owned value), newest first.
class TPropertyList : public CObject {
  DECLARE_DYNCREATE(TPropertyList)
 public:
  TPropertyList() = default;
  ~TPropertyList() override = default;  // the entries delete their values

  TProperty* Find(const char* key) const;
  // Stores the value under the key: replaces an existing entry's value
  // (deleting the old one when deleteOld is set) or adds an entry at the head.
  void Set(const char* key, TProperty* value, BOOL deleteOld = TRUE);
  // Unlinks and deletes the first entry with the key, with its value.
  void Remove(const char* key);
  // Unlinks and deletes the first entry whose value owns a document node,
  // so that node goes before the other values and the names.
  void ReleaseFirstOwned();

 private:
  class Entry;
  Entry* FindEntry(const char* key) const;
  TObList entries_;
};

// One symbol: its interned text and its properties.
class TIdAndPropertyList : public CObject {
  DECLARE_DYNAMIC(TIdAndPropertyList)
 public:
  explicit TIdAndPropertyList(const char* text) : m_text(text) {}
  ~TIdAndPropertyList() override;

  TProperty* FindProperty(const char* key) const;
  void SetProperty(const char* key, TProperty* value);
  void RemoveProperty(const char* key);

  const char* m_text;
  TPropertyList* m_properties = nullptr;  // made on the first property set
};

class TSymbolTable : public CObject {
  DECLARE_DYNAMIC(TSymbolTable)
 public:
  TSymbolTable(unsigned bucketCount, TSymbolTable* parent);
  ~TSymbolTable() override;
  TSymbolTable(const TSymbolTable&) = delete;
  TSymbolTable& operator=(const TSymbolTable&) = delete;

  // The entry for the text, added when missing; null (after the assert)
  // for a null text.
  TIdAndPropertyList* Enter(const char* text);
  // The entry for the text when this table has one; never adds.
  TIdAndPropertyList* Find(const char* text);
  // The property of the text here, else in the parent table, recursively.
  TProperty* GetProperty(const char* text, const char* key);
  // Sets the property (deleting a value it replaces); returns the entry's
  // interned text. The table takes the value over.
  const char* SetProperty(const char* text, const char* key, TProperty* value);
  void RemoveProperty(const char* text, const char* key);

  TSymbolTable* GetParent() const { return m_parent; }

  // The names entered from now on are listed in order of arrival, so that
  // they can be taken out again (see MarkGlobalSymbols). Answers how many
  // are listed.
  size_t StartJournal();
  // Takes out the names listed after the first COUNT, newest first, with
  // their properties; answers how many went.
  size_t ForgetJournalEntriesAfter(size_t count);
  // Index slots rewritten by forgetting, over the table's life: forgetting
  // a few names costs a few slots, whatever the size of the table.
  size_t IndexSlotsRewrittenByForgetting() const { return m_slotsRewritten; }

  // The ELF hash taken over the bytes as signed chars (bytes 0x80-0xFF add
  // a negative amount), as the table has always hashed. It chooses an
  // entry's bucket, and so the order in which the table is destroyed.
  static unsigned Hash(const char* text);

 private:
  // The buckets fix the order of the entries; lookups go through an index
  // that grows with the table (open addressing, at most half full), so a
  // lookup takes the same time for any number of names, where a walk of a
  // fixed number of buckets grows with the names.
  struct IndexSlot {
    uint64_t hash;
    TIdAndPropertyList* entry;  // null for a free slot
  };
  static uint64_t IndexHash(const char* text);
  void AddToIndex(uint64_t hash, TIdAndPropertyList* entry);
  // Takes the entry out of the index; the entries after it in its probe
  // run move back into the hole where their home slot allows it.
  void RemoveFromIndex(uint64_t hash, TIdAndPropertyList* entry);
  void GrowIndex();

  unsigned m_bucketCount;
  CObList* m_buckets;
  TSymbolTable* m_parent;
  const char* m_cachedText = nullptr;
  TIdAndPropertyList* m_cachedEntry = nullptr;
  std::vector<IndexSlot> m_index;
  size_t m_entryCount = 0;
  bool m_journaling = false;
  std::vector<TIdAndPropertyList*> m_journal;
  size_t m_slotsRewritten = 0;
};

// The global table (701 buckets, no parent).
void CreateGlobalSymbolTable();
// Runs the resets of everything that keeps interned names (see
// RegisterSymbolTableReset), then deletes the global table.
void DestroyGlobalSymbolTable();
TSymbolTable* GetGlobalSymbolTable();
// Changes each time a global table is created; caches of interned names
// compare it to know whether their names are still valid.
unsigned GlobalSymbolTableGeneration();

// Changes whenever a property of the global table is set or removed: a
// cache of what was read through the global definitions compares it to
// know whether a definition changed since.
unsigned GlobalSymbolPropertyChanges();
// The same for a property of any table, a document's included: what was
// parsed through a document's definitions is still what a parse would give
// while this stays the same.
unsigned SymbolPropertyChanges();

// Process-wide state that holds interned names registers a reset here; it
// runs (newest first) when the global table is destroyed. A cache that
// fills again on its next use can ask for its reset to run also whenever
// the names since a mark are forgotten (ForgetGlobalSymbolsSince), whether
// or not any were entered, so that it never keeps a forgotten name and an
// input leaves nothing of it behind.
void RegisterSymbolTableReset(const char* name, void (*reset)(), bool alsoWhenNamesGo = false);

// For a caller that reads one input after another in one process: a mark
// of the global table's names, and the names entered since a mark taken
// out again with their properties, so that each input leaves no name
// behind. Nothing may keep a name entered since the mark: when state that
// keeps names registered a new reset since the mark (a table filled on
// first use), the names stay and the answer is false; otherwise they go,
// the generation changes (caches of names check it and fill again), and
// the answer is true.
struct TGlobalSymbolMark {
  size_t names = 0;
  size_t resets = 0;
};
TGlobalSymbolMark MarkGlobalSymbols();
bool ForgetGlobalSymbolsSince(const TGlobalSymbolMark& mark);

// These work on the global table, creating it when it does not exist.
const char* InternSymbol(const char* text);
// The interned text when the global table holds it, else null: a lookup of
// a name that comes from a document, which must not intern it for good.
const char* FindInternedSymbol(const char* text);
TProperty* GetSymbolProperty(const char* text, const char* key);
const char* SetSymbolProperty(const char* text, const char* key, TProperty* value);
void RemoveSymbolProperty(const char* text, const char* key);
void SetSymbolFlag(const char* text, const char* key);
