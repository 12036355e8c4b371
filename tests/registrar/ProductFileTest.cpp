/*
 * Tests how the product file beside the program is read and what the splash makes of it. Write
 * encodes plain lines and puts them at FilePath; a CProductFile is then opened on that path, or
 * GetProductFile or the splash finds the file there. All tests use this one path, and
 * GetProductFile keeps the object it has found, so a test that changes the file between lookups
 * has to call DeleteProductFile first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "registrar/LanguageProfile.h"
#include "registrar/ProductFile.h"
#include "registrar/RegApp.h"
#include "registrar/SplashDlg.h"
#include "registrar/SystemInfo.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// The ids that the language codes "enu" and "deu" stand for, used to ask for the lists of the
// "lang" lines.
constexpr int kEnglish = 18, kGerman = 11;

std::string FilePath() { return regtest::ProgramDir() + "/" + kProductFileName; }

// With lastLineEnded false the last line is written without its line end, and the reader then
// drops that line.
void Write(const std::vector<std::string>& lines, bool lastLineEnded = true) {
  regtest::WriteFile(FilePath(), regtest::ProductFileBytes(lines, lastLineEnded));
}

std::vector<std::string> List(CProductFile* f, int language) {
  std::vector<std::string> out;
  for (int i = 0; i < f->GetProductCount(language); ++i) out.push_back(f->GetProduct(language, i).c_str());
  return out;
}

// Each row gives the lines, then the expected type, part number, English list and German list. A
// "partNumber" line decides the part number; without one it is taken from the lists. "#default" at
// the head of a list stands for the part number: B in the first row, P in the second. The type is
// trimmed and put in upper case.
TEST(ProductFileTest, PartNumbersAndLanguageLists) {
  struct Row {
    std::vector<std::string> lines;
    const char* type;
    const char* part;
    std::vector<std::string> english, german;
  } rows[] = {
      {{"productType: suite", "lang enu: A B", "lang deu: #default"}, "SUITE", "B", {"A", "B"}, {"B"}},
      {{"partNumber: P", "productType: suite", "lang enu: A B", "lang deu: #default"}, "SUITE", "P", {"A", "B"}, {"P"}},
      {{"lang deu: D1", "lang enu: E1 E2"}, "", "E1", {"E1", "E2"}, {"D1"}},
      {{"lang deu: D1 D2"}, "", "D1", {}, {"D1", "D2"}},
      // Without any part number "#default" removes its language's list.
      {{"lang deu: #default X"}, "", "X", {}, {"X", "X"}},
      {{"lang deu: #default"}, "", "", {}, {}},
      // A "#default" that is not first stays as it is.
      {{"partNumber: P", "lang enu: A #default"}, "", "P", {"A", "#default"}, {}},
      // "lang" lines that name no language, or too short ones, are ignored;
      // runs of blanks separate, tabs do not, empty entries are skipped.
      {{"lang", "lang enu", "lang enu A B", "lang ENU: Z", "lang enu:   A\tB    C  "}, "", "A\tB", {"A\tB", "C"}, {}},
      {{"productName:  Quorvex Suite  ", "productType:\tstandalone ", "klvVersion: 1", "dateOfFileCreation: today",
        "unknown: x", " partNumber: not at the start"},
       "STANDALONE", "", {}, {}},
  };
  for (const Row& r : rows) {
    Write(r.lines);
    CProductFile f(FilePath());
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetProductType(), r.type) << r.lines[0];
    EXPECT_EQ(f.GetPartNumber(), r.part) << r.lines[0];
    EXPECT_EQ(List(&f, kEnglish), r.english) << r.lines[0];
    EXPECT_EQ(List(&f, kGerman), r.german) << r.lines[0];
  }
  // Blanks around a value are removed and those inside it stay.
  Write({"productName:  Quorvex Suite  ", "klvVersion: 1.2", "dateOfFileCreation: today"});
  CProductFile f(FilePath());
  EXPECT_EQ(f.GetProductName(), "Quorvex Suite");
  EXPECT_EQ(f.GetToolVersion(), "1.2");
  EXPECT_EQ(f.GetCreationDate(), "today");
  // A language without a list answers the part number.
  EXPECT_EQ(f.GetProduct(kGerman, 0), "");
  // An index far beyond a missing list also answers the part number, which is empty here because
  // the file names none.
  EXPECT_EQ(f.GetProduct(kEnglish, 5), "");
}

TEST(ProductFileTest, ALastLineWithoutItsLineEndIsDropped) {
  // Only the first line is ended, so its name is the one that counts.
  Write({"productName: First", "productName: Second"}, false);
  CProductFile f(FilePath());
  EXPECT_EQ(f.GetProductName(), "First");
  // The byte after a line end is skipped unread, whatever it is.
  std::string bytes = regtest::ProductFileBytes({"partNumber: P1", "partNumber: P2"});
  // Puts an encoded 'z' behind the first line end. Were that byte read as part of the next line,
  // the line would no longer start with "partNumber" and the answer would stay P1.
  bytes[bytes.find('\x0A') + 1] = 'z' ^ kProductFileKey;
  regtest::WriteFile(FilePath(), bytes);
  CProductFile g(FilePath());
  EXPECT_EQ(g.GetPartNumber(), "P2");
}

TEST(ProductFileTest, TheFileBesideTheProgramIsFoundWhenItCanBeOpened) {
  EXPECT_EQ(GetProductFile(), nullptr);
  // A file that is there but cannot be opened is no product file.
  std::filesystem::create_directory(FilePath());
  EXPECT_EQ(GetProductFile(), nullptr);
  std::filesystem::remove(FilePath());
  // Root can open a file whatever its mode, so the locked case is tried only as another user.
  if (::geteuid() != 0) {
    Write({"productName: Locked"});
    ::chmod(FilePath().c_str(), 0);
    EXPECT_EQ(GetProductFile(), nullptr);
    // The locked file has to go before the next Write, which could not open it either.
    std::filesystem::remove(FilePath());
  }
  Write({"productName: There"});
  CProductFile* f = GetProductFile();
  ASSERT_NE(f, nullptr);
  // The null answers before were not kept, since the file is found as soon as it is there; from
  // then on the same object is returned.
  EXPECT_EQ(GetProductFile(), f);
  EXPECT_EQ(f->GetProductName(), "There");
  // Gives up the kept object, so that a later lookup starts from the disk again.
  DeleteProductFile();
}

// The splash's initialisation fills the record's product list.
TEST(ProductFileTest, TheSplashChoosesTheProducts) {
  // The items are the keys and values expected in the system information record. Arguments from
  // the command line come before the file's list, and a part number of blanks alone counts as
  // none: that row ends with the same items as no file at all, its product name included.
  struct Row {
    std::vector<std::string> lines;  // empty: no product file
    std::vector<CString> arguments;
    std::vector<std::pair<const char*, const char*>> items;
  } rows[] = {
      {{}, {}, {{"numOfProds", "1"}, {"prod1", "ZorvikLexNone"}, {"prodName", "Unknown"}}},
      {{"productType: suite", "productName: Office"},
       {"a", "b"},
       {{"numOfProds", "2"}, {"prod1", "a"}, {"prod2", "b"}, {"prodName", "Office"}}},
      // A suite without listed products takes the file's products.
      {{"productType: suite", "productName: Office", "lang enu: A B"},
       {},
       {{"numOfProds", "2"}, {"prod1", "A"}, {"prod2", "B"}, {"prodName", "Office"}}},
      {{"productName: Tool", "partNumber:  P7 "}, {}, {{"numOfProds", "1"}, {"prod1", "P7"}, {"prodName", "Tool"}}},
      {{"productName: Blank", "partNumber:   "}, {}, {{"numOfProds", "1"}, {"prod1", "ZorvikLexNone"}, {"prodName", "Unknown"}}},
  };
  for (const Row& r : rows) {
    // The record, the kept file object and the file itself outlive a row, so all three are
    // cleared; otherwise a row would see the products of the one before.
    DeleteSystemInfo();
    DeleteProductFile();
    std::filesystem::remove(FilePath());
    if (!r.lines.empty()) Write(r.lines);
    CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
    CRegApp app;
    // The arguments have to be in place before DoModal, because the splash fills the record while
    // it initialises.
    app.m_cmdInfo.m_plainArgs = r.arguments;
    CSplashDlg splash;
    splash.DoModal();
    for (auto [key, value] : r.items) EXPECT_EQ(GetSystemInfo()->GetItem(key), value) << key;
  }
}

// Random bytes, random lines: the reader takes whatever a file holds.
TEST(ProductFileTest, HostileFilesAreReadWithoutHarm) {
  std::mt19937 random(38);
  // Pieces of the real format, so that random lines reach the code behind the keywords and not
  // just the check for them; the last two add high bytes and a zero byte.
  const std::vector<std::string> pieces = {"lang", "lang enu:", "lang deu: ", "#default", "partNumber:", "productType:",
                                           " ", "\t", "A", ":", "\x80\xFF", std::string(1, '\0')};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    // Odd rounds write up to 399 raw bytes. Even rounds write up to 19 encoded lines of at most 7
    // pieces, with the last line end missing at random.
    if (round % 2) {
      for (int i = int(random() % 400); i > 0; --i) bytes += char(random());
    } else {
      std::vector<std::string> lines(random() % 20);
      for (std::string& line : lines)
        for (int k = int(random() % 8); k > 0; --k) line += pieces[random() % pieces.size()];
      bytes = regtest::ProductFileBytes(lines, random() % 2);
    }
    regtest::WriteFile(FilePath(), bytes);
    CProductFile f(FilePath());
    f.Load();
    // Language ids run from 0 to 22, and -1 is what a failed lookup gives. Whatever the file held,
    // a product that is counted is never empty.
    for (int language = -1; language < 23; ++language)
      for (int i = 0; i < f.GetProductCount(language); ++i) EXPECT_FALSE(f.GetProduct(language, i).IsEmpty());
  }
  // A long file is read line by line.
  regtest::WriteFile(FilePath(), regtest::ProductFileBytes(std::vector<std::string>(10000, "lang enu: A B C")));
  CProductFile big(FilePath());
  EXPECT_EQ(big.GetPartNumber(), "B");
  // Repeated "lang" lines for one language add to its list instead of replacing it: 10000 lines of
  // 3 entries make 30000.
  EXPECT_EQ(big.GetProductCount(kEnglish), 30000);
}

}  // namespace
