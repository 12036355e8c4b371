/*
 * Follows an application object from construction to exit code. Constructing one makes it the
 * current application, which AfxWinMain then drives: InitInstance parses the command line, a TRUE
 * result leads into the message loop, and ExitInstance supplies the return value. TestApp counts
 * these calls and adds 100 to the exit code, so a result shows which path was taken.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CWinApp.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceModule.h"

namespace {

struct Param {
  std::string text;
  BOOL flag;
  BOOL last;
};

// Records each parameter as it arrives, then passes it to the base class so that the normal
// parsing still takes place.
class RecordingInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* param, BOOL flag, BOOL last) override {
    params.push_back({param, flag, last});
    CCommandLineInfo::ParseParam(param, flag, last);
  }
  std::vector<Param> params;
};

class TestApp : public CWinApp {
 public:
  explicit TestApp(LPCSTR name = nullptr, BOOL init = FALSE) : CWinApp(name), init_(init) {}
  BOOL InitInstance() override {
    ++initCalls;
    ParseCommandLine(info);
    return init_;
  }
  int ExitInstance() override {
    ++exitCalls;
    // The offset proves that AfxWinMain returns this method's result: 0 becomes 100, and quit code
    // 7 becomes 107.
    return CWinApp::ExitInstance() + 100;
  }
  RecordingInfo info;
  int initCalls = 0, exitCalls = 0;

 private:
  BOOL init_;
};

TEST(CWinAppTest, NameIsTheProgramFileWithoutExtension) {
  struct Row {
    const char* path;
    const char* name;
  };
  // The name starts after the last slash or backslash and ends before the last dot, so
  // "tool.tar.gz" gives "tool.tar". A dot in first place does not count as an extension.
  const Row rows[] = {{"/opt/zorvik/registrar", "registrar"},
                      {"/opt/zorvik/reg.exe", "reg"},
                      {"C:\\Zorvik\\PRODREG.EXE", "PRODREG"},
                      {"/a.b/tool.tar.gz", "tool.tar"},
                      {"/opt/.hidden", ".hidden"},
                      {"plain", "plain"},
                      {"", ""}};
  for (const Row& r : rows) EXPECT_EQ(qv::ProgramNameOf(r.path), r.name) << r.path;

  TestApp fromFile;
  EXPECT_STREQ(fromFile.m_pszAppName, "test_platform");
  EXPECT_STREQ(fromFile.m_pszExeName, "test_platform");
  EXPECT_STREQ(AfxGetAppName(), "test_platform");
  EXPECT_EQ(AfxGetApp(), &fromFile);
  EXPECT_EQ(fromFile.m_hInstance, AfxGetInstanceHandle());
  EXPECT_EQ(qv::GetProgramFolder().Right(1), "/");

  TestApp named("Product Registration");
  EXPECT_STREQ(named.m_pszAppName, "Product Registration");
  EXPECT_STREQ(AfxGetAppName(), "Product Registration");
  EXPECT_EQ(AfxGetApp(), &named);
}

TEST(CWinAppTest, OptionsLoseTheirLeadingSlashOrHyphen) {
  TestApp app;
  const char* argv[] = {"prog", "/Connect=NO", "-timeout", "prodA", "/", "--x", "last"};
  // InitInstance returns FALSE here, so no messages are taken, yet ExitInstance still runs once.
  EXPECT_EQ(AfxWinMain(7, argv), 100);
  EXPECT_EQ(app.initCalls, 1);
  EXPECT_EQ(app.exitCalls, 1);
  // Just one leading character is dropped: "--x" keeps a hyphen and "/" becomes an empty option.
  const std::vector<Param> expected = {{"Connect=NO", TRUE, FALSE}, {"timeout", TRUE, FALSE}, {"prodA", FALSE, FALSE},
                                       {"", TRUE, FALSE},           {"-x", TRUE, FALSE},     {"last", FALSE, TRUE}};
  ASSERT_EQ(app.info.params.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(app.info.params[i].text, expected[i].text) << i;
    EXPECT_EQ(app.info.params[i].flag, expected[i].flag) << i;
    EXPECT_EQ(app.info.params[i].last, expected[i].last) << i;
  }
  // The first plain parameter becomes the file name; the later "last" does not replace it.
  EXPECT_EQ(app.info.m_strFileName, "prodA");
}

TEST(CWinAppTest, RunTakesMessagesUntilQuitAndReturnsItsCode) {
  TestApp app(nullptr, TRUE);
  // Posted before the loop starts, so Run finds the quit message waiting and does not block.
  PostQuitMessage(7);
  const char* argv[] = {"prog"};
  EXPECT_EQ(AfxWinMain(1, argv), 107);
  EXPECT_EQ(app.exitCalls, 1);
  EXPECT_TRUE(app.info.params.empty());
}

TEST(CWinAppTest, MainWindowAndNoApplication) {
  {
    TestApp app;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    CWnd wnd;
    app.m_pMainWnd = &wnd;
    EXPECT_EQ(AfxGetMainWnd(), &wnd);
    // wnd is destroyed before app, so the pointer is cleared while both still exist.
    app.m_pMainWnd = nullptr;
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  const char* argv[] = {"prog"};
  EXPECT_EQ(AfxWinMain(1, argv), -1);
}

}  // namespace
