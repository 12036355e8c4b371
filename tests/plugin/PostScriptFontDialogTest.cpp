// "Select PostScript Font" answered by dialog scripts: the face selected on
// opening, the add group, the AFM checks, the outline file found beside an
// AFM file in a folder with a period in its name, one entry for a face
// added twice, and the size's range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ComboBox.h"
#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/WindowLayer.h"
#include "plugin/dialogs/PostScriptFontDialog.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

const char kUrw[] = "/usr/share/fonts/type1/urw-base35/";

// Records the list's length when OK ends the dialog, and the controls as
// Cancel finds them.
struct Recording : CAddPostScriptFontDialog {
  void OnOK() override {
    entries = int(SendDlgItemMessage(24537, CB_GETCOUNT));
    CAddPostScriptFontDialog::OnOK();
  }
  void OnCancel() override {
    cancelled = qv::SnapshotDialog(m_hWnd);
    CAddPostScriptFontDialog::OnCancel();
  }
  int entries = -1;
  qv::ShownDialog cancelled;
};

class PostScriptFontDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::ClearShownDialogs();
    qv::SetScriptFailureHandler([this](const std::string& m) { failures_.push_back(m); });
    // A folder whose name has a period, holding an AFM file and only the
    // .pfb outline beside it.
    dir_ = MakeTempDir("psfont") + "/fonts.v2";
    fs::create_directories(dir_);
    fs::copy_file(std::string(kUrw) + "NimbusSans-Bold.afm", dir_ + "/NimbusSans-Bold.afm");
    fs::copy_file(std::string(kUrw) + "NimbusSans-Bold.t1", dir_ + "/NimbusSans-Bold.pfb");
  }
  void TearDown() override {
    qv::SetScriptFailureHandler(nullptr);
    RemoveTree(fs::path(dir_).parent_path().string());
  }
  INT_PTR Run(const std::string& script, const char* face = "Helvetica Bold", int size = 12) {
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    EXPECT_TRUE(qv::ParseDialogScript(script, &blocks, &error)) << error;
    qv::DialogScript driver(std::move(blocks));
    dialog_.m_faceName = face;
    dialog_.m_size = size;
    const INT_PTR result = dialog_.DoModal();
    EXPECT_EQ(driver.RemainingBlocks(), 0u) << script;
    EXPECT_EQ(failures_, std::vector<std::string>{}) << script;
    return result;
  }
  // The dialog as it closed last, and the last message box.
  const qv::ShownDialog* Last(bool box) {
    for (auto it = qv::ShownDialogs().rbegin(); it != qv::ShownDialogs().rend(); ++it)
      if (it->messageBox == box) return &*it;
    return nullptr;
  }
  std::string Afm() const { return dir_ + "/NimbusSans-Bold.afm"; }
  Recording dialog_;
  std::string dir_;
  std::vector<std::string> failures_;
};

TEST_F(PostScriptFontDialog, TheFaceGivenIsSelectedOnOpeningAndAnUnknownOneSelectsNothing) {
  EXPECT_EQ(Run("window 24552\npress ok\n"), IDOK);
  EXPECT_EQ(dialog_.m_faceName, "Helvetica Bold");
  EXPECT_EQ(dialog_.m_size, 12);
  EXPECT_EQ(dialog_.entries, 14);
  // A face not in the list is selected nowhere, and OK keeps it: only the
  // size was chosen.
  EXPECT_EQ(Run("window 24552\ntext 24511 14\npress ok\n", "Palatino"), IDOK);
  EXPECT_EQ(dialog_.m_faceName, "Palatino");
  EXPECT_EQ(dialog_.m_size, 14);
  EXPECT_EQ(Run("window 24552\nselect 24537 Courier\npress ok\n", "Palatino"), IDOK);
  EXPECT_EQ(dialog_.m_faceName, "Courier");
}

TEST_F(PostScriptFontDialog, TheAddEntryEnablesTheAddGroupAndDisablesOk) {
  EXPECT_EQ(Run("window 24552\nselect 24537 \"( Add\"\npress cancel\n"), IDCANCEL);
  const qv::ShownDialog* shown = &dialog_.cancelled;
  ASSERT_NE(shown->Control(IDOK), nullptr);
  EXPECT_FALSE(shown->Control(IDOK)->enabled);
  for (int id : {24100, 24512, 24513, 24500, 24501, 24502}) EXPECT_TRUE(shown->Control(id)->enabled) << id;
  EXPECT_EQ(Run("window 24552\nselect 24537 \"( Add\"\nselect 24537 Courier\npress ok\n"), IDOK);
  EXPECT_EQ(dialog_.m_faceName, "Courier");
}

