/*
 * Moves numbers and raw bytes between a CArchive and its CFile, with CMemFile as the file held in
 * memory. The stream operators go through two templates that fix the byte order, then through
 * CArchive's Read and Write, which check the direction before they touch the file. Values carry no
 * tag or length, so a load must ask for the same types in the order they were stored.
 */
#include "platform/CArchive.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

UINT CMemFile::Read(void* buffer, UINT count) {
  size_t n = std::min(size_t(count), m_bytes.size() - std::min(m_position, m_bytes.size()));
  if (n) std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (m_position > m_bytes.size()) m_position = m_bytes.size();
  // Overwrites what lies ahead of the position and appends the rest: with 10 bytes and the
  // position at 8, writing 5 replaces 2 and leaves 13.
  m_bytes.replace(m_position, std::min(size_t(count), m_bytes.size() - m_position), static_cast<const char*>(buffer),
                  count);
  m_position += count;
}

void CArchive::Write(const void* buffer, UINT count) {
  if (IsLoading()) throw new CArchiveException(CArchiveException::readOnly);
  m_file->Write(buffer, count);
}

void CArchive::Read(void* buffer, UINT count) {
  if (IsStoring()) throw new CArchiveException(CArchiveException::writeOnly);
  // On a short read the bytes that were there are already in the buffer and consumed when this
  // throws.
  if (m_file->Read(buffer, count) != count) throw new CArchiveException(CArchiveException::endOfFile);
}

namespace {

template <class T>
void StoreLittleEndian(CArchive& ar, T value) {
  unsigned char bytes[sizeof(T)];
  // Shifting the value instead of copying its memory keeps the order independent of the host:
  // 0x1234 as a WORD gives 34, 12.
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(uint64_t(value) >> (8 * i));
  ar.Write(bytes, sizeof bytes);
}

template <class T>
T LoadLittleEndian(CArchive& ar) {
  unsigned char bytes[sizeof(T)];
  ar.Read(bytes, sizeof bytes);
  uint64_t value = 0;
  // Widened first, since a byte of 0x80 or more shifted by 24 would overflow an int.
  for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(bytes[i]) << (8 * i);
  return static_cast<T>(value);
}

}  // namespace

CArchive& CArchive::operator<<(BYTE value) {
  StoreLittleEndian(*this, value);
  return *this;
}
CArchive& CArchive::operator<<(WORD value) {
  StoreLittleEndian(*this, value);
  return *this;
}
CArchive& CArchive::operator<<(LONG value) {
  StoreLittleEndian(*this, DWORD(value));
  return *this;
}
CArchive& CArchive::operator<<(DWORD value) {
  StoreLittleEndian(*this, value);
  return *this;
}
CArchive& CArchive::operator>>(BYTE& value) {
  value = LoadLittleEndian<BYTE>(*this);
  return *this;
}
CArchive& CArchive::operator>>(WORD& value) {
  value = LoadLittleEndian<WORD>(*this);
  return *this;
}
CArchive& CArchive::operator>>(LONG& value) {
  // If the load throws, value keeps what it held.
  value = LONG(LoadLittleEndian<DWORD>(*this));
  return *this;
}
CArchive& CArchive::operator>>(DWORD& value) {
  value = LoadLittleEndian<DWORD>(*this);
  return *this;
}
