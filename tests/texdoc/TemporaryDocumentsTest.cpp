// Temporary document files: the setting, files made safely in the user's
// temporary folder, and the exit's clean-up that removes only what this
// process made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Profile.h"
#include "tex/doc/TemporaryDocuments.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

class TemporaryDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qvtmpdocs-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    ::setenv("TMPDIR", folder_.c_str(), 1);
    SetSaveTemporaryDocuments(0);
    DeleteTemporaryDocuments();
  }
  void TearDown() override {
    SetSaveTemporaryDocuments(0);
    DeleteTemporaryDocuments();
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(TemporaryDocuments, AnyNonZeroSettingKeepsTheFilesAndIsWrittenBackAsOne) {
  WriteProfileInt("Settings", "SaveTemporaryDocuments", 5);
  EXPECT_EQ(LoadTemporaryDocumentsSetting(), 1);
  SaveTemporaryDocumentsSetting();
  EXPECT_EQ(GetProfileInt("Settings", "SaveTemporaryDocuments", 0), 1u);
  WriteProfileString("Settings", "SaveTemporaryDocuments", nullptr);
  EXPECT_EQ(LoadTemporaryDocumentsSetting(), 0);
}

TEST_F(TemporaryDocuments, FilesAreMadeUnguessablePrivateAndDeletedAtExit) {
  const std::string a = CreateTemporaryDocument(".tex"), b = CreateTemporaryDocument(".tex");
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), folder_);
  EXPECT_EQ(fs::path(a).extension(), ".tex");
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(GetTemporaryDocumentCount(), 2);
  // A suffix cannot reach out of the folder.
  const std::string odd = CreateTemporaryDocument("/../../x;rm");
  EXPECT_EQ(fs::path(odd).parent_path(), folder_);
  DeleteTemporaryDocuments();
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(odd));
  EXPECT_EQ(GetTemporaryDocumentCount(), 0);

  // Kept when the setting says so.
  SetSaveTemporaryDocuments(1);
  const std::string kept = CreateTemporaryDocument("");
  DeleteTemporaryDocuments();
  EXPECT_TRUE(fs::exists(kept));
  fs::remove(kept);
}

// A name whose file was replaced after it was made (here by a link to a
// file of someone else's) is not the process's file: it stays, and so does
// what it points at.
TEST_F(TemporaryDocuments, OnlyTheFilesThisProcessMadeAreRemoved) {
  const std::string made = CreateTemporaryDocument(".tex");
  const fs::path other = folder_ / "others.txt";
  std::ofstream(other) << "not ours";
  fs::remove(made);
  fs::create_symlink(other, made);
  DeleteTemporaryDocuments();
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::is_symlink(made));
}

}  // namespace
}  // namespace qvtest
