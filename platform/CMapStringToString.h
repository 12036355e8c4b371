// The class library's map of strings to strings: a chained hash table
// (17 buckets unless InitHashTable says otherwise). Its iteration order is
// part of what callers see (the registration program sends pairs in it):
// a key hashes as hash * 33 + byte over its bytes taken as signed chars,
// unsigned 32-bit arithmetic; its bucket is the hash modulo the table size;
// a new key goes to the front of its bucket's chain; iteration visits the
// buckets in ascending order and each chain from front to back. Setting a
// key that is there replaces its value and keeps its place.
#pragma once

#include <vector>

#include "platform/CList.h"
#include "platform/CString.h"

class CMapStringToString {
 public:
  // The block size of the original allocator; accepted and not needed.
  explicit CMapStringToString(int blockSize = 10);
  ~CMapStringToString();
  CMapStringToString(const CMapStringToString&) = delete;
  CMapStringToString& operator=(const CMapStringToString&) = delete;

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  BOOL Lookup(LPCSTR key, CString& value) const;
  // The value of the key, inserted empty when absent.
  CString& operator[](LPCSTR key);
  void SetAt(LPCSTR key, LPCSTR value) { (*this)[key] = value; }
  BOOL RemoveKey(LPCSTR key);
  void RemoveAll();

  // Iteration: null when the map is empty; GetNextAssoc returns the pair at
  // the position and moves it on (null after the last pair). Changing the
  // map ends every iteration in progress.
  POSITION GetStartPosition() const;
  void GetNextAssoc(POSITION& position, CString& key, CString& value) const;

  UINT GetHashTableSize() const { return UINT(buckets_.size()); }
  // Sets the number of buckets; only while the map is empty.
  void InitHashTable(UINT size, BOOL allocNow = TRUE);
  UINT HashKey(LPCSTR key) const;

 private:
  struct Assoc {
    Assoc* next;
    UINT hash;
    CString key;
    CString value;
  };
  Assoc* Find(LPCSTR key, UINT hash) const;
  Assoc* FirstFrom(size_t bucket) const;

  std::vector<Assoc*> buckets_;
  int count_ = 0;
};
