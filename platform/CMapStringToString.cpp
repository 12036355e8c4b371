/*
 * Keeps the entries in chains that start from a vector of bucket heads. Lookup, operator[] and
 * RemoveKey hash the key first and then walk one chain; each entry stores its full hash, so a
 * bucket can be found again without rehashing. The modulo needs a vector that is never empty: the
 * constructor gives it 17 heads and InitHashTable rejects zero.
 */
#include "platform/CMapStringToString.h"

#include <cstring>

#include "platform/Debug.h"

namespace {
constexpr UINT kDefaultHashTableSize = 17;
}

CMapStringToString::CMapStringToString(int) : buckets_(kDefaultHashTableSize, nullptr) {}

CMapStringToString::~CMapStringToString() { RemoveAll(); }

// For "ab" the hash is 97, then 97 * 33 + 98 = 3299, which is bucket 1 of 17. A null key hashes as
// the empty string, and Find compares it as one too.
UINT CMapStringToString::HashKey(LPCSTR key) const {
  UINT hash = 0;
  // The bytes count as signed chars, as the class library's char type is.
  for (const signed char* p = reinterpret_cast<const signed char*>(key ? key : ""); *p; ++p)
    hash = (hash << 5) + hash + UINT(int(*p));
  return hash;
}

CMapStringToString::Assoc* CMapStringToString::Find(LPCSTR key, UINT hash) const {
  for (Assoc* a = buckets_[hash % buckets_.size()]; a; a = a->next)
    if (a->hash == hash && std::strcmp(a->key.c_str(), key ? key : "") == 0) return a;
  return nullptr;
}

BOOL CMapStringToString::Lookup(LPCSTR key, CString& value) const {
  Assoc* a = Find(key, HashKey(key));
  if (!a) return FALSE;
  value = a->value;
  return TRUE;
}

CString& CMapStringToString::operator[](LPCSTR key) {
  UINT hash = HashKey(key);
  if (Assoc* a = Find(key, hash)) return a->value;
  Assoc*& head = buckets_[hash % buckets_.size()];
  head = new Assoc{head, hash, CString(key), CString()};
  ++count_;
  return head->value;
}

BOOL CMapStringToString::RemoveKey(LPCSTR key) {
  UINT hash = HashKey(key);
  // link points at the pointer that leads to the entry, a bucket head or a next field, so removing
  // the front entry needs no case of its own.
  for (Assoc** link = &buckets_[hash % buckets_.size()]; *link; link = &(*link)->next) {
    Assoc* a = *link;
    if (a->hash != hash || std::strcmp(a->key.c_str(), key ? key : "") != 0) continue;
    *link = a->next;
    delete a;
    --count_;
    return TRUE;
  }
  return FALSE;
}

void CMapStringToString::RemoveAll() {
  for (Assoc*& head : buckets_) {
    while (head) {
      Assoc* next = head->next;
      delete head;
      head = next;
    }
  }
  count_ = 0;
}

CMapStringToString::Assoc* CMapStringToString::FirstFrom(size_t bucket) const {
  for (; bucket < buckets_.size(); ++bucket)
    if (buckets_[bucket]) return buckets_[bucket];
  return nullptr;
}

POSITION CMapStringToString::GetStartPosition() const { return reinterpret_cast<POSITION>(FirstFrom(0)); }

void CMapStringToString::GetNextAssoc(POSITION& position, CString& key, CString& value) const {
  Assoc* a = reinterpret_cast<Assoc*>(position);
  ASSERT(a != nullptr);
  if (!a) return;
  key = a->key;
  value = a->value;
  // After the last bucket the start index equals the table size, and FirstFrom returns null, which
  // ends the iteration.
  Assoc* next = a->next ? a->next : FirstFrom(a->hash % buckets_.size() + 1);
  position = reinterpret_cast<POSITION>(next);
}

void CMapStringToString::InitHashTable(UINT size, BOOL) {
  ASSERT(count_ == 0 && size > 0);
  // Entries sit by their hash modulo the old size, and assign would drop the chain heads without
  // deleting the entries.
  if (count_ != 0 || size == 0) return;
  buckets_.assign(size, nullptr);
}
