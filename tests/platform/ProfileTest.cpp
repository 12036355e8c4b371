#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Profile.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own settings folder.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("QUORVEX_CONFIG_HOME");
    dir_ = qvtest::MakeTempDir("qvtest-profile-");
    ::setenv("QUORVEX_CONFIG_HOME", dir_.c_str(), 1);
    SetProfileKey("Zorvik", "TestApp");
  }
  void TearDown() override {
    ::setenv("QUORVEX_CONFIG_HOME", saved_.c_str(), 1);
    SetProfileKey("Zorvik", "NPQUORVX");
    qv::SetSettingsSettleTime(-1);
    qvtest::RemoveTree(dir_);
  }
  std::string dir_, saved_;
};

TEST_F(ProfileTest, FileIsChosenByFolderMakerAndApplication) {
  EXPECT_EQ(qv::ProfilePath(), dir_ + "/Zorvik/TestApp.ini");
  ::unsetenv("QUORVEX_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(qv::ProfilePath(), "/xdg/Zorvik/TestApp.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  // HOME may be unset where the tests run; give it one for this case.
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(qv::ProfilePath(), "/home/someone/.config/Zorvik/TestApp.ini");
  if (home) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
  ::setenv("QUORVEX_CONFIG_HOME", dir_.c_str(), 1);
}

TEST_F(ProfileTest, ValuesRoundTripAndDefaultsApply) {
  EXPECT_EQ(GetProfileString("Fonts", "Math", "Times New Roman"), "Times New Roman");
  EXPECT_EQ(GetProfileString("Fonts", "Math"), "");
  EXPECT_EQ(GetProfileInt("Settings", "ReportParseErrors", 7), 7u);
  ASSERT_TRUE(WriteProfileString("Fonts", "Math", "Symbol"));
  ASSERT_TRUE(WriteProfileInt("Settings", "ReportParseErrors", 2));
  ASSERT_TRUE(WriteProfileInt("Settings", "Offset", -15));
  ASSERT_TRUE(WriteProfileString("Fonts", "Math", "Arial"));  // replaces
  EXPECT_EQ(GetProfileString("fonts", "MATH", nullptr), "Arial");  // names match without case
  EXPECT_EQ(GetProfileInt("Settings", "ReportParseErrors", 0), 2u);
  EXPECT_EQ(int(GetProfileInt("Settings", "Offset", 0)), -15);
  EXPECT_EQ(ReadFile(qv::ProfilePath()), "[Fonts]\nMath=Arial\n[Settings]\nReportParseErrors=2\nOffset=-15\n");
}

// The file keeps the addresses of followed links: only its user may read
// it. A new folder and file are private, an old readable folder and file
// become private at the next write, and no temporary file stays behind.
TEST_F(ProfileTest, TheFileAndItsFolderArePrivateToTheUser) {
  namespace fs = std::filesystem;
  auto mode = [](const std::string& path) { return int(fs::status(path).permissions() & fs::perms::all); };
  const std::string folder = dir_ + "/Zorvik";
  ASSERT_TRUE(WriteProfileString("Bookmark", "URL", "file:///d/a.tex"));
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(qv::ProfilePath()), 0600);
  fs::permissions(folder, fs::perms(0755));
  fs::permissions(qv::ProfilePath(), fs::perms(0644));
  ASSERT_TRUE(WriteProfileString("Bookmark", "label", "goal"));
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(qv::ProfilePath()), 0600);
  EXPECT_EQ(ReadFile(qv::ProfilePath()), "[Bookmark]\nURL=file:///d/a.tex\nlabel=goal\n");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) ++entries, (void)entry;
  EXPECT_EQ(entries, 1);
}

// Which file the path names now, and when it was last written.
struct FileIdentity {
  ino_t inode = 0;
  timespec written{};
  bool operator==(const FileIdentity& o) const {
    return inode == o.inode && written.tv_sec == o.written.tv_sec && written.tv_nsec == o.written.tv_nsec;
  }
};

FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim};
}

// Saving settings that did not change (as every exit saves them all) leaves
// the file as it is: no new file replaces it. What changes the text still
// writes it.
TEST_F(ProfileTest, WritesThatChangeNothingLeaveTheFileAlone) {
  const std::string path = qv::ProfilePath();
  ASSERT_TRUE(WriteProfileString("Fonts", "Math", "Symbol"));
  ASSERT_TRUE(WriteProfileString("Settings", "Size", "12"));
  struct Row {
    const char* section;
    const char* entry;
    const char* value;
    bool rewrites;
  };
  const Row rows[] = {
      {"Fonts", "Math", "Symbol", false},
      {"fonts", "MATH", " Symbol ", false},  // names without case, the value trimmed
      {"Fonts", "Missing", nullptr, false},  // an absent key removed
      {"Absent", "Key", nullptr, false},     // a key of an absent section removed
      {"Absent", nullptr, nullptr, false},   // an absent section removed
      {"Settings", "Size", "12", false},
      {"Fonts", "Math", "Arial", true},
      {"Fonts", "Math", "", true},
      {"Fonts", "Text", "Arial", true},
      {"Settings", "Size", nullptr, true},
      {"Fonts", nullptr, nullptr, true},
  };
  for (const Row& r : rows) {
    const std::string label = std::string(r.section) + "/" + (r.entry ? r.entry : "(section)") + "=" +
                              (r.value ? r.value : "(removed)");
    const FileIdentity before = IdentityOf(path);
    const std::string text = ReadFile(path);
    ASSERT_NE(before.inode, ino_t(0)) << label;
    ASSERT_TRUE(WriteProfileString(r.section, r.entry, r.value)) << label;
    EXPECT_EQ(!(IdentityOf(path) == before), r.rewrites) << label;
    if (!r.rewrites) EXPECT_EQ(ReadFile(path), text) << label;
  }
  EXPECT_EQ(ReadFile(path), "[Settings]\n");
}

