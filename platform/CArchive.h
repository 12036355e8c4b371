// The class library's archives: objects store themselves into a file and
// load themselves back through CObject::Serialize. Numbers go out little-
// endian, as the files of the original platform hold them. A load past the
// end of the file throws a CArchiveException (by pointer; the catcher calls
// Delete).
#pragma once

#include <string>

#include "platform/CException.h"
#include "platform/CObject.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  // At most count bytes from the position on; the number read.
  virtual UINT Read(void* buffer, UINT count) = 0;
  virtual void Write(const void* buffer, UINT count) = 0;
  virtual ULONG GetLength() const = 0;
  virtual void SeekToBegin() = 0;
};

// A file in memory that grows as it is written.
class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  CMemFile() = default;
  explicit CMemFile(std::string bytes) : m_bytes(std::move(bytes)) {}

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONG GetLength() const override { return ULONG(m_bytes.size()); }
  void SeekToBegin() override { m_position = 0; }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
  size_t m_position = 0;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none) : m_cause(cause) {}
  int m_cause;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* file, UINT mode) : m_file(file), m_mode(mode) {}
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_mode & load) != 0; }
  BOOL IsStoring() const { return (m_mode & load) == 0; }
  CFile* GetFile() const { return m_file; }

  // Writing to a loading archive or reading from a storing one throws
  // (readOnly, writeOnly); reading fewer bytes than asked throws endOfFile.
  void Write(const void* buffer, UINT count);
  void Read(void* buffer, UINT count);

  CArchive& operator<<(BYTE value);
  CArchive& operator<<(WORD value);
  CArchive& operator<<(LONG value);
  CArchive& operator<<(DWORD value);
  CArchive& operator>>(BYTE& value);
  CArchive& operator>>(WORD& value);
  CArchive& operator>>(LONG& value);
  CArchive& operator>>(DWORD& value);

 private:
  CFile* m_file;
  UINT m_mode;
};
