/*
 * Checks that string and dialog lookups answer from one current module at a time: the program's
 * own tables, a bundle loaded from the program's folder, or resources registered for a library.
 * The fixture moves the program path to a temporary folder and registers tables whose ids partly
 * overlap those of the German bundle, so the text that comes back tells which module answered.
 * Tests write bundles into that folder, load or parse them, and read the result through Caption
 * and Str. The current module is shared process state, so the fixture runs the resets before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/CDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/ProgramFolder.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/StringTable.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Both modules define string 947172 and dialog 9470, only this text has 947173, and only the
// program has 947174 and 9471. In a raw literal \xfc stays four characters, so the bundle parser
// has to turn the escape into a byte.
const char kGerman[] = R"(QVRES 1
# the German texts
[strings]
947172 "Herr"
947173 "Gr\xfc\xdf Gott"
[dialogs]
DIALOG 9470 0 0 100 50
CAPTION "Seite"
)";

// The program pretends to live in a fresh folder, where tests put bundles.
class ResourceModuleTest : public ::testing::Test {
 protected:
  // The resets come before the registrations, so each test starts from the program's module. The
  // same two table names are registered again for each test, so a repeat after a reset has to
  // succeed.
  void SetUp() override {
    qv::RunAllResets();
    dir_ = qvtest::MakeTempDir("qvtest-res-");
    // Only the folder part matters here: the fixture creates no file called registrar.
    qv::SetProgramPathForTest((dir_ + "/registrar").c_str());
    std::string error;
    ASSERT_TRUE(qv::AddStringTable("test/own.strings", "947172 \"Mr.\"\n947174 \"Mrs.\"\n", &error)) << error;
    ASSERT_TRUE(qv::AddDialogTemplates("test/own.dlg", "DIALOG 9470 0 0 100 50\nCAPTION \"Page\"\n"
                                                       "DIALOG 9471 0 0 100 50\nCAPTION \"Other\"\n", &error))
        << error;
  }
  void TearDown() override {
    qv::RunAllResets();
    // Leaves 9470 without a caption, and 9471 is no longer in the text given under this name.
    qv::AddDialogTemplates("test/own.dlg", "DIALOG 9470 0 0 1 1\n");
    qvtest::RemoveTree(dir_);
  }
  // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
  // statement, so the file is complete before a test loads it.
  void Write(const char* name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  // Returns a marker for a failed lookup, which keeps it apart from a dialog that was found
  // without a caption.
  static std::string Caption(int id) {
    qv::DialogTemplate t;
    return qv::LoadDialogTemplate(id, &t) ? t.caption : "(none)";
  }
  static std::string Str(UINT id) {
    CString s;
    return s.LoadString(id) ? s.str() : "(none)";
  }
  std::string dir_;
};

TEST_F(ResourceModuleTest, LookupsAnswerFromTheCurrentModuleOnly) {
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
  EXPECT_EQ(Str(947172), "Mr.");
  EXPECT_EQ(Caption(9470), "Page");

  Write("PRZorDEU.res", kGerman);
  std::string error;
  HINSTANCE german = qv::LoadResourceBundle("PRZorDEU.res", &error);
  ASSERT_NE(german, nullptr) << error;
  EXPECT_NE(german, AfxGetInstanceHandle());
  EXPECT_EQ(qv::LoadResourceBundle("PRZorDEU.res"), german);  // loaded once
  EXPECT_EQ(Str(947172), "Mr.");  // loading alone switches nothing

  AfxSetResourceHandle(german);
  EXPECT_EQ(AfxGetResourceHandle(), german);
  EXPECT_EQ(Str(947172), "Herr");
  EXPECT_EQ(Str(947173), "Gr\xfc\xdf Gott");
  EXPECT_EQ(Str(947174), "(none)");  // the program's own table is not asked
  EXPECT_EQ(Caption(9470), "Seite");
  EXPECT_EQ(Caption(9471), "(none)");
  // SetUp registered 9471 for the program, so -1 shows that DoModal searches the current module
  // and does not fall back.
  CDialog page(9471);
  EXPECT_EQ(page.DoModal(), -1);  // a dialog the bundle lacks cannot be created

  AfxSetResourceHandle(AfxGetInstanceHandle());
  EXPECT_EQ(Str(947174), "Mrs.");
  EXPECT_EQ(Caption(9471), "Other");

  // Selects the bundle once more so that the reset below has a choice to undo.
  AfxSetResourceHandle(german);
  qv::RunAllResets();  // forgets the bundles and the choice
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}

TEST_F(ResourceModuleTest, OnlyFilesOfTheProgramsFolderLoad) {
  std::string sub = dir_ + "/sub";
  qvtest::RemoveTree(sub);
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  // A valid bundle lies in the subfolder, so refusing sub/PRZorDEU.res must come from the path and
  // not from a missing or broken file.
  std::ofstream(sub + "/PRZorDEU.res") << kGerman;
  for (const char* name : {"sub/PRZorDEU.res", "../PRZorDEU.res", "/etc/passwd", "", ".", "..", "PRZorXXX.res"})
    EXPECT_EQ(qv::LoadResourceBundle(name), nullptr) << name;
  EXPECT_EQ(qv::LoadResourceBundle(nullptr), nullptr);
  // Must exist before the bad handle is passed, since it counts the assertion that call raises.
  qvtest::AssertCounter asserts;
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(uintptr_t(77)));  // not a module: ignored
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(1));
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}

TEST_F(ResourceModuleTest, MalformedBundlesAreRefusedWhole) {
  struct Row {
    const char* text;
    const char* why;
  };
  const Row rows[] = {
      {"", "line 1: not a resource bundle"},
      {"QVRES 2\n", "line 1: not a resource bundle"},
      {"MZ\x90\x03", "line 1: not a resource bundle"},
      {"QVRES 1\nstray text\n", "line 2: text outside a section"},
      {"QVRES 1\n[strings]\n1 \"a\"\n[strings]\n", "line 4: section given twice"},
      {"QVRES 1\n[strings]\n1 \"a\"\n1 \"b\"\n", "already taken"},
      {"QVRES 1\n[strings]\nx \"a\"\n", "expected a number"},
      {"QVRES 1\n[dialogs]\nCONTROL \"x\" 1 EDIT 1 1 1 1\n", "CONTROL before DIALOG"},
      {"QVRES 1\n[pictures]\n", "text outside a section"},
      {"QVRES 1\n[bitmaps]\n1 42\n", "not a bitmap file"},
  };
  for (const Row& r : rows) {
    // A fresh bundle for each row keeps ids of an earlier row from causing a false "already
    // taken".
    qv::ResourceBundle b;
    std::string error;
    EXPECT_FALSE(qv::ParseResourceBundle(r.text, &b, &error)) << r.text;
    EXPECT_NE(error.find(r.why), std::string::npos) << r.text << " gave " << error;
  }
  qv::ResourceBundle b;
  std::string error;
  // Carriage returns, blank lines, comment lines and a section without entries are all valid.
  ASSERT_TRUE(qv::ParseResourceBundle("QVRES 1\r\n\r\n# nothing yet\r\n[dialogs]\r\n[strings]\r\n5 \"x\"\r\n", &b, &error))
      << error;
  EXPECT_STREQ(b.FindString(5), "x");
  EXPECT_TRUE(b.dialogs.empty());

  Write("PRZorBAD.res", "QVRES 1\n[strings]\n1 \"open\n");
  EXPECT_EQ(qv::LoadResourceBundle("PRZorBAD.res", &error), nullptr);
  EXPECT_NE(error.find("PRZorBAD.res"), std::string::npos) << error;
}

TEST_F(ResourceModuleTest, HostileBundlesNeitherCrashNorLoad) {
  // Larger than a bundle may be.
  std::string big = "QVRES 1\n[strings]\n";
  while (big.size() <= (4u << 20)) big += "# padding padding padding padding padding padding padding\n";
  // The loop stops once the text is past 4 << 20 = 4194304 bytes. The padding is comment lines, so
  // the size is the reason for the refusal and not the content.
  Write("PRZorBIG.res", big);
  EXPECT_EQ(qv::LoadResourceBundle("PRZorBIG.res"), nullptr);
  // Random bytes after a good first line.
  std::mt19937 rng(36);
  // Odd passes feed the strings parser and even ones the dialogs parser, 100 each. The fixed seed
  // gives the same bytes on each run, so a failure can be repeated.
  for (int i = 0; i < 200; ++i) {
    std::string text = "QVRES 1\n";
    text += i % 2 ? "[strings]\n" : "[dialogs]\n";
    for (int n = 0; n < 300; ++n) text += char(rng() % 256);
    qv::ResourceBundle b;
    qv::ParseResourceBundle(text, &b);  // answers either way; the sanitizers watch
  }
  // A folder in the bundle's place.
  ASSERT_EQ(::mkdir((dir_ + "/PRZorDIR.res").c_str(), 0700), 0);
  EXPECT_EQ(qv::LoadResourceBundle("PRZorDIR.res"), nullptr);
}

}  // namespace

namespace {

// A library's resources are its own: its 9470 is not the program's, its
// windows run with its module, the program's windows with the program's
// even while the library's entry runs, and nothing stays after it goes.
TEST_F(ResourceModuleTest, ALibrarysResourcesAreItsOwnAndGoWithIt) {
  std::string error;
  HINSTANCE library = qv::RegisterLibraryResources(kGerman, &error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(qv::RegisterLibraryResources("QVRES 1\n[nonsense]\n"), nullptr);
  // A window procedure that notes the caption of 9470 its module answers.
  static std::vector<std::string> seen;
  // The window procedure must convert to a plain function pointer and cannot capture, hence the
  // static vector. Clearing it drops what an earlier run in the same process left.
  seen.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP) seen.push_back(Caption(9470));
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "QvLibraryResourceTest";
  RegisterClass(&wc);
  // Created while the program's module is current, which ties the window to the program; the
  // second window is created inside the scope and so belongs to the library.
  HWND programs = CreateWindowEx(0, "QvLibraryResourceTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
  HWND librarys = nullptr;
  {
    qv::LibraryResourceScope scope(library);
    EXPECT_EQ(Caption(9470), "Seite");
    EXPECT_EQ(Str(947174), "(none)");
    librarys = CreateWindowEx(0, "QvLibraryResourceTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    SendMessage(programs, WM_APP, 0, 0);
    SendMessage(librarys, WM_APP, 0, 0);
    EXPECT_EQ(Caption(9470), "Seite");  // back after each procedure
  }
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
  SendMessage(librarys, WM_APP, 0, 0);
  SendMessage(programs, WM_APP, 0, 0);
  // Two messages inside the scope give Page, Seite; two after it, sent in the opposite order, give
  // Seite, Page. The answer follows the window's module, not the module current at the sender.
  EXPECT_EQ(seen, (std::vector<std::string>{"Page", "Seite", "Seite", "Page"}));

  // Done while the library's window still exists, to show that a window may outlive its module.
  qv::UnregisterLibraryResources(library);
  EXPECT_FALSE(qv::IsResourceModule(library));
  SendMessage(librarys, WM_APP, 0, 0);  // its module is gone: the program's answers
  EXPECT_EQ(seen.back(), "Page");
  EXPECT_EQ(Caption(9470), "Page");
  DestroyWindow(librarys);
  DestroyWindow(programs);
}

}  // namespace
