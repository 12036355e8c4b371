// Archives: little-endian numbers into a memory file and back, and the
// exceptions of a wrong direction or a short file.
#include <gtest/gtest.h>

#include <string>

#include "platform/CArchive.h"

namespace {

void ReadByte(CArchive& ar) {
  BYTE x;
  ar >> x;
}
void ReadDword(CArchive& ar) {
  DWORD x;
  ar >> x;
}
void WriteByte(CArchive& ar) { ar << BYTE(1); }

int CauseOf(void (*action)(CArchive&), CArchive& ar) {
  try {
    action(ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    // The cause is copied out before Delete, because an MFC exception caught by pointer is
    // released by that call.
    e->Delete();
    return cause;
  }
  // -1 stands for "nothing was thrown", so a missing exception fails the comparison with an
  // expected cause.
  return -1;
}

TEST(Archive, NumbersGoOutLittleEndianAndComeBack) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(ar.IsStoring());
    ar << BYTE(0x12) << WORD(0x3456) << DWORD(0x789ABCDE) << LONG(-2);
  }
  // 1 + 2 + 4 + 4 bytes make 11; the LONG -2 is 0xFFFFFFFE and so ends the file as fe ff ff ff.
  // The block above has already ended the storing archive's life.
  EXPECT_EQ(file.Bytes(), std::string("\x12\x56\x34\xde\xbc\x9a\x78\xfe\xff\xff\xff", 11));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  EXPECT_TRUE(ar.IsLoading());
  BYTE b = 0;
  WORD w = 0;
  DWORD d = 0;
  LONG l = 0;
  ar >> b >> w >> d >> l;
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(d, 0x789ABCDEu);
  EXPECT_EQ(l, -2);
  // The four reads above used up the 11 bytes, so a single further byte already runs past the end.
  EXPECT_EQ(CauseOf(ReadByte, ar), CArchiveException::endOfFile);
  EXPECT_EQ(CauseOf(WriteByte, ar), CArchiveException::readOnly);
  CArchive store(&file, CArchive::store);
  EXPECT_EQ(CauseOf(ReadByte, store), CArchiveException::writeOnly);
}

TEST(Archive, AShortFileEndsAReadPartWay) {
  CMemFile file(std::string("\x01\x02\x03", 3));
  CArchive ar(&file, CArchive::load);
  EXPECT_EQ(CauseOf(ReadDword, ar), CArchiveException::endOfFile);
  // Writing over the middle of a file replaces bytes there.
  CMemFile over(std::string("abcdef"));
  over.SeekToBegin();
  char buffer[2];
  over.Read(buffer, 2);
  // The read left the position at 2, so "XY" replaces "cd". The next write starts at 4, replaces
  // "ef" and lengthens the file to 9 bytes.
  over.Write("XY", 2);
  EXPECT_EQ(over.Bytes(), "abXYef");
  over.Write("12345", 5);
  EXPECT_EQ(over.Bytes(), "abXY12345");
}

}  // namespace
