/*
 * Reads the scrambled product file and answers questions about it. Load takes the file line by
 * line, and CreateProductKeyHandler picks by the line's key a small handler that stores the value
 * in the CProductFile. What depends on the whole file, the fallback part number and the "#default"
 * entries, is settled after the last line. The name, type and part number getters trigger the
 * reading, but the language list queries do not, so one of those getters or Load must come first.
 * One shared instance lives in Current() until it is deleted.
 */
#include "registrar/ProductFile.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/ProgramFolder.h"
#include "platform/ResetRegistry.h"
#include "registrar/LanguageProfile.h"

namespace {

constexpr int kEnglish = 18;
constexpr char kDefaultEntry[] = "#default";

std::unique_ptr<CProductFile>& Current() {
  static std::unique_ptr<CProductFile> file;
  static bool registered = false;
  if (!registered) {
    // Set before registering, so that a call of Current() from within the registration would not
    // register again.
    registered = true;
    qv::RegisterReset("registrar.productfile", [] { Current().reset(); });
  }
  return file;
}

bool StartsWith(const CString& line, const char* key) { return std::strncmp(line.c_str(), key, std::strlen(key)) == 0; }

// The rest of the line after the key, white space trimmed at both ends.
CString ValueAfter(const CString& line, const char* key) {
  // Relies on the line starting with the key, which CreateProductKeyHandler has checked before it
  // makes the handler.
  CString value = line.Mid(int(std::strlen(key)));
  value.Trim();
  return value;
}

class CToolVersionHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  void Apply(CProductFile* f) override { f->SetToolVersion(ValueAfter(m_line, "klvVersion:")); }
};

class CCreationDateHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  void Apply(CProductFile* f) override { f->SetCreationDate(ValueAfter(m_line, "dateOfFileCreation:")); }
};

class CProductNameHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  void Apply(CProductFile* f) override { f->SetProductName(ValueAfter(m_line, "productName:")); }
};

class CProductTypeHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  void Apply(CProductFile* f) override {
    CString type = ValueAfter(m_line, "productType:");
    type.MakeUpper();
    f->SetProductType(type);
  }
};

class CPartNumberHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  void Apply(CProductFile* f) override { f->SetPartNumber(ValueAfter(m_line, "partNumber:")); }
};

// "lang xxx: A B ...": the language's name at characters 5 to 7, its
// colon at 8, then part numbers separated by blanks (tabs do not separate).
class CLanguageHandler : public CProductKeyHandler {
 public:
  using CProductKeyHandler::CProductKeyHandler;
  // Example: "lang enu: A  B" takes "enu" from position 5, finds the colon at 8 and adds the
  // entries A and B; the double blank yields no empty entry.
  void Apply(CProductFile* f) override {
    // A line too short for its name and colon names no language.
    if (m_line.GetLength() < 9 || m_line[8] != ':') return;
    // A name no language has gives -1, and its entries are then kept under that key.
    int language = LookupLanguageId(m_line.Mid(5, 3));
    CString rest = m_line.Mid(9);
    rest.TrimLeft(' ');
    // The added blank ends the last entry too, so Find succeeds in each turn and the loop shortens
    // the text until nothing is left.
    rest += ' ';
    while (!rest.IsEmpty()) {
      int blank = rest.Find(' ');
      CString entry = rest.Left(blank);
      // Empty only when nothing followed the colon and the added blank is all there is.
      if (!entry.IsEmpty()) f->AddLanguageEntry(language, entry);
      rest = rest.Mid(blank + 1);
      rest.TrimLeft(' ');
    }
  }
};

}  // namespace

// No key is the beginning of another, so the order of the tests does not matter. The comparison is
// case-sensitive and allows nothing before the key.
std::unique_ptr<CProductKeyHandler> CreateProductKeyHandler(const CString& line) {
  if (StartsWith(line, "klvVersion:")) return std::make_unique<CToolVersionHandler>(line);
  if (StartsWith(line, "dateOfFileCreation:")) return std::make_unique<CCreationDateHandler>(line);
  if (StartsWith(line, "productName:")) return std::make_unique<CProductNameHandler>(line);
  if (StartsWith(line, "productType:")) return std::make_unique<CProductTypeHandler>(line);
  if (StartsWith(line, "partNumber:")) return std::make_unique<CPartNumberHandler>(line);
  if (StartsWith(line, "lang")) return std::make_unique<CLanguageHandler>(line);
  return nullptr;
}

