/*
 * Checks the per-thread COM initialisation count and the making and printing of GUIDs. The result
 * set by SetCoInitializeResultForTest and the source set by SetGuidSourceForTest are shared state
 * that outlives a call, so the tests that set them call qv::RunAllResets to get normal behaviour
 * back before going on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "platform/ResetRegistry.h"
#include "platform/objbase.h"

namespace {

std::string Text(const GUID& g) {
  // The text form has 38 characters, 32 digits, four hyphens and two braces, and the 39th place is
  // for the terminating zero, which the copy leaves out.
  wchar_t buffer[39];
  if (StringFromGUID2(g, buffer, 39) != 39) return "?";
  return std::string(buffer, buffer + 38);
}

TEST(ComTest, InitialisationCountsPerThread) {
  qv::RunAllResets();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(qv::CoInitializeCount(), 2);
  int dummy = 0;
  EXPECT_EQ(CoInitialize(&dummy), E_INVALIDARG);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);  // another thread starts afresh
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // unbalanced: nothing to undo
  EXPECT_EQ(qv::CoInitializeCount(), 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(ComTest, AFailingInitialisationCanBeInjected) {
  qv::SetCoInitializeResultForTest(E_OUTOFMEMORY);
  EXPECT_EQ(CoInitialize(nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(qv::CoInitializeCount(), 0);
  qv::RunAllResets();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(ComTest, IdentifiersAreRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] the variant,
    // binary 10.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(Text(g));
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(ComTest, TextFormAndInjectedSource) {
  qv::SetGuidSourceForTest([](GUID* g) {
    *g = GUID{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    return S_OK;
  });
  GUID g{};
  ASSERT_EQ(CoCreateGuid(&g), S_OK);
  EXPECT_EQ(Text(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  wchar_t small[38];
  // One place short for the terminating zero, so the result is 0, not a cut text.
  EXPECT_EQ(StringFromGUID2(g, small, 38), 0);
  EXPECT_EQ(StringFromGUID2(g, nullptr, 39), 0);
  qv::SetGuidSourceForTest([](GUID*) { return E_FAIL; });
  EXPECT_EQ(CoCreateGuid(&g), E_FAIL);
  qv::RunAllResets();
  ASSERT_EQ(CoCreateGuid(&g), S_OK);
  EXPECT_NE(Text(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

}  // namespace
