// The version block of the built plug-in as a browser reads it from the
// file, without loading the library, and the choice of a plug-in by MIME
// type and extension. Cut, corrupted and foreign files give no block.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/PluginScan.h"
#include "platform/winver.h"

namespace {

namespace fs = std::filesystem;

// Opening at the end makes tellg give the file's size. A file that cannot be opened gives -1,
// which is raised to 0, so the result is an empty vector and the caller has to check the size.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(size_t(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  return bytes;
}

// Truncation matters because tests write one name again and again: a shorter row must not keep the
// tail of the one before. An empty vector leaves an empty file.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where the version section lies in the library file.
struct SectionPlace {
  // Tests add the offset of an Elf64_Shdr field to this to overwrite that field in a copy of the
  // file.
  uint64_t headerAt = 0;  // its entry in the section table
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Walks the section table and compares each name with QV_VERSION_SECTION. The offsets in the
// headers are followed as they stand, so the file must be a whole 64-bit ELF file in this
// machine's byte order. When no name matches, the place comes back all zero, and callers take size
// 0 as not found.
SectionPlace FindVersionSection(const std::vector<char>& file) {
  SectionPlace place;
  Elf64_Ehdr eh;
  // Headers are copied out rather than pointed at, since the bytes of a char vector need not be
  // aligned for these structures.
  std::memcpy(&eh, file.data(), sizeof eh);
  Elf64_Shdr names;
  // e_shstrndx is the table index of the section that holds the names; each sh_name below is an
  // offset into that section.
  std::memcpy(&names, file.data() + eh.e_shoff + eh.e_shstrndx * sizeof(Elf64_Shdr), sizeof names);
  for (int i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr s;
    const uint64_t at = eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr);
    std::memcpy(&s, file.data() + at, sizeof s);
    if (std::strcmp(file.data() + names.sh_offset + s.sh_name, QV_VERSION_SECTION) == 0)
      return {at, s.sh_offset, s.sh_size};
  }
  return place;
}

// The plug-in's version section alone in a small ELF file of the same
// kind: a header, the section names, the section and the section table.
std::vector<char> SmallLibrary(const std::vector<char>& library, const SectionPlace& place) {
  // The offsets into this string are used as sh_name below: 0 is the empty name, .shstrtab starts
  // at 1, and its nine letters and closing zero put the version section's name at 11. Changing the
  // text means changing those numbers.
  const char names[] = "\0.shstrtab\0" QV_VERSION_SECTION;
  // Room for the header, which is written last, once the place of the section table is known.
  std::vector<char> out(sizeof(Elf64_Ehdr));
  Elf64_Ehdr eh;
  // Starting from the library's own header keeps its class, byte order and machine, so that a
  // reader sees the same kind of file.
  std::memcpy(&eh, library.data(), sizeof eh);
  const uint64_t namesAt = out.size();
  out.insert(out.end(), names, names + sizeof names);
  // Rounds up to a multiple of 8, so that 85 becomes 88 and 88 stays as it is.
  out.resize((out.size() + 7) & ~size_t(7));
  const uint64_t sectionAt = out.size();
  out.insert(out.end(), library.begin() + std::ptrdiff_t(place.offset),
             library.begin() + std::ptrdiff_t(place.offset + place.size));
  out.resize((out.size() + 7) & ~size_t(7));
  // Entry 0 stays zero, as ELF reserves it; its name is the empty string at offset 0, so it never
  // matches the version section.
  Elf64_Shdr table[3] = {};
  table[1].sh_name = 1;
  table[1].sh_type = SHT_STRTAB;
  table[1].sh_offset = namesAt;
  table[1].sh_size = sizeof names;
  table[2].sh_name = 11;
  table[2].sh_type = SHT_PROGBITS;
  table[2].sh_offset = sectionAt;
  table[2].sh_size = place.size;
  // The segments are not carried over, so the header must not point to a program header table.
  eh.e_phoff = 0;
  eh.e_phnum = 0;
  eh.e_shoff = out.size();
  eh.e_shnum = 3;
  eh.e_shstrndx = 1;
  out.insert(out.end(), reinterpret_cast<char*>(table), reinterpret_cast<char*>(table) + sizeof table);
  std::memcpy(out.data(), &eh, sizeof eh);
  return out;
}