CProductFile::CProductFile(const CString& path) : path_(path) {
  struct stat st{};
  // Only a regular file is a product file (a folder of that name is none).
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) file_ = std::fopen(path.c_str(), "rb");
}

CProductFile::~CProductFile() {
  if (file_) std::fclose(file_);
}

bool CProductFile::ReadProductLine(CString* line) {
  line->Empty();
  if (!file_) return false;
  // The line end is looked for in the raw byte, before unscrambling. c is an int so that a 0xFF
  // byte is not taken for EOF. Example: the raw byte 0x6B becomes 0x61, "a".
  int c;
  while ((c = std::fgetc(file_)) != EOF && c != 0x0A) *line += char(BYTE(c) ^ kProductFileKey);
  if (c != 0x0A) return false;
  // The byte after the line end is a filler.
  std::fgetc(file_);
  return true;
}

void CProductFile::Load() {
  if (loaded_) return;
  CString line;
  while (ReadProductLine(&line))
    if (auto handler = CreateProductKeyHandler(line)) handler->Apply(this);
  // Decided only now because a partNumber line may come after the language lists. The candidates
  // were noted by AddLanguageEntry.
  if (partNumber_.IsEmpty()) partNumber_ = !firstEnglishPartNumber_.IsEmpty() ? firstEnglishPartNumber_ : firstPartNumber_;
  for (auto it = lists_.begin(); it != lists_.end();) {
    std::vector<CString>& entries = it->second;
    if (!entries.empty() && entries.front() == kDefaultEntry) {
      // With no part number to put in, the whole list goes, and the language then answers as one
      // without a list. erase returns the next element, hence the continue past the increment.
      if (partNumber_.IsEmpty()) {
        it = lists_.erase(it);
        continue;
      }
      entries.front() = partNumber_;
    }
    ++it;
  }
  loaded_ = 1;
  // Closing also makes IsOpen false from here on, so that question is meaningful only before the
  // reading.
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void CProductFile::AddLanguageEntry(int languageId, const CString& entry) {
  // Entries are candidates for the part number only as long as no partNumber line has supplied
  // one, and the placeholder is never a candidate.
  if (partNumber_.IsEmpty() && entry != kDefaultEntry) {
    if (firstPartNumber_.IsEmpty())
      firstPartNumber_ = entry;
    else if (firstEnglishPartNumber_.IsEmpty() && languageId == kEnglish)
      firstEnglishPartNumber_ = entry;
  }
  lists_[languageId].push_back(entry);
}

CString CProductFile::GetProductName() {
  Load();
  return productName_;
}

CString CProductFile::GetProductType() {
  Load();
  return productType_;
}

CString CProductFile::GetPartNumber() {
  Load();
  return partNumber_;
}

int CProductFile::GetProductCount(int languageId) const {
  auto it = lists_.find(languageId);
  return it == lists_.end() ? 0 : int(it->second.size());
}

CString CProductFile::GetProduct(int languageId, int position) const {
  auto it = lists_.find(languageId);
  // A language without a list answers the part number, although its count is 0; a position outside
  // an existing list answers an empty string.
  if (it == lists_.end()) return partNumber_;
  if (position < 0 || size_t(position) >= it->second.size()) return CString();
  return it->second[size_t(position)];
}

CProductFile* GetProductFile() {
  auto& current = Current();
  // The file is opened once and kept. Its contents are not read here but by the first getter that
  // needs them.
  if (current) return current.get();
  // The program's own folder is where the system finds the program first.
  CString path = qv::GetProgramFolder() + kProductFileName;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  auto file = std::make_unique<CProductFile>(path);
  // A file that is there but cannot be opened is no product file.
  if (!file->IsOpen()) return nullptr;
  current = std::move(file);
  return current.get();
}

// Pointers handed out by GetProductFile are invalid after this; its next call opens the file
// afresh.
void DeleteProductFile() { Current().reset(); }
