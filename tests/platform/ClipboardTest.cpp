// The clipboard of the process and its global memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

// Adds helpers that move text in and out of global blocks; each pairs its lock with an unlock, so
// no block stays locked between calls.
class ClipboardTest : public WindowTest {
 protected:
  // A movable, zeroed block holding the text and its terminating zero, as
  // the views copy.
  static HGLOBAL TextBlock(const char* text) {
    size_t n = std::strlen(text);
    // The extra byte holds the terminator. The copy below leaves it out, so it relies on the
    // zeroed memory.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 1);
    auto* p = static_cast<char*>(GlobalLock(block));
    std::memcpy(p, text, n);
    GlobalUnlock(block);
    return block;
  }
  static std::string TextOf(HGLOBAL block) {
    auto* p = static_cast<const char*>(GlobalLock(block));
    // The block's size bounds the search for the terminator, so an unterminated block is not read
    // past its end. A handle that cannot be locked gives "(none)".
    std::string text = p ? std::string(p, strnlen(p, GlobalSize(block))) : "(none)";
    GlobalUnlock(block);
    return text;
  }
};

TEST_F(ClipboardTest, TextGoesOnTheClipboardAndComesBack) {
  HWND a = Make("a");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_EQ(GetOpenClipboardWindow(), a);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), a);
  HGLOBAL block = TextBlock("x^2 + \\alpha");
  // On success the clipboard owns the block, which is why the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(CountClipboardFormats(), 1);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // only while open
  HWND b = Make("b");
  ASSERT_TRUE(OpenClipboard(b));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "x^2 + \\alpha");
  EXPECT_EQ(GetClipboardData(7), nullptr);
  EXPECT_EQ(GetClipboardOwner(), a);  // opening does not take it over
  CloseClipboard();
}

TEST_F(ClipboardTest, OneWindowAtATimeAndOnlyWhileOpen) {
  HWND a = Make("a"), b = Make("b");
  HGLOBAL block = TextBlock("t");
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));
  // The holder may open it again, and this does not nest: the single close further down is enough
  // to let b in.
  EXPECT_TRUE(OpenClipboard(a));
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HGLOBAL>(uintptr_t(0x999))), nullptr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);  // the same again
  // A block listed under two formats would be freed twice when the clipboard is emptied.
  EXPECT_EQ(SetClipboardData(9, block), nullptr);      // one block, one format
  // The clipboard owns the block now.
  EXPECT_EQ(GlobalFree(block), block);
  HGLOBAL second = TextBlock("u");
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
  EXPECT_EQ(GlobalSize(block), 0u);  // the one replaced was freed
  EXPECT_EQ(GlobalLock(block), nullptr);
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(b));
  // Emptying does two things here: it frees the second block and makes b the owner.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), b);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GlobalLock(second), nullptr);
  CloseClipboard();
}

TEST_F(ClipboardTest, BlocksAreCheckedCountedAndBounded) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  // Locking again gives the same address and raises the lock count to 2. The first unlock leaves 1
  // and returns TRUE, the next reaches 0 and returns FALSE, and one more stays at FALSE.
  EXPECT_EQ(GlobalLock(block), p);
  EXPECT_TRUE(GlobalUnlock(block));  // still locked once
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalAlloc(GHND, kMaxGlobalBytes + 1), nullptr);
  // The largest possible size must be rejected before any arithmetic: adding even 1 to it would
  // wrap to 0.
  EXPECT_EQ(GlobalAlloc(GHND, SIZE_T(-1)), nullptr);
  // A block of no bytes has a valid handle that can be freed, but locking it gives null.
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
  // Forged handles must be recognised as unknown, not followed as pointers; the last one is a real
  // address that is not a block.
  for (HGLOBAL forged : {static_cast<HGLOBAL>(nullptr), reinterpret_cast<HGLOBAL>(uintptr_t(0x6C000)),
                         reinterpret_cast<HGLOBAL>(&block)}) {
    EXPECT_EQ(GlobalLock(forged), nullptr);
    EXPECT_EQ(GlobalFree(forged), forged);
  }
}

// Random calls from two windows with live, freed and forged handles.
TEST_F(ClipboardTest, RandomCallsKeepTheClipboardConsistent) {
  HWND windows[] = {Make("a"), Make("b"), nullptr};
  // The fixed seed makes each run repeat the same calls, so a failure can be reproduced.
  std::mt19937 random(5);
  // Handles are never taken out of this list, so later steps also pick blocks that were freed or
  // handed to the clipboard.
  std::vector<HGLOBAL> blocks{nullptr, reinterpret_cast<HGLOBAL>(uintptr_t(3))};
  for (int step = 0; step < 3000; ++step) {
    HGLOBAL pick = blocks[random() % blocks.size()];
    switch (random() % 9) {
      case 0:
        blocks.push_back(GlobalAlloc(GHND, random() % 64));
        break;
      case 1:
        GlobalFree(pick);
        break;
      case 2:
        OpenClipboard(windows[random() % 3]);
        break;
      case 3:
        CloseClipboard();
        break;
      case 4:
        EmptyClipboard();
        break;
      case 5:
        SetClipboardData(UINT(random() % 3), pick);
        break;
      case 6:
        if (HGLOBAL data = GetClipboardData(UINT(random() % 3))) {
          auto* p = static_cast<char*>(GlobalLock(data));
          // Writes each byte the size promises, so a block freed while still on the clipboard
          // would show up under a memory checker.
          if (p) std::memset(p, 'x', GlobalSize(data));
          GlobalUnlock(data);
        }
        break;
      case 7:
        // A successful lock means at least one byte, since empty blocks lock to null, so the size
        // minus 1 cannot wrap.
        if (auto* p = static_cast<char*>(GlobalLock(pick))) p[GlobalSize(pick) - 1] = 0;
        GlobalUnlock(pick);
        break;
      case 8:
        IsClipboardFormatAvailable(UINT(random() % 3));
        CountClipboardFormats();
        break;
    }
  }
  // What the clipboard says it has, it gives, whoever opens it.
  CloseClipboard();
  // The close before this is needed because the random run may end with another window holding the
  // clipboard, and this open would then fail.
  ASSERT_TRUE(OpenClipboard(windows[0]));
  int available = 0;
  // The steps above use only formats 0 to 2, so this range covers all that can be there and must
  // add up to the reported count.
  for (UINT format = 0; format < 3; ++format) {
    if (!IsClipboardFormatAvailable(format)) continue;
    ++available;
    EXPECT_NE(GetClipboardData(format), nullptr);
  }
  EXPECT_EQ(CountClipboardFormats(), available);
  CloseClipboard();
}

}  // namespace
}  // namespace qvtest