// Each test starts from library_, the small file made from the built plug-in, and damages copies
// of it. The folder's name holds the process number, so test processes running at the same time do
// not share files. A failed assertion in SetUp skips the test's body, so the bodies may rely on a
// section that was found and is not empty.
class PluginFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-files-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    const std::vector<char> library = ReadAll(QV_PLUGIN_LIBRARY);
    ASSERT_GT(library.size(), sizeof(Elf64_Ehdr));
    const SectionPlace place = FindVersionSection(library);
    ASSERT_GT(place.size, 0u) << "the built plug-in has no version section";
    library_ = SmallLibrary(library, place);
    // Looked up again because the section lies elsewhere in the small file. Finding it with the
    // same size also shows that the names and the table just built agree.
    place_ = FindVersionSection(library_);
    ASSERT_EQ(place_.size, place.size);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = dir_ + "/" + name;
    WriteAll(path, bytes);
    return path;
  }

  static std::string Query(const std::vector<unsigned char>& block, const char* path) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block.data(), path, &value, &length)) return "<none>";
    return std::string(static_cast<const char*>(value));
  }

  std::string dir_;
  std::vector<char> library_;
  // Offsets into library_, not into the built plug-in.
  SectionPlace place_;
};

TEST_F(PluginFilesTest, TheBuiltPluginDeclaresItsTypesExtensionsAndNames) {
  // Starts at 1 so that the check for 0 below shows the call has set it.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSize(QV_PLUGIN_LIBRARY, &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfo(QV_PLUGIN_LIBRARY, handle, size, block.data()));
  // The three lists are split at "|" and belong together by position: the second type,
  // application/x-latex, has the second extensions, latex and ltx. The paths here and below differ
  // in case on purpose, as keys are found in any case.
  EXPECT_EQ(Query(block, "\\StringFileInfo\\040904e4\\MIMEType"),
            "application/x-tex|application/x-latex|application/x-quorvex|text/mathml|text/mathml-quorvex");
  EXPECT_EQ(Query(block, "\\StringFileInfo\\040904E4\\FileExtents"), "tex,bbl|latex,ltx|qvx|mml|mml");
  EXPECT_EQ(Query(block, "\\stringfileinfo\\040904e4\\fileopenname"),
            "Zorvik quorvex TeX files (*.tex,*.bbl)|Zorvik quorvex LaTeX Files (*.latex,*.ltx)|Zorvik quorvex Files "
            "(*.qvx)|Mathematical Markup Language Files (*.mml)|Mathematical Markup Language Files for Zorvik "
            "quorvex (*.mml)");
  EXPECT_EQ(Query(block, "\\StringFileInfo\\040904e4\\NoSuchKey"), "<none>");
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwSignature, 0xFEEF04BDu);
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const unsigned char*>(value);
  // Two 16-bit words, low byte first: the language, then the code page. Together they spell the
  // 040904e4 in the string paths above.
  EXPECT_EQ(pair[0] | (pair[1] << 8), 0x0409);
  EXPECT_EQ(pair[2] | (pair[3] << 8), 0x04E4);
  // A buffer too small is refused rather than overrun.
  std::vector<unsigned char> small(size - 1);
  EXPECT_FALSE(GetFileVersionInfo(QV_PLUGIN_LIBRARY, 0, size - 1, small.data()));
}

