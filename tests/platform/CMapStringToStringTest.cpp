/*
 * Pins down the string map's hash, its walk order and its table size, because code that sends a
 * record by walking the map depends on that order. HashKey gives a 32-bit value, its remainder by
 * the table size picks a bucket, and a walk goes through the buckets from 0 upward. Within a
 * bucket the newest key comes first, so both the insertion order and the table size decide what
 * Keys returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CMapStringToString.h"

namespace {

std::vector<std::string> Keys(const CMapStringToString& map) {
  std::vector<std::string> keys;
  CString key, value;
  // GetNextAssoc moves pos on and leaves it null after the last entry, so the loop has no step of
  // its own; an empty map starts at null and gives an empty list.
  for (POSITION pos = map.GetStartPosition(); pos;) {
    map.GetNextAssoc(pos, key, value);
    keys.push_back(key.str());
  }
  return keys;
}

TEST(CMapStringToStringTest, BucketsOfTheRegistrationKeys) {
  struct Row {
    const char* key;
    UINT bucket;
  };
  // Example: "q1" hashes to 113 * 33 + 49 = 3778, and 3778 % 17 is 4.
  const Row rows[] = {{"extension", 0}, {"initial", 0},    {"prefix", 0}, {"country", 3},  {"firstName", 3},
                      {"q1", 4},        {"lastName", 5},   {"email", 7},  {"q4", 7},       {"phone", 8},
                      {"q6", 9},        {"q10", 10},       {"stateProv", 10}, {"zip", 10}, {"city", 11},
                      {"q11", 11},      {"company", 12},   {"q13", 13},   {"jobTitle", 14}, {"addr1", 15},
                      {"q26", 15},      {"addr2", 16},     {"suffix", 16}, {"q17", 0},     {"numOfProds", 1},
                      {"q2", 5},        {"q3", 6},         {"prod1", 7},  {"prodName", 12}, {"q15", 15},
                      {"q16", 16}};
  CMapStringToString map;
  for (const Row& r : rows) EXPECT_EQ(map.HashKey(r.key) % 17, r.bucket) << r.key;
}

// The order the registration record sends: the registry load first, then
// the contact page's fields.
TEST(CMapStringToStringTest, IterationIsByBucketThenNewestFirst) {
  CMapStringToString map;
  for (const char* k : {"firstName", "initial", "lastName", "addr2", "addr1", "city", "zip", "phone", "extension",
                        "jobTitle", "company", "email", "q26", "q11", "q10", "q13", "suffix", "prefix", "stateProv",
                        "country", "q6", "q1", "q4"})
    map[k] = "";
  // Bucket 10 shows the rule: zip, q10 and stateProv go in, in that order, and come out reversed.
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"prefix", "extension", "initial", "country", "firstName", "q1",
                                                  "lastName", "q4", "email", "phone", "q6", "stateProv", "q10", "zip",
                                                  "q11", "city", "company", "q13", "jobTitle", "q26", "addr1",
                                                  "suffix", "addr2"}));
}

TEST(CMapStringToStringTest, ReplacingKeepsThePlaceAndRemovingUnlinks) {
  CMapStringToString map;
  // The three keys share bucket 10, so the test works on a single chain and stateProv is its
  // middle link.
  map.SetAt("zip", "1");
  map.SetAt("stateProv", "2");
  map.SetAt("q10", "3");
  // An existing key gets its new value in place; if it were linked anew, zip would come first in
  // the walk.
  map.SetAt("zip", "4");
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"q10", "stateProv", "zip"}));
  CString value;
  ASSERT_TRUE(map.Lookup("zip", value));
  EXPECT_EQ(value, "4");
  EXPECT_FALSE(map.Lookup("ZIP", value));  // keys compare exactly
  EXPECT_EQ(value, "4");                   // a failed lookup leaves the value alone
  EXPECT_TRUE(map.RemoveKey("stateProv"));
  EXPECT_FALSE(map.RemoveKey("stateProv"));
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"q10", "zip"}));
  EXPECT_EQ(map.GetCount(), 2);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMapStringToStringTest, BytesHashAsSignedChars) {
  CMapStringToString map;
  // 0xE9 counts as -23: 0 * 33 - 23 wraps to 2^32 - 23.
  EXPECT_EQ(map.HashKey("\xE9"), UINT(-23));
  EXPECT_EQ(map.HashKey("a\xE9"), UINT(97 * 33 - 23));
  EXPECT_EQ(map.HashKey(""), 0u);
}

TEST(CMapStringToStringTest, TableSizeCanBeChosenWhileEmpty) {
  CMapStringToString map;
  EXPECT_EQ(map.GetHashTableSize(), 17u);
  // The size must be set before the first insertion, since an entry's bucket depends on it.
  map.InitHashTable(3);
  EXPECT_EQ(map.GetHashTableSize(), 3u);
  map["b"] = "x";  // 98 % 3 == 2
  map["a"] = "y";  // 97 % 3 == 1
  map["c"] = "z";  // 99 % 3 == 0
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(CMapStringToStringTest, ManyKeysStayFindable) {
  CMapStringToString map;
  for (int i = 0; i < 2000; ++i) map[("k" + std::to_string(i)).c_str()] = std::to_string(i).c_str();
  EXPECT_EQ(map.GetCount(), 2000);
  // The walk must agree with the count, which a lost or repeated link would break.
  EXPECT_EQ(Keys(map).size(), 2000u);
  CString v;
  ASSERT_TRUE(map.Lookup("k1234", v));
  EXPECT_EQ(v, "1234");
}

}  // namespace