// A write that changes nothing still makes an old readable file and its
// folder private, as a rewrite would.
TEST_F(ProfileTest, AnUnchangedWriteStillMakesTheFilePrivate) {
  namespace fs = std::filesystem;
  auto mode = [](const std::string& path) { return int(fs::status(path).permissions() & fs::perms::all); };
  ASSERT_TRUE(WriteProfileString("Bookmark", "URL", "file:///d/a.tex"));
  const std::string folder = dir_ + "/Zorvik";
  fs::permissions(folder, fs::perms(0755));
  fs::permissions(qv::ProfilePath(), fs::perms(0644));
  const FileIdentity before = IdentityOf(qv::ProfilePath());
  ASSERT_TRUE(WriteProfileString("Bookmark", "URL", "file:///d/a.tex"));
  EXPECT_TRUE(IdentityOf(qv::ProfilePath()) == before);
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(qv::ProfilePath()), 0600);
}

// Removing what a missing file does not hold makes no file.
TEST_F(ProfileTest, RemovingFromAMissingFileMakesNone) {
  ASSERT_TRUE(WriteProfileString("Absent", nullptr, nullptr));
  ASSERT_TRUE(WriteProfileString("Absent", "Key", nullptr));
  EXPECT_FALSE(std::filesystem::exists(qv::ProfilePath()));
}

TEST_F(ProfileTest, IntegersReadTheirLeadingDigits) {
  struct Row {
    const char* text;
    int value;
  };
  const Row rows[] = {{"12", 12}, {"12px", 12}, {"-3", -3}, {"+4", 4}, {"abc", 0}, {"", 0}};
  for (const Row& r : rows) {
    WriteProfileString("S", "k", r.text);
    EXPECT_EQ(int(GetProfileInt("S", "k", 99)), r.value) << "text: " << r.text;
  }
}

TEST_F(ProfileTest, RemovingKeysAndSectionsKeepsOtherLines) {
  std::string path = qv::ProfilePath();
  WriteProfileString("A", "x", "1");
  {
    std::ofstream out(path, std::ios::app);
    out << "; a comment\n[B]\ny = 2 \n";
  }
  EXPECT_EQ(GetProfileString("B", "y"), "2");
  ASSERT_TRUE(WriteProfileString("A", "x", nullptr));
  EXPECT_EQ(GetProfileString("A", "x", "gone"), "gone");
  ASSERT_TRUE(WriteProfileString("B", nullptr, nullptr));
  EXPECT_EQ(GetProfileString("B", "y", "gone"), "gone");
  EXPECT_EQ(ReadFile(path), "[A]\n; a comment\n");
}

TEST_F(ProfileTest, TextsThatWouldCorruptTheFileAreRefused) {
  EXPECT_FALSE(WriteProfileString("Settings", "Name", "one\n[Evil]\nx=1"));
  EXPECT_FALSE(WriteProfileString("Settings", "a=b", "1"));
  EXPECT_FALSE(WriteProfileString("Set]tings", "a", "1"));
  EXPECT_FALSE(WriteProfileString("Settings", "", "1"));
  EXPECT_FALSE(WriteProfileString(nullptr, "a", "1"));
  EXPECT_EQ(GetProfileString("Evil", "x", "none"), "none");
  EXPECT_EQ(GetProfileString("Settings", "Name", "none"), "none");
}

}  // namespace

// The documents folder: the XDG entry when its folder exists, else
// ~/Documents when it exists, else the home folder.
TEST_F(ProfileTest, TheDocumentsFolderFollowsTheUserFolders) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  const std::string fakeHome = dir_ + "/home";
  std::filesystem::create_directories(fakeHome + "/.config");
  ::setenv("HOME", (fakeHome + "/").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(qv::DocumentsFolder(), fakeHome);
  std::filesystem::create_directories(fakeHome + "/Documents");
  EXPECT_EQ(qv::DocumentsFolder(), fakeHome + "/Documents");
  struct Case {
    std::string line;
    std::string expected;
  };
  std::filesystem::create_directories(fakeHome + "/Dokumente");
  std::filesystem::create_directories(dir_ + "/papers");
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"", fakeHome + "/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"" + dir_ + "/papers\"", dir_ + "/papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/missing\"", fakeHome + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative\"", fakeHome + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente", fakeHome + "/Documents"},  // unterminated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(fakeHome + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         << c.line << "\n";
    EXPECT_EQ(qv::DocumentsFolder(), c.expected);
  }
  ::setenv("HOME", savedHome.c_str(), 1);
  if (!savedXdg.empty()) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