TEST_F(PluginFilesTest, CutForeignAndThirtyTwoBitFilesHaveNoVersionBlock) {
  // The small library reads like the plug-in; the rows damage it.
  qvhost::PluginInfo whole;
  // The undamaged file must be accepted first; otherwise the refusals below could come from the
  // way the small file is built.
  ASSERT_TRUE(qvhost::ReadPluginInfo(Write("libnpwhole.so", library_), whole));
  EXPECT_EQ(whole.mimeTypes.size(), 5u);
  Elf64_Ehdr eh;
  std::memcpy(&eh, library_.data(), sizeof eh);
  std::vector<char> elf32 = library_;
  elf32[EI_CLASS] = ELFCLASS32;
  std::vector<char> bigEndian = library_;
  bigEndian[EI_DATA] = ELFDATA2MSB;
  std::vector<char> sectionBeyond = library_;  // the entry says the section lies past the end
  // An offset equal to the file's size is the first one past its last byte.
  uint64_t far = library_.size();
  std::memcpy(sectionBeyond.data() + place_.headerAt + offsetof(Elf64_Shdr, sh_offset), &far, sizeof far);
  std::vector<char> hugeSize = library_;
  // This is 2^64 - 9, so that offset plus size wraps round: with an offset of 88 the sum is 79,
  // which a plain comparison with the file's size would let through.
  uint64_t huge = ~uint64_t(0) - 8;
  std::memcpy(hugeSize.data() + place_.headerAt + offsetof(Elf64_Shdr, sh_size), &huge, sizeof huge);
  std::vector<char> blockTooLong = library_;  // the block claims more than its section
  // The block opens with its own length in 16 bits, hence the cap; a section of 1000 bytes gets a
  // claim of 1004.
  const uint16_t claimed = uint16_t(std::min<uint64_t>(place_.size + 4, 0xFFFF));
  std::memcpy(blockTooLong.data() + place_.offset, &claimed, sizeof claimed);

  // The first cut leaves 40 of the header's 64 bytes, the second 10 bytes of the section table.
  // The third also loses the whole table, which lies after the version section.
  struct Row {
    const char* what;
    std::vector<char> bytes;
  } rows[] = {
      {"cut in the header", std::vector<char>(library_.begin(), library_.begin() + 40)},
      {"cut in the section table",
       std::vector<char>(library_.begin(), library_.begin() + std::ptrdiff_t(eh.e_shoff + 10))},
      {"cut in the version section",
       std::vector<char>(library_.begin(), library_.begin() + std::ptrdiff_t(place_.offset + place_.size / 2))},
      {"not ELF", std::vector<char>{'h', 'e', 'l', 'l', 'o', '\n'}},
      {"empty", std::vector<char>{}},
      {"32-bit ELF", elf32},
      {"the other byte order", bigEndian},
      {"section beyond the file", sectionBeyond},
      {"section of a huge size", hugeSize},
      {"block longer than its section", blockTooLong},
  };
  for (const Row& r : rows) {
    const std::string path = Write("libnpcase.so", r.bytes);
    DWORD handle = 0;
    // Both readers must refuse the file: the version call by size 0, ReadPluginInfo by false.
    EXPECT_EQ(GetFileVersionInfoSize(path.c_str(), &handle), 0u) << r.what;
    qvhost::PluginInfo info;
    EXPECT_FALSE(qvhost::ReadPluginInfo(path, info)) << r.what;
  }
  EXPECT_EQ(GetFileVersionInfoSize((dir_ + "/missing.so").c_str(), nullptr), 0u);
  EXPECT_EQ(GetFileVersionInfoSize(dir_.c_str(), nullptr), 0u);  // a folder
  EXPECT_EQ(GetFileVersionInfoSize(nullptr, nullptr), 0u);
}

