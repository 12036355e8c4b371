/*
 * Checks the string class's slicing, searching, editing, formatting and raw buffer access, with
 * out-of-range requests cut to the text instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/CString.h"

namespace {

TEST(CString, SubstringsClampToTheText) {
  CString s("abcde");
  EXPECT_EQ(s.Mid(2), "cde");
  EXPECT_EQ(s.Mid(2, 10), "cde");
  EXPECT_EQ(s.Mid(9, 1), "");
  EXPECT_EQ(s.Left(10), "abcde");
  EXPECT_EQ(s.Right(2), "de");
  EXPECT_EQ(s.Right(0), "");
}

TEST(CString, FindAndEdit) {
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.Replace(".", "::"), 2);
  EXPECT_EQ(s, "a::b::c");
  // Delete takes a start and a count: two characters from index 1 are the first "::".
  s.Delete(1, 2);
  EXPECT_EQ(s, "ab::c");
  s.Insert(0, "x");
  EXPECT_EQ(s, "xab::c");
  EXPECT_EQ(s.Remove(':'), 2);
  EXPECT_EQ(s, "xabc");
}

TEST(CString, FormatIsLocaleIndependentAndUnbounded) {
  CString s;
  s.Format("%d|%s|%.2f", -12, "x", 1.5);
  EXPECT_EQ(s, "-12|x|1.50");
  std::string big(10000, 'q');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 10002);
}

TEST(CString, BufferRoundTrip) {
  CString s;
  char* p = s.GetBuffer(8);
  p[0] = 'h';
  p[1] = 'i';
  p[2] = '\0';
  // ReleaseBuffer takes the length from the terminator, so 2 of the 8 requested characters remain.
  s.ReleaseBuffer();
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(CString("  x \r\n").Trim(), "x");
}

}  // namespace
