#include "core/SymbolTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Property.h"
#include "platform/Debug.h"
#include "platform/ResetRegistry.h"

IMPLEMENT_DYNCREATE(TPropertyList, CObject)
IMPLEMENT_DYNAMIC(TIdAndPropertyList, CObject)
IMPLEMENT_DYNAMIC(TSymbolTable, CObject)

namespace {

TSymbolTable* g_globalTable = nullptr;
unsigned g_generation = 0;
unsigned g_propertyChanges = 0;
unsigned g_anyPropertyChanges = 0;

// Most lookups of the global table pass the interned pointer itself (the
// system's name constants, node and key names) or a text fixed in the code:
// a small cache by the pointer given answers those without hashing the
// text. A pointer that is not the interned one may point at a buffer whose
// text has changed since, so its text is compared with the entry's. The
// cache empties whenever entries of the global table are deleted, so a hit
// is always a live entry.
struct RecentEntry {
  const char* text;
  TIdAndPropertyList* entry;
};
constexpr size_t kRecentBits = 10;
RecentEntry g_recent[size_t(1) << kRecentBits];

size_t RecentSlot(const char* text) {
  return size_t((uint64_t(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits));
}

TIdAndPropertyList* FindRecent(const char* text) {
  const RecentEntry& recent = g_recent[RecentSlot(text)];
  if (recent.text != text) return nullptr;
  return recent.entry->m_text == text || std::strcmp(recent.entry->m_text, text) == 0 ? recent.entry : nullptr;
}

void RememberRecent(const char* text, TIdAndPropertyList* entry) { g_recent[RecentSlot(text)] = {text, entry}; }

void ForgetRecent() { std::fill(std::begin(g_recent), std::end(g_recent), RecentEntry{nullptr, nullptr}); }

}  // namespace

class TPropertyList::Entry : public CObject {
 public:
  Entry(const char* key, TProperty* value) : m_key(key), m_value(value) {}
  ~Entry() override { delete m_value; }
  const char* m_key;
  TProperty* m_value;
};

TPropertyList::Entry* TPropertyList::FindEntry(const char* key) const {
  for (POSITION pos = entries_.GetHeadPosition(); pos;) {
    auto* e = static_cast<Entry*>(entries_.GetNext(pos));
    if (e->m_key == key) return e;
  }
  return nullptr;
}

TProperty* TPropertyList::Find(const char* key) const {
  Entry* e = FindEntry(key);
  return e ? e->m_value : nullptr;
}

void TPropertyList::Set(const char* key, TProperty* value, BOOL deleteOld) {
  Entry* e = FindEntry(key);
  if (!e) {
    entries_.AddHead(new Entry(key, value));
    return;
  }
  // Storing the value that is already stored must not delete it.
  ASSERT(e->m_value != value || value == nullptr);
  if (e->m_value == value) return;
  if (deleteOld) delete e->m_value;
  e->m_value = value;
}

void TPropertyList::Remove(const char* key) {
  if (Entry* e = FindEntry(key)) delete entries_.Remove(e);
}

void TPropertyList::ReleaseFirstOwned() {
  for (POSITION pos = entries_.GetHeadPosition(); pos;) {
    auto* e = static_cast<Entry*>(entries_.GetNext(pos));
    if (e->m_value && e->m_value->IsOwned()) {
      delete entries_.Remove(e);
      return;
    }
  }
}

TIdAndPropertyList::~TIdAndPropertyList() { delete m_properties; }

TProperty* TIdAndPropertyList::FindProperty(const char* key) const {
  return m_properties ? m_properties->Find(key) : nullptr;
}

void TIdAndPropertyList::SetProperty(const char* key, TProperty* value) {
  if (!m_properties) m_properties = new TPropertyList;
  m_properties->Set(key, value, TRUE);
}

void TIdAndPropertyList::RemoveProperty(const char* key) {
  if (m_properties) m_properties->Remove(key);
}

TSymbolTable::TSymbolTable(unsigned bucketCount, TSymbolTable* parent)
    : m_bucketCount(bucketCount ? bucketCount : 1), m_buckets(nullptr), m_parent(parent) {}

// The buckets are made with the first entry: a document that defines
// nothing pays for none.
TSymbolTable::~TSymbolTable() {
  if (!m_buckets) {
    m_bucketCount = 0;
    return;
  }
  // Node-holding values go first, one per symbol, before the other values
  // and the names they may refer to.
  for (unsigned b = 0; b < m_bucketCount; ++b)
    for (POSITION pos = m_buckets[b].GetHeadPosition(); pos;) {
      auto* entry = static_cast<TIdAndPropertyList*>(m_buckets[b].GetNext(pos));
      if (entry->m_properties) entry->m_properties->ReleaseFirstOwned();
    }
  for (unsigned b = 0; b < m_bucketCount; ++b)
    for (POSITION pos = m_buckets[b].GetHeadPosition(); pos;) {
      auto* entry = static_cast<TIdAndPropertyList*>(m_buckets[b].GetNext(pos));
      delete entry->m_properties;
      entry->m_properties = nullptr;
    }
  m_index.clear();
  m_entryCount = 0;
  m_cachedText = nullptr;
  m_cachedEntry = nullptr;
  if (this == g_globalTable) ForgetRecent();
  for (unsigned b = 0; b < m_bucketCount; ++b)
    while (!m_buckets[b].IsEmpty()) {
      auto* entry = static_cast<TIdAndPropertyList*>(m_buckets[b].RemoveHead());
      if (!m_parent) delete[] entry->m_text;
      delete entry;
    }
  delete[] m_buckets;
  m_bucketCount = 0;
}

unsigned TSymbolTable::Hash(const char* text) {
  if (!text) return 0;
  uint32_t h = 0;
  for (const char* p = text; *p; ++p) {
    uint32_t c = uint32_t(int32_t(static_cast<signed char>(*p)));
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

// FNV-1a over the bytes with a final avalanche (the 64-bit finalizer of
// MurmurHash3), so that the low bits that pick an index slot depend on
// every byte.
uint64_t TSymbolTable::IndexHash(const char* text) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * 0x100000001b3u;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return h;
}

void TSymbolTable::AddToIndex(uint64_t hash, TIdAndPropertyList* entry) {
  size_t mask = m_index.size() - 1;
  size_t slot = size_t(hash) & mask;
  while (m_index[slot].entry) slot = (slot + 1) & mask;
  m_index[slot] = {hash, entry};
}

void TSymbolTable::RemoveFromIndex(uint64_t hash, TIdAndPropertyList* entry) {
  if (m_index.empty()) return;
  const size_t mask = m_index.size() - 1;
  size_t hole = size_t(hash) & mask;
  while (m_index[hole].entry && m_index[hole].entry != entry) hole = (hole + 1) & mask;
  if (!m_index[hole].entry) return;
  for (size_t next = (hole + 1) & mask; m_index[next].entry; next = (next + 1) & mask) {
    // An entry whose home lies cyclically in (hole, next] is found before
    // the hole is reached: it stays.
    const size_t home = size_t(m_index[next].hash) & mask;
    const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (stays) continue;
    m_index[hole] = m_index[next];
    ++m_slotsRewritten;
    hole = next;
  }
  m_index[hole] = IndexSlot{0, nullptr};
  ++m_slotsRewritten;
}

void TSymbolTable::GrowIndex() {
  std::vector<IndexSlot> old;
  old.swap(m_index);
  m_index.assign(old.empty() ? 64 : old.size() * 2, IndexSlot{0, nullptr});
  for (const IndexSlot& slot : old)
    if (slot.entry) AddToIndex(slot.hash, slot.entry);
}

TIdAndPropertyList* TSymbolTable::Enter(const char* text) {
  ASSERT(text != nullptr);
  if (!text) return nullptr;
  if (TIdAndPropertyList* entry = Find(text)) {
    m_cachedText = entry->m_text;
    m_cachedEntry = entry;
    return entry;
  }
  if (m_index.empty()) GrowIndex();
  const uint64_t hash = IndexHash(text);
  const char* stored;
  if (m_parent) {
    stored = InternSymbol(text);
  } else {
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    stored = copy;
  }
  auto* entry = new TIdAndPropertyList(stored);
  if (!m_buckets) m_buckets = new CObList[m_bucketCount];
  m_buckets[Hash(text) % m_bucketCount].AddTail(entry);
  if ((m_entryCount + 1) * 2 > m_index.size()) GrowIndex();
  AddToIndex(hash, entry);
  ++m_entryCount;
  if (m_journaling) m_journal.push_back(entry);
  m_cachedText = stored;
  m_cachedEntry = entry;
  return entry;
}

// Through the index: a walk of a bucket's list would grow with the names.
size_t TSymbolTable::StartJournal() {
  m_journaling = true;
  return m_journal.size();
}

// Each name sits at the end of its bucket once every name after it has
// gone, so the newest first come off the buckets' tails. The values go
// before any name, as when the table is destroyed; the index is built
// again from the buckets.
size_t TSymbolTable::ForgetJournalEntriesAfter(size_t count) {
  if (count >= m_journal.size()) return 0;
  const size_t gone = m_journal.size() - count;
  for (size_t i = m_journal.size(); i-- > count;) {
    TIdAndPropertyList* entry = m_journal[i];
    delete entry->m_properties;
    entry->m_properties = nullptr;
  }
  for (size_t i = m_journal.size(); i-- > count;) {
    TIdAndPropertyList* entry = m_journal[i];
    CObList& bucket = m_buckets[Hash(entry->m_text) % m_bucketCount];
    ASSERT(!bucket.IsEmpty() && bucket.GetTail() == entry);
    bucket.RemoveTail();
    RemoveFromIndex(IndexHash(entry->m_text), entry);
    if (!m_parent) delete[] entry->m_text;
    delete entry;
  }
  m_journal.resize(count);
  m_entryCount -= gone;
  if (this == g_globalTable) ForgetRecent();
  m_cachedText = nullptr;
  m_cachedEntry = nullptr;
  return gone;
}

TIdAndPropertyList* TSymbolTable::Find(const char* text) {
  if (!text) return nullptr;
  if (text == m_cachedText) return m_cachedEntry;
  const bool global = this == g_globalTable;
  if (global)
    if (TIdAndPropertyList* recent = FindRecent(text)) return recent;
  if (m_index.empty()) return nullptr;
  const uint64_t hash = IndexHash(text);
  const size_t mask = m_index.size() - 1;
  for (size_t slot = size_t(hash) & mask; m_index[slot].entry; slot = (slot + 1) & mask) {
    TIdAndPropertyList* entry = m_index[slot].entry;
    if (m_index[slot].hash != hash) continue;
    if (entry->m_text != text && std::strcmp(entry->m_text, text) != 0) continue;
    if (global) RememberRecent(text, entry);
    return entry;
  }
  return nullptr;
}

// The global table answers first, and interns the text as a lookup always
// has. A document's table holds entries only for the names it defines: a
// lookup that finds nothing there adds nothing, so a document that only
// reads names pays for no entries of its own.
TProperty* TSymbolTable::GetProperty(const char* text, const char* key) {
  TSymbolTable* root = this;
  while (root->m_parent) root = root->m_parent;
  TIdAndPropertyList* global = root->Enter(text);
  if (!global) return nullptr;
  for (TSymbolTable* table = this; table != root; table = table->m_parent)
    if (TIdAndPropertyList* entry = table->Find(global->m_text))
      if (TProperty* value = entry->FindProperty(key)) return value;
  return global->FindProperty(key);
}

const char* TSymbolTable::SetProperty(const char* text, const char* key, TProperty* value) {
  TIdAndPropertyList* entry = Enter(text);
  if (!entry) {
    delete value;  // the table was given the value; it has nowhere to keep it
    return nullptr;
  }
  entry->SetProperty(key, value);
  ++g_anyPropertyChanges;
  if (this == g_globalTable) ++g_propertyChanges;
  return entry->m_text;
}

void TSymbolTable::RemoveProperty(const char* text, const char* key) {
  TIdAndPropertyList* entry = Enter(text);
  if (!entry) return;
  entry->RemoveProperty(key);
  ++g_anyPropertyChanges;
  if (this == g_globalTable) ++g_propertyChanges;
}

static TSymbolTable* GlobalTable();

namespace {

struct NamedReset {
  std::string name;
  void (*reset)();
  bool alsoWhenNamesGo;
};
std::vector<NamedReset>& SymbolResets() {
  static std::vector<NamedReset> resets;
  return resets;
}

}  // namespace

void RegisterSymbolTableReset(const char* name, void (*reset)(), bool alsoWhenNamesGo) {
  for (NamedReset& r : SymbolResets())
    if (r.name == name) {
      r.reset = reset;
      r.alsoWhenNamesGo = alsoWhenNamesGo;
      return;
    }
  SymbolResets().push_back({name, reset, alsoWhenNamesGo});
}

TGlobalSymbolMark MarkGlobalSymbols() {
  return {GlobalTable()->StartJournal(), SymbolResets().size()};
}

bool ForgetGlobalSymbolsSince(const TGlobalSymbolMark& mark) {
  if (!g_globalTable || SymbolResets().size() != mark.resets) return false;
  // The caches that asked for it let go of their names before the names go,
  // and also when none went: what they filled since the mark goes with it.
  std::vector<NamedReset> resets = SymbolResets();
  for (auto it = resets.rbegin(); it != resets.rend(); ++it)
    if (it->alsoWhenNamesGo) it->reset();
  if (g_globalTable->ForgetJournalEntriesAfter(mark.names) > 0) ++g_generation;
  return true;
}

void CreateGlobalSymbolTable() {
  if (g_globalTable) return;
  ForgetRecent();
  g_globalTable = new TSymbolTable(701, nullptr);
  ++g_generation;
  qv::RegisterReset("global symbol table", DestroyGlobalSymbolTable);
}

void DestroyGlobalSymbolTable() {
  if (!g_globalTable) return;
  std::vector<NamedReset> resets = SymbolResets();
  for (auto it = resets.rbegin(); it != resets.rend(); ++it) it->reset();
  delete g_globalTable;
  g_globalTable = nullptr;
}

TSymbolTable* GetGlobalSymbolTable() { return g_globalTable; }

unsigned GlobalSymbolTableGeneration() { return g_generation; }

unsigned GlobalSymbolPropertyChanges() { return g_propertyChanges; }

unsigned SymbolPropertyChanges() { return g_anyPropertyChanges; }

static TSymbolTable* GlobalTable() {
  if (!g_globalTable) CreateGlobalSymbolTable();
  return g_globalTable;
}

const char* InternSymbol(const char* text) {
  TIdAndPropertyList* entry = GlobalTable()->Enter(text);
  return entry ? entry->m_text : nullptr;
}

const char* FindInternedSymbol(const char* text) {
  TIdAndPropertyList* entry = GlobalTable()->Find(text);
  return entry ? entry->m_text : nullptr;
}

TProperty* GetSymbolProperty(const char* text, const char* key) { return GlobalTable()->GetProperty(text, key); }

const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) {
  return GlobalTable()->SetProperty(text, key, value);
}

void RemoveSymbolProperty(const char* text, const char* key) { GlobalTable()->RemoveProperty(text, key); }

void SetSymbolFlag(const char* text, const char* key) { SetSymbolProperty(text, key, new TBooleanProperty(TRUE)); }
