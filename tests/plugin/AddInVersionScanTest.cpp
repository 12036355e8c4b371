// The byte scan of version sections against hostile input: sections cut
// at every length, random bytes, a key cut short, another language's
// block. Each buffer is a heap block of exactly its size, so a read past
// the section is caught by the address sanitizer. The cases are also the
// seeds of the fuzz target (tests/fuzz/seeds-version).
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Libraries.h"
#include "platform/winver.h"
#include "plugin/hosts/AddInHost.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string Scan(const std::string& bytes) {
  // Exactly the section's size: nothing after it is readable.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  return ScanMimeDescription(exact.get(), bytes.size());
}

std::string Seed(const char* name) {
  return qvtest::ReadWholeFile(std::string(QV_SOURCE_DIR) + "/tests/fuzz/seeds-version/" + name);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

const char kFull[] = "application/x-qa-test;qat;Test|a/b;c;d";

}  // namespace

TEST(VersionScan, SeedsGiveTheirDescriptions) {
  EXPECT_EQ(Scan(Seed("whole")), kFull);
  // Texts with empty values (a special build, comments) before the
  // description do not hide it.
  EXPECT_EQ(Scan(Seed("empty-value")), kFull);
  EXPECT_EQ(Scan(Seed("empty-values")), kFull);
  EXPECT_EQ(Scan(Seed("key-cut")), "");
  EXPECT_TRUE(StartsWith(kFull, Scan(Seed("value-cut"))));
  EXPECT_NE(Scan(Seed("value-cut")), "");
  EXPECT_EQ(Scan(Seed("other-language")), "");
  EXPECT_EQ(Scan(Seed("short-key")), "");
  EXPECT_EQ(Scan(""), "");
}

// Every prefix of a real section reads a prefix of its description, or
// nothing.
TEST(VersionScan, SectionsCutAtEveryLength) {
  for (const char* seed : {"whole", "empty-value", "empty-values", "other-language", "short-key"}) {
    const std::string whole = Seed(seed);
    const std::string full = Scan(whole);
    for (size_t n = 0; n <= whole.size(); ++n) {
      const std::string got = Scan(whole.substr(0, n));
      EXPECT_TRUE(StartsWith(full, got)) << seed << " cut at " << n << ": " << got;
    }
  }
}

// Random bytes, with the block's name and keys sown in so the scan gets
// past its first steps; what it reads keeps to its characters.
TEST(VersionScan, RandomBytesReadNothingOutside) {
  const std::string block = std::string("0\0" "4\0" "0\0" "9\0" "0\0" "4\0" "e\0" "4\0", 16);
  const std::string key = std::string("\1\0M\0I\0M\0E\0D\0e\0s\0c\0r\0i\0p\0t\0i\0o\0n\0\0\0", 34);
  std::mt19937 random(57);
  int found = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(random() % 200, '\0');
    for (char& c : bytes) c = char(random() % 4 == 0 ? 0 : random() % 256);
    if (i % 2) bytes.insert(random() % (bytes.size() + 1), block);
    if (i % 3) bytes.insert(bytes.size() - random() % (bytes.size() / 2 + 1), key);
    const std::string got = Scan(bytes);
    if (!got.empty()) ++found;
    for (unsigned char c : got) EXPECT_TRUE(c >= 0x20 ? c < 0x7F : (c >= '\t' && c <= '\r')) << int(c);
  }
  EXPECT_GT(found, 100);
}

namespace {

// Where a library's section table keeps the size of its version section,
// and that size; false when the file has no such section.
bool FindVersionSize(const std::string& bytes, uint64_t* field, uint64_t* size) {
  if (bytes.size() < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > bytes.size()) return false;
  auto header = [&](int i) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
    return s;
  };
  const Elf64_Shdr names = header(eh.e_shstrndx);
  for (int i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr s = header(i);
    if (std::strcmp(bytes.data() + names.sh_offset + s.sh_name, ".qvversion") != 0) continue;
    *field = eh.e_shoff + i * sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_size);
    *size = s.sh_size;
    return true;
  }
  return false;
}

}  // namespace

// A library whose section is cut at any length is scanned without its code
// running; what it declares is a prefix of what the whole section declares.
TEST(VersionScan, LibrariesWithCutSectionsLoadNothing) {
  const std::string folder = qvtest::MakeTempDir("cutversion") + "/";
  const std::string mark = folder + "mark";
  ::setenv("QV_ADDIN_MARK", mark.c_str(), 1);
  const std::string built = std::string(QV_TEST_ADDINS_DIR) + "/qarecord.so";
  const std::string copy = folder + "qacut.so";
  uint64_t field = 0, whole = 0;
  ASSERT_TRUE(FindVersionSize(qvtest::ReadWholeFile(built), &field, &whole));
  std::filesystem::copy_file(built, copy);
  CAddInManager full;
  full.ScanAddIns(CString(folder.c_str()));
  ASSERT_EQ(full.GetAddIns().size(), 1u);
  const std::string description(full.GetAddIns().front()->GetMimeDescription());
  full.UnloadAllModules();
  int kept = 0;
  const int codeBefore = qv::LoadedCodeLibraryCount();
  for (uint64_t n = 0; n < whole; ++n) {
    {
      std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(std::streamoff(field));
      file.write(reinterpret_cast<const char*>(&n), sizeof n);
    }
    CAddInManager manager;
    manager.ScanAddIns(CString(folder.c_str()));
    for (CAddIn* addIn : manager.GetAddIns()) {
      ++kept;
      EXPECT_TRUE(StartsWith(description, std::string(addIn->GetMimeDescription()))) << n;
    }
    manager.UnloadAllModules();
  }
  EXPECT_LT(kept, int(whole));
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  EXPECT_EQ(qvtest::ReadWholeFile(mark), "");
  ::unsetenv("QV_ADDIN_MARK");
  qvtest::RemoveTree(folder);
}
