// The product file an installation may place beside the program
// ("przorvikreg.dat"): the product's name, type and part number and, per
// language, the part numbers of the products installed. Each line's bytes
// are exclusive-or'ed with kProductFileKey and end with a raw 0x0A and one
// filler byte; the last line without its 0x0A is dropped. Lines:
//
//   klvVersion: ...          kept
//   dateOfFileCreation: ...  kept
//   productName: ...
//   productType: ...         kept in upper case
//   partNumber: ...          also the default of the language lists
//   lang xxx: A B ...        the part numbers of language xxx ("enu"),
//                            "#default" standing for the part number
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/CString.h"

class CProductFile;

// The scrambling constant. With 0x0A only a NUL byte of text could become
// the raw line end, and text holds none.
inline constexpr BYTE kProductFileKey = 0x0A;
inline constexpr char kProductFileName[] = "przorvikreg.dat";

// Stores the value of one line in the product file.
class CProductKeyHandler {
 public:
  explicit CProductKeyHandler(const CString& line) : m_line(line) {}
  virtual ~CProductKeyHandler() = default;
  virtual void Apply(CProductFile* file) = 0;

 protected:
  CString m_line;
};

// The handler of the line's key, or null for a line no key starts.
std::unique_ptr<CProductKeyHandler> CreateProductKeyHandler(const CString& line);

class CProductFile {
 public:
  // Opens the file for reading; IsOpen says whether that worked.
  explicit CProductFile(const CString& path);
  virtual ~CProductFile();
  CProductFile(const CProductFile&) = delete;
  CProductFile& operator=(const CProductFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const CString& GetPath() const { return path_; }

  // These read the file on first use.
  CString GetProductName();
  CString GetProductType();
  CString GetPartNumber();
  // The list of a language as the read left it: its length, and an entry
  // (the part number for a language without a list).
  int GetProductCount(int languageId) const;
  CString GetProduct(int languageId, int position) const;

  // Reads every line once and closes the file.
  void Load();

  // What the key handlers store.
  void SetToolVersion(const CString& v) { toolVersion_ = v; }
  void SetCreationDate(const CString& v) { creationDate_ = v; }
  void SetProductName(const CString& v) { productName_ = v; }
  void SetProductType(const CString& v) { productType_ = v; }
  void SetPartNumber(const CString& v) { partNumber_ = v; }
  CString GetToolVersion() const { return toolVersion_; }
  CString GetCreationDate() const { return creationDate_; }
  void AddLanguageEntry(int languageId, const CString& entry);

 private:
  // The next line, unscrambled; false at the end (or a last line without
  // its 0x0A).
  bool ReadProductLine(CString* line);

  CString path_;
  std::FILE* file_ = nullptr;
  int loaded_ = 0;
  CString firstPartNumber_;
  CString firstEnglishPartNumber_;
  CString toolVersion_;
  CString creationDate_;
  CString productName_;
  CString productType_;
  CString partNumber_;
  std::map<int, std::vector<CString>> lists_;
};

// The product file beside the program, or null when there is none or it
// cannot be opened (then the next call looks again). The exit clean-up
// deletes it with DeleteProductFile.
CProductFile* GetProductFile();
void DeleteProductFile();