TEST_F(PostScriptFontDialog, TheAfmFileIsCheckedBeforeItsFaceIsAdded) {
  struct Row {
    std::string afm;
    const char* message;
  } rows[] = {
      {dir_ + "/NimbusSans-Bold.AFM", "That is not a valid name of an AFM file"},
      {".afm", "That is not a valid name of an AFM file"},
      {dir_ + "/missing.afm", "That is an invalid AFM font file or the file does not exist."},
      // Well formed, an outline beside it, but no FontName: no face to list.
      {dir_ + "/Nameless.afm", "That is an invalid AFM font file or the file does not exist."},
      {dir_ + "/Blank.afm", "That is an invalid AFM font file or the file does not exist."},
  };
  std::ofstream(dir_ + "/Nameless.afm") << "StartFontMetrics 4.1\nFullName Nameless\nEndFontMetrics\n";
  std::ofstream(dir_ + "/Blank.afm") << "StartFontMetrics 4.1\nFontName   \nEndFontMetrics\n";
  for (const char* outline : {"/Nameless.pfb", "/Blank.pfb"})
    fs::copy_file(std::string(kUrw) + "NimbusSans-Bold.t1", dir_ + outline);
  for (const Row& row : rows) {
    EXPECT_EQ(Run("window 24552\nselect 24537 \"( Add\"\ntext 24512 \"" + row.afm +
                  "\"\npress 24502\nwindow box\npress ok\nwindow 24552\npress cancel\n"),
              IDCANCEL);
    const qv::ShownDialog* box = Last(true);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Control(0xFFFF), nullptr);
    EXPECT_EQ(box->Control(0xFFFF)->text, row.message) << row.afm;
    EXPECT_EQ(dialog_.cancelled.Control(24537)->text, "( Add a new font to the list )") << row.afm;
  }
}

TEST_F(PostScriptFontDialog, TheOutlineBesideTheAfmIsFoundInAFolderWithAPeriod) {
  EXPECT_EQ(CAddPostScriptFontDialog::FindOutlineFile(Afm().c_str()), CString((dir_ + "/NimbusSans-Bold.pfb").c_str()));
  fs::copy_file(std::string(kUrw) + "NimbusSans-Bold.t1", dir_ + "/NimbusSans-Bold.pfa");
  EXPECT_EQ(CAddPostScriptFontDialog::FindOutlineFile(Afm().c_str()), CString((dir_ + "/NimbusSans-Bold.pfa").c_str()));
  EXPECT_EQ(CAddPostScriptFontDialog::FindOutlineFile((dir_ + "/other.afm").c_str()), "");
  EXPECT_EQ(CAddPostScriptFontDialog::FindOutlineFile(""), "");
  fs::remove(dir_ + "/NimbusSans-Bold.pfa");
  // Typed into the box: the outline box follows at once.
  EXPECT_EQ(Run("window 24552\nselect 24537 \"( Add\"\ntext 24512 \"" + Afm() + "\"\npress cancel\n"), IDCANCEL);
  ASSERT_NE(dialog_.cancelled.Control(24513), nullptr);
  EXPECT_EQ(dialog_.cancelled.Control(24513)->text, dir_ + "/NimbusSans-Bold.pfb");
}

TEST_F(PostScriptFontDialog, TheSameAfmAddedTwiceGivesOneEntry) {
  const std::string add = "select 24537 \"( Add\"\ntext 24512 \"" + Afm() + "\"\npress 24502\n";
  EXPECT_EQ(Run("window 24552\n" + add + add + "press ok\n"), IDOK);
  EXPECT_EQ(dialog_.m_faceName, "NimbusSans-Bold");
  EXPECT_EQ(dialog_.entries, 15);
}

TEST_F(PostScriptFontDialog, ASizeOutsideFiveTo288IsRefusedAtOk) {
  EXPECT_EQ(Run("window 24552\ntext 24511 300\npress ok\nwindow box\npress ok\nwindow 24552\ntext 24511 288\n"
                "press ok\n"),
            IDOK);
  EXPECT_EQ(Last(true)->Control(0xFFFF)->text, "Please enter an integer between 5 and 288.");
  EXPECT_EQ(dialog_.m_size, 288);
  EXPECT_EQ(Run("window 24552\ntext 24511 4\npress ok\nwindow box\npress ok\nwindow 24552\npress cancel\n"), IDCANCEL);
}

}  // namespace
}  // namespace qvtest