// Random damage to the version block is either refused or read within its
// bounds (the sanitizers watch every read).
TEST_F(PluginFilesTest, DamagedVersionBlocksAreRefusedOrReadWithinBounds) {
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(20240601);
  const char* keys[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904e4\\MIMEType",
                        "\\StringFileInfo\\040904e4\\FileExtents", "\\StringFileInfo"};
  int refused = 0, read = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<char> bytes = library_;
    const int changes = 1 + int(random() % 8);
    // Only bytes inside the version section change, so the ELF headers around it stay valid and
    // the damage reaches the code that reads the block.
    for (int c = 0; c < changes; ++c) bytes[place_.offset + random() % place_.size] = char(random());
    const std::string path = Write("libnpdamaged.so", bytes);
    const DWORD size = GetFileVersionInfoSize(path.c_str(), nullptr);
    if (!size) {
      ++refused;
      continue;
    }
    std::vector<unsigned char> block(size);
    // Once a size has been given, reading the block must succeed; a refusal belongs to the size
    // call.
    ASSERT_TRUE(GetFileVersionInfo(path.c_str(), 0, size, block.data()));
    for (const char* key : keys) {
      void* value = nullptr;
      UINT length = 0;
      // Damage may have destroyed the key, so not finding it is a valid answer.
      if (!VerQueryValue(block.data(), key, &value, &length)) continue;
      auto* p = static_cast<unsigned char*>(value);
      ASSERT_GE(p, block.data());
      // The value may end exactly where the block ends, but not beyond it.
      ASSERT_LE(p + length, block.data() + block.size()) << key;
    }
    ++read;
  }
  EXPECT_GT(refused + read, 0);
}

TEST_F(PluginFilesTest, PluginsAreChosenByTypeOrByTheirFirstEntryNamingTheExtension) {
  Write("libNPQUORVX.so", library_);
  Write("npnothing.so", std::vector<char>{'x'});             // a plug-in name but no version block
  Write("other.so", library_);                             // not a plug-in's name
  Write("NPSECOND.SO", library_);                          // any case
  // Of the four files two count, as the comments beside them tell, and the folder that does not
  // exist adds nothing and is no error.
  const std::vector<qvhost::PluginInfo> plugins = qvhost::ScanPlugins({dir_, dir_ + "/missing"});
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(fs::path(plugins[0].path).filename(), "NPSECOND.SO");  // by name: upper case sorts first
  EXPECT_EQ(plugins[1].mimeTypes.size(), 5u);
  EXPECT_EQ(plugins[1].extents.size(), 5u);
  EXPECT_EQ(plugins[1].openNames.size(), 5u);

  // Both plug-ins carry the same block, so the rows check the type and not which plug-in is
  // chosen. The extension mml stands in the fourth and fifth entries, and the fourth, text/mathml,
  // wins; LTX and Latex show that case does not matter.
  struct Row {
    const char* extension;
    const char* type;  // null: no plug-in
  } rows[] = {{"mml", "text/mathml"}, {"LTX", "application/x-latex"}, {"tex", "application/x-tex"},
              {"bbl", "application/x-tex"}, {"Latex", "application/x-latex"}, {"qvx", "application/x-quorvex"},
              {"xyz", nullptr}, {"", nullptr}};
  for (const Row& r : rows) {
    std::string type;
    const qvhost::PluginInfo* p = qvhost::FindPluginForExtension(plugins, r.extension, &type);
    if (!r.type) {
      EXPECT_EQ(p, nullptr) << r.extension;
      continue;
    }
    ASSERT_NE(p, nullptr) << r.extension;
    EXPECT_EQ(type, r.type) << r.extension;
  }
  std::string type;
  EXPECT_NE(qvhost::FindPluginForType(plugins, "TEXT/MathML-Quorvex", &type), nullptr);
  // The type comes back as the plug-in declares it, not in the spelling asked for.
  EXPECT_EQ(type, "text/mathml-quorvex");
  EXPECT_EQ(qvhost::FindPluginForType(plugins, "text/html", &type), nullptr);

  ::setenv("QVVIEW_PLUGIN_PATH", (dir_ + ":/nonexistent").c_str(), 1);
  // The variable is split at the colon in its order, and a folder that does not exist stays in the
  // list; ScanPlugins is what passes over it.
  EXPECT_EQ(qvhost::PluginFolders(), (std::vector<std::string>{dir_, "/nonexistent"}));
  ::unsetenv("QVVIEW_PLUGIN_PATH");
  // With the variable gone there is a single default folder, its path going through "/../lib".
  ASSERT_EQ(qvhost::PluginFolders().size(), 1u);
  EXPECT_NE(qvhost::PluginFolders()[0].find("/../lib"), std::string::npos);
}

}  // namespace
