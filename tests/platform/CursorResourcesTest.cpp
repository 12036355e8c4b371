// Cursor resources: the text form, what LoadCursor answers for a library's
// numbers, and the shape each cursor shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/CursorResources.h"
#include "platform/ResourceModule.h"

namespace {

using qv::PointerShape;

// The radix in the file makes no difference to the lookup: 0x1B5C is 7004 in decimal, so it stands
// beside 7001 and leaves 7002 free for the miss below.
TEST(CursorResources, FilesNameCursorsByNumberAndShape) {
  std::string error;
  ASSERT_TRUE(qv::AddCursorResources("test/a.cursor", "# hands\nCURSOR 7001 hand\n\nCURSOR 0x1B5C wait\n", &error))
      << error;
  HINSTANCE module = AfxGetInstanceHandle();
  HCURSOR hand = LoadCursor(module, MAKEINTRESOURCE(7001));
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(qv::PointerShapeOf(hand), PointerShape::kHand);
  EXPECT_EQ(qv::PointerShapeOf(LoadCursor(module, MAKEINTRESOURCE(0x1B5C))), PointerShape::kWait);
  // A number the library does not carry gives no cursor; the system's own
  // cursors need no library.
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(7002)), nullptr);
  EXPECT_EQ(qv::PointerShapeOf(LoadCursor(nullptr, IDC_HAND)), PointerShape::kHand);
  EXPECT_EQ(qv::PointerShapeOf(LoadCursor(nullptr, IDC_IBEAM)), PointerShape::kIBeam);
  EXPECT_EQ(qv::PointerShapeOf(LoadCursor(nullptr, IDC_ARROW)), PointerShape::kArrow);
  EXPECT_EQ(qv::PointerShapeOf(nullptr), PointerShape::kArrow);
  // Adding the file again replaces it.
  ASSERT_TRUE(qv::AddCursorResources("test/a.cursor", "CURSOR 7001 cross", &error)) << error;
  // A file is replaced as a whole under its name: 7001 turns from hand to cross, and 0x1B5C, which
  // the new text no longer gives, is gone.
  EXPECT_EQ(qv::PointerShapeOf(LoadCursor(module, MAKEINTRESOURCE(7001))), PointerShape::kCross);
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(0x1B5C)), nullptr);
}

TEST(CursorResources, DamagedFilesAreRefusedWithTheirLine) {
  struct Row {
    const char* text;
    const char* error;
  } rows[] = {
      {"CURSOR 7101", "line 1"},
      {"CURSOR 7101 finger", "line 1"},
      {"\nCURSOR 0 hand", "line 2"},
      {"CURSOR 65536 hand", "line 1"},
      {"CURSOR 7101 hand extra", "line 1"},
      {"CURSOR \"7101\" hand", "line 1"},
      {"POINTER 7101 hand", "line 1"},
      {"CURSOR 7101 hand\nCURSOR 7101 wait", "given twice"},
      {"CURSOR 7101 \"hand", "unterminated"},
      {"CURSOR 7001 hand", "already in test/a.cursor"},
  };
  std::string error;
  // The last row needs 7001 to be held by another file. Adding it here keeps this test independent
  // of the one above.
  ASSERT_TRUE(qv::AddCursorResources("test/a.cursor", "CURSOR 7001 hand", &error)) << error;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    error.clear();
    EXPECT_FALSE(qv::AddCursorResources("test/b.cursor", row.text, &error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    // A refused file leaves nothing behind, even where its first line was good: in the row that
    // gives 7101 twice, the hand is not kept either.
    EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(7101)), nullptr);
  }
}

}  // namespace