namespace {

// Another writer's ways to change the settings file behind the process.
enum class Change { None, ReplaceByRename, EditInPlaceSameSize, EditInPlaceLonger, Remove };

void ChangeFile(const std::string& path, Change change, const std::string& text) {
  switch (change) {
    case Change::None:
      return;
    case Change::ReplaceByRename: {
      const std::string tmp = path + ".other";
      std::ofstream(tmp, std::ios::binary) << text;
      std::filesystem::rename(tmp, path);
      return;
    }
    case Change::EditInPlaceSameSize:
    case Change::EditInPlaceLonger: {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(0);
      f << text;
      return;
    }
    case Change::Remove:
      std::filesystem::remove(path);
      return;
  }
}

}  // namespace

// The settings file is read once and then answered from memory, until this
// process writes it or another writer changes it in any way.
TEST_F(ProfileTest, TheFileIsReadOnceUntilItChanges) {
  qv::SetSettingsSettleTime(0);  // every file here is new; trust it at once
  const std::string path = qv::ProfilePath();
  struct Row {
    const char* what;
    Change change;
    const char* text;      // another writer's text (same size or longer)
    const char* write;     // this process writes Main/Key=write first (null: none)
    const char* expected;  // Main/Key read twice afterwards
    unsigned long reads;   // file reads for the write and both reads
  };
  const Row rows[] = {
      {"first read of a missing file", Change::None, "", nullptr, "(none)", 1},
      {"still missing", Change::None, "", nullptr, "(none)", 0},
      {"this process writes", Change::None, "", "one", "one", 1},
      {"unchanged write", Change::None, "", "one", "one", 0},
      {"another writer renames a new file over it", Change::ReplaceByRename, "[Main]\nKey=two\n", nullptr, "two", 1},
      {"nothing changed", Change::None, "", nullptr, "two", 0},
      {"another writer edits it in place, longer", Change::EditInPlaceLonger, "[Main]\nKey=three\n", nullptr, "three", 1},
      {"a write after a change sees the change", Change::ReplaceByRename, "[Main]\nKey=four\nOther=x\n", "five", "five", 2},
      {"another writer removes it", Change::Remove, "", nullptr, "(none)", 1},
      {"gone stays gone", Change::None, "", nullptr, "(none)", 0},
  };
  for (const Row& r : rows) {
    ChangeFile(path, r.change, r.text);
    const unsigned long before = qv::SettingsFileReadCount();
    if (r.write) {
      ASSERT_TRUE(WriteProfileString("Main", "Key", r.write)) << r.what;
    }
    EXPECT_EQ(std::string(GetProfileString("main", "KEY", "(none)")), r.expected) << r.what;
    EXPECT_EQ(GetProfileInt("Main", "Key", 7), r.expected[0] == '(' ? 7u : 0u) << r.what;
    EXPECT_EQ(qv::SettingsFileReadCount() - before, r.reads) << r.what;
  }
  EXPECT_EQ(ReadFile(path), "");  // removed last; nothing wrote it since
  EXPECT_FALSE(std::filesystem::exists(path));
  // Another file (another application's key) is read for itself.
  SetProfileKey("Zorvik", "OtherApp");
  const unsigned long before = qv::SettingsFileReadCount();
  EXPECT_EQ(std::string(GetProfileString("Main", "Key", "(none)")), "(none)");
  EXPECT_EQ(qv::SettingsFileReadCount() - before, 1u);
}

// A file changed moments before it was read may be changed again within
// the same step of the file clock, in place and to the same size: its
// identity would not move. Until it has settled it is read at every call,
// and such an edit is always seen.
TEST_F(ProfileTest, AFreshFileIsReadAgainAtEveryCall) {
  const std::string path = qv::ProfilePath();
  ASSERT_TRUE(WriteProfileString("Main", "Key", "aaaa"));
  EXPECT_EQ(std::string(GetProfileString("Main", "Key")), "aaaa");
  const std::string edits[] = {"[Main]\nKey=bbbb\n", "[Main]\nKey=cccc\n", "[Main]\nKey=dddd\n"};
  for (const std::string& text : edits) {
    const unsigned long before = qv::SettingsFileReadCount();
    ChangeFile(path, Change::EditInPlaceSameSize, text);
    EXPECT_EQ(std::string(GetProfileString("Main", "Key")), text.substr(11, 4));
    EXPECT_EQ(qv::SettingsFileReadCount() - before, 1u);
  }
  // Whether or not the file clock moved, the fresh file is not trusted.
  const unsigned long before = qv::SettingsFileReadCount();
  EXPECT_EQ(std::string(GetProfileString("Main", "Key")), "dddd");
  EXPECT_EQ(GetProfileInt("Main", "Key", 7), 0u);
  EXPECT_EQ(qv::SettingsFileReadCount() - before, 2u);
}
