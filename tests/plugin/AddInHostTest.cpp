// The add-in and extension hosts over the test add-ins of tests/addins:
// the platform's library calls, the names the scan takes, the MIME
// descriptions read from version sections without loading anything,
// loading, the six calls, the instance record, extensions and their
// callbacks, and the unload at exit.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/RuntimeValues.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "platform/Libraries.h"
#include "platform/PluginFolder.h"
#include "platform/Resources.h"
#include "platform/winver.h"
#include "plugin/hosts/AddInHost.h"
#include "plugin/AppStartUp.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/java/JavaBinding.h"
#include "plugin/java/JavaNatives.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "plugin/document/ProductVersion.h"
#include "tests/support/BridgeDocument.h"
#include "tests/support/FindNodes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TexTreeReader.h"

namespace fs = std::filesystem;

namespace {

std::string Built(const char* name) { return std::string(QV_TEST_ADDINS_DIR) + "/" + name; }

// A folder of its own holding copies of test add-ins under the names given,
// and the file their code marks what ran in.
class AddInFolder {
 public:
  AddInFolder() : folder_(qvtest::MakeTempDir("addins") + "/"), mark_(folder_ + "../" + Leaf() + ".mark") {
    ::setenv("QV_ADDIN_MARK", mark_.c_str(), 1);
  }
  ~AddInFolder() {
    ::unsetenv("QV_ADDIN_MARK");
    std::remove(mark_.c_str());
    qvtest::RemoveTree(folder_);
  }
  // Copies the built library under another name.
  AddInFolder& Add(const char* built, const char* as = nullptr) {
    fs::copy_file(Built(built), folder_ + (as ? as : built), fs::copy_options::overwrite_existing);
    return *this;
  }
  AddInFolder& Write(const char* name, const std::string& bytes) {
    std::ofstream(folder_ + name, std::ios::binary) << bytes;
    return *this;
  }
  const std::string& Path() const { return folder_; }
  // What the add-ins' code recorded: "load NAME", "cwd PATH",
  // "initialize NAME", "shutdown NAME", "unload NAME", one a line.
  std::string Marks() const { return qvtest::ReadWholeFile(mark_); }

 private:
  std::string Leaf() const {
    std::string f = folder_.substr(0, folder_.size() - 1);
    return f.substr(f.rfind('/') + 1);
  }
  std::string folder_;
  std::string mark_;
};

std::vector<std::string> Names(const CAddInManager& manager) {
  std::vector<std::string> names;
  for (const CAddIn* addIn : manager.GetAddIns()) names.emplace_back(addIn->GetFileName());
  return names;
}

const char* LogOf(const CAddIn& addIn) {
  auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(addIn.GetModule(), "QATest_Log"));
  return log ? log() : "";
}

std::string Cwd() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

TEST(AddInNames, TheScanTakesTheseNames) {
  struct Case {
    const char* name;
    bool addIn, extension;
  } cases[] = {
      {"QAtree.so", true, false},     {"qaX.SO", true, false},     {"qa12345.so", true, false},
      {"qa.so", false, false},        {"xqa1.so", false, false},   {"qa1234.s_", false, false},
      {"qa1234.dll", false, false},   {"qa1.so.1", false, false},  {"QXmath.so", false, true},
      {"qx12345.SO", false, true},    {"qx.so", false, false},     {"qxy.exe", false, false},
      {"qa", false, false},           {"", false, false},          {"qxA.sO", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAddInFileName(c.name), c.addIn) << c.name;
    EXPECT_EQ(IsExtensionFileName(c.name), c.extension) << c.name;
  }
  EXPECT_FALSE(IsAddInFileName(nullptr));
  const CString folder = GetAddInFolder();
  EXPECT_EQ(folder, qv::GetPluginFolder() + "quorvex/Bin/");
  // The loading program may name a folder of its own, and give it back.
  qv::SetAddInFolder("/tmp/own add-ins/");
  EXPECT_EQ(GetAddInFolder(), CString("/tmp/own add-ins/"));
  qv::SetAddInFolder("");
  EXPECT_EQ(GetAddInFolder(), folder);
}

TEST(AddInMime, DescriptionsRecordTheirCompleteEntries) {
  struct Case {
    const char* text;
    bool recorded;
    std::vector<std::vector<std::string>> triples;
  } cases[] = {
      {"a/b;x;First|no semicolon|c/d;y;Third", true, {{"a/b", "x", "First"}, {"c/d", "y", "Third"}}},
      {"a/b;x;", false, {}},
      {"a/b;x;   ", false, {}},
      {"  a/b  ;\tx ; Desc; more; still  ", true, {{"a/b", "x", "Desc; more; still"}}},
      {"a/b;x", false, {}},
      {"", false, {}},
      {"|||", false, {}},
      {";x;y|a/b;;y|a/b;x;y|", true, {{"a/b", "x", "y"}}},
  };
  for (const Case& c : cases) {
    CAddInManager manager;
    CAddIn addIn(&manager, "qatest.so", "/nowhere/");
    EXPECT_EQ(addIn.ParseMimeDescription(c.text), c.recorded) << c.text;
    EXPECT_EQ(addIn.GetMimeDescription(), c.text);
    std::vector<std::vector<std::string>> got;
    for (const TMimeTriple& t : addIn.GetTriples())
      got.push_back({std::string(t.type), std::string(t.extension), std::string(t.description)});
    EXPECT_EQ(got, c.triples) << c.text;
  }
  CAddInManager manager;
  CAddIn addIn(&manager, "qatest.so", "/nowhere/");
  ASSERT_TRUE(addIn.ParseMimeDescription("application/x-Case;c;Case"));
  EXPECT_TRUE(addIn.ServesMimeType("application/x-Case"));
  EXPECT_FALSE(addIn.ServesMimeType("application/x-case"));
  EXPECT_FALSE(addIn.ServesMimeType(nullptr));
}

// Loading as data reads the version section and runs nothing; loading as
// code runs the constructor, in the directory the process had.
TEST(Libraries, DataModulesRunNothingAndCodeModulesLoad) {
  AddInFolder folder;
  folder.Add("qarecord.so").Add("qanosection.so").Write("qanotelf.so", "not a library");
  const std::string path = folder.Path() + "qarecord.so";
  const int codeBefore = qv::LoadedCodeLibraryCount();

  HMODULE data = LoadLibraryEx(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GetProcAddress(data, "QA_GetEntryPoints"), nullptr);
  HRSRC version = FindResource(data, "#1", RT_VERSION);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(FindResource(data, "#2", RT_VERSION), nullptr);
  EXPECT_EQ(FindResource(data, "#1", RT_BITMAP), nullptr);
  const DWORD size = SizeofResource(data, version);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(data, version)));
  // The same bytes GetFileVersionInfo reads.
  DWORD handle = 0;
  std::vector<char> block(GetFileVersionInfoSize(path.c_str(), &handle));
  ASSERT_TRUE(GetFileVersionInfo(path.c_str(), 0, DWORD(block.size()), block.data()));
  const size_t length = size_t((unsigned char)block[0] | (unsigned char)block[1] << 8);
  ASSERT_LE(length, size);
  EXPECT_EQ(std::string(bytes, length), std::string(block.data(), length));
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_FALSE(FreeLibrary(data));
  EXPECT_EQ(folder.Marks(), "");
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);

  HMODULE bare = LoadLibraryEx((folder.Path() + "qanosection.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(FindResource(bare, "#1", RT_VERSION), nullptr);
  FreeLibrary(bare);
  EXPECT_EQ(LoadLibraryEx((folder.Path() + "qanotelf.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(LoadLibraryEx((folder.Path() + "missing.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(folder.Marks(), "");

  const std::string cwd = Cwd();
  HMODULE code = LoadLibrary(path.c_str());
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore + 1);
  EXPECT_NE(GetProcAddress(code, "QA_GetEntryPoints"), nullptr);
  EXPECT_EQ(GetProcAddress(code, "NoSuchExport"), nullptr);
  EXPECT_EQ(FindResource(code, "#1", RT_VERSION), nullptr);
  EXPECT_EQ(LoadLibrary(path.c_str()), code);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore + 2);
  EXPECT_TRUE(FreeLibrary(code));
  EXPECT_TRUE(FreeLibrary(code));
  EXPECT_FALSE(FreeLibrary(code));
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  EXPECT_EQ(folder.Marks(), "load qarecord\ncwd " + cwd + "\nunload qarecord\n");
  EXPECT_EQ(LoadLibrary((folder.Path() + "qanotelf.so").c_str()), nullptr);
}

TEST(Libraries, FolderListingsAreInByteOrder) {
  AddInFolder folder;
  for (const char* name : {"b", "\xc3\xa4", "a", "Z", "B", "qa2", "qa10"}) folder.Write(name, "x");
  std::filesystem::create_directory(folder.Path() + "sub");
  std::vector<std::string> listed;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile((folder.Path() + "*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    listed.emplace_back(std::string(data.cFileName) + (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "/" : ""));
  } while (FindNextFile(find, &data));
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(listed, (std::vector<std::string>{"B", "Z", "a", "b", "qa10", "qa2", "sub/", "\xc3\xa4"}));

  find = FindFirstFile((folder.Path() + "qa*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "qa10");
  ASSERT_TRUE(FindNextFile(find, &data));
  EXPECT_STREQ(data.cFileName, "qa2");
  EXPECT_FALSE(FindNextFile(find, &data));
  FindClose(find);
  EXPECT_EQ(FindFirstFile((folder.Path() + "none*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFile((folder.Path() + "missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
}

// The scan keeps the add-ins that declare a type, reads them as data only,
// and of two add-ins of one type the name later in byte order serves it.
TEST(AddInScan, KeepsDeclaringAddInsAndRunsNoAddInCode) {
  AddInFolder folder;
  folder.Add("qarecord.so").Add("qazlater.so").Add("qarecord.so", "QAupper.SO").Add("qainit17.so")
      .Add("qanoshut.so").Add("qanosection.so").Add("qaempty.so").Add("qxtest.so")
      .Write("qagarbage.so", std::string(300, '\x01'));
  const int codeBefore = qv::LoadedCodeLibraryCount();
  CAddInManager manager;
  manager.ScanAddIns(CString(folder.Path().c_str()));
  EXPECT_EQ(manager.GetFolderPattern(), CString((folder.Path() + "*").c_str()));
  EXPECT_EQ(Names(manager),
            (std::vector<std::string>{"qazlater.so", "qarecord.so", "qanoshut.so", "qainit17.so", "QAupper.SO"}));
  EXPECT_EQ(folder.Marks(), "");
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  for (const CAddIn* addIn : manager.GetAddIns()) {
    EXPECT_EQ(addIn->IsLoaded(), 0);
    EXPECT_EQ(addIn->GetModule(), nullptr);
    EXPECT_EQ(addIn->GetPath(), CString(folder.Path().c_str()) + addIn->GetFileName());
  }

  EXPECT_EQ(manager.FindAddInForMimeType("application/x-qa-test")->GetFileName(), "qazlater.so");
  EXPECT_EQ(manager.FindAddInForMimeType("application/X-qa-test"), nullptr);
  const CAddIn* record = manager.FindAddInForMimeType("application/x-qa-other");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetFileName(), "qarecord.so");
  ASSERT_EQ(record->GetTriples().size(), 2u);
  EXPECT_EQ(record->GetTriples()[1].type, "application/x-qa-other");
  EXPECT_EQ(record->GetTriples()[1].extension, "qao");
  EXPECT_EQ(record->GetTriples()[1].description, "Other; with a semicolon");
  manager.UnloadAllModules();
  EXPECT_TRUE(manager.GetAddIns().empty());
  EXPECT_EQ(folder.Marks(), "");
}

// A manager that goes without an unload frees the add-ins it scanned and
// unloads the ones it loaded: the leak checker, which runs when this
// program ends, finds none of them.
TEST(AddInScan, AManagerDestroyedWithoutAnUnloadFreesItsAddIns) {
  AddInFolder folder;
  folder.Add("qarecord.so").Add("qazlater.so");
  const int codeBefore = qv::LoadedCodeLibraryCount();
  {
    CAddInManager manager;
    manager.ScanAddIns(CString(folder.Path().c_str()));
    ASSERT_EQ(manager.GetAddIns().size(), 2u);
    ASSERT_EQ(manager.FindAddInForMimeType("application/x-qa-other")->LoadAddIn(), 0);
    EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore + 1);
  }
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
}

TEST(AddInLoad, CallsGoThroughAndTheDirectoryStays) {
  AddInFolder folder;
  folder.Add("qarecord.so");
  CAddInManager manager;
  manager.ScanAddIns(CString(folder.Path().c_str()));
  CAddIn* addIn = manager.FindAddInForMimeType("application/x-qa-test");
  ASSERT_NE(addIn, nullptr);
  CEvalLinkInstance instance;
  QAInstance* header = instance.GetHeader();
  EXPECT_EQ(header->size, sizeof(QAInstance));
  EXPECT_EQ(header->size, 3 * sizeof(void*));
  EXPECT_EQ(header->version, 2);
  EXPECT_EQ(header->kind, 1);
  EXPECT_EQ(header->reserved, 0);
  EXPECT_EQ(header->addInData, nullptr);
  EXPECT_EQ(header->hostData, nullptr);
  EXPECT_EQ(instance.GetOwnershipCheck(), 1);
  EXPECT_EQ(instance.GetAddIn(), nullptr);

  char buffer[32] = "untouched";
  EXPECT_EQ(addIn->Evaluate(header, "application/x-qa-test", "go"), 1);
  EXPECT_EQ(addIn->BlockingEvaluate(header, "application/x-qa-test", "go", buffer, sizeof buffer), 1);
  EXPECT_EQ(addIn->UrlArrived(header, "/tmp/x"), 1);
  EXPECT_EQ(addIn->NewInstance(header, "application/x-qa-test"), 1);
  EXPECT_EQ(addIn->Unload(), 1);
  EXPECT_STREQ(buffer, "untouched");

  const std::string cwd = Cwd();
  ASSERT_EQ(addIn->LoadAddIn(), 0);
  EXPECT_EQ(Cwd(), cwd);
  EXPECT_EQ(addIn->IsLoaded(), 1);
  EXPECT_EQ(folder.Marks(), "load qarecord\ncwd " + cwd + "\ninitialize qarecord\n");
  EXPECT_EQ(addIn->GetAddInFuncs().size, sizeof(QAAddInFuncs));

  qvtest::BridgeDocument document("\\section{Title}Some text.");
  EXPECT_EQ(addIn->NewInstance(header, "application/x-qa-test"), 0);
  EXPECT_EQ(GetInstanceDocument(header), nullptr);
  instance.Bind(addIn, &document.Document(), nullptr);
  EXPECT_EQ(header->hostData, &instance);
  EXPECT_EQ(instance.GetAddIn(), addIn);
  EXPECT_EQ(instance.GetPlugInDocument(), &document.Document());
  EXPECT_EQ(GetInstanceDocument(header), document.DomDocument());
  EXPECT_EQ(addIn->Evaluate(header, "application/x-qa-test", "go"), 0);
  EXPECT_EQ(addIn->Evaluate(header, "application/x-qa-test", "again"), 0);
  EXPECT_EQ(addIn->BlockingEvaluate(header, "application/x-qa-test", "q", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "answer to q");
  EXPECT_EQ(addIn->UrlArrived(header, "/tmp/arrived"), 0);
  EXPECT_EQ(addIn->DestroyInstance(header), 0);
  const std::string log = LogOf(*addIn);
  const std::string expected = "getEntryPoints size " + std::to_string(sizeof(QAAddInFuncs)) +
                               " version 2\ninitialize size " + std::to_string(sizeof(QAHostFuncs)) +
                               " version 2 flag 1\nnewInstance application/x-qa-test kind 1\n"
                               "evaluate application/x-qa-test go\ndocument type 9\n";
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  EXPECT_NE(log.find("evaluate application/x-qa-test again\n"), std::string::npos);
  EXPECT_NE(log.find("blockingEvaluate application/x-qa-test q\nurlArrived /tmp/arrived\ndestroyInstance\n"),
            std::string::npos);

  EXPECT_EQ(addIn->Unload(), 0);
  EXPECT_EQ(addIn->IsLoaded(), 0);
  EXPECT_EQ(addIn->GetModule(), nullptr);
  EXPECT_EQ(addIn->Evaluate(header, "application/x-qa-test", "go"), 1);
  EXPECT_EQ(addIn->Unload(), 1);
  EXPECT_EQ(folder.Marks(), "load qarecord\ncwd " + cwd + "\ninitialize qarecord\nshutdown qarecord\nunload qarecord\n");
  manager.UnloadAllModules();
}

TEST(AddInLoad, RefusedOrIncompleteAddInsAreFreedAndTriedAgain) {
  AddInFolder folder;
  folder.Add("qainit17.so").Add("qanoshut.so");
  CAddInManager manager;
  manager.ScanAddIns(CString(folder.Path().c_str()));
  const int codeBefore = qv::LoadedCodeLibraryCount();
  CAddIn* refusing = manager.FindAddInForMimeType("application/x-qa-init17");
  ASSERT_NE(refusing, nullptr);
  EXPECT_EQ(refusing->LoadAddIn(), 1);
  EXPECT_EQ(refusing->IsLoaded(), 0);
  EXPECT_EQ(refusing->GetModule(), nullptr);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  EXPECT_EQ(refusing->LoadAddIn(), 1);
  const std::string cwd = Cwd();
  const std::string once = "load qainit17\ncwd " + cwd + "\ninitialize qainit17\nunload qainit17\n";
  EXPECT_EQ(folder.Marks(), once + once);

  CAddIn* incomplete = manager.FindAddInForMimeType("application/x-qa-noshut");
  ASSERT_NE(incomplete, nullptr);
  EXPECT_EQ(incomplete->LoadAddIn(), 1);
  EXPECT_EQ(incomplete->IsLoaded(), 0);
  EXPECT_EQ(incomplete->Unload(), 1);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  manager.UnloadAllModules();
}

// Loading and unloading again and again keeps nothing: no library stays
// loaded, the instance's header is no live instance once the record ends.
TEST(AddInLoad, HundredLoadsLeaveNothingBehind) {
  AddInFolder folder;
  folder.Add("qarecord.so");
  CAddInManager manager;
  manager.ScanAddIns(CString(folder.Path().c_str()));
  CAddIn* addIn = manager.FindAddInForMimeType("application/x-qa-test");
  ASSERT_NE(addIn, nullptr);
  const int codeBefore = qv::LoadedCodeLibraryCount();
  qvtest::BridgeDocument document("Text.");
  for (int i = 0; i < 100; ++i) {
    auto instance = std::make_unique<CEvalLinkInstance>();
    ASSERT_EQ(addIn->LoadAddIn(), 0);
    ASSERT_EQ(addIn->NewInstance(instance->GetHeader(), "application/x-qa-test"), 0);
    instance->Bind(addIn, &document.Document(), nullptr);
    ASSERT_EQ(addIn->Evaluate(instance->GetHeader(), "application/x-qa-test", "go"), 0);
    ASSERT_EQ(addIn->DestroyInstance(instance->GetHeader()), 0);
    QAInstance copy = *instance->GetHeader();
    const QAInstance* header = instance->GetHeader();
    EXPECT_EQ(TAddInInstanceRecord::FromInstance(header), instance.get());
    instance.reset();
    EXPECT_EQ(TAddInInstanceRecord::FromInstance(&copy), nullptr);
    ASSERT_EQ(addIn->Unload(), 0);
  }
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  const std::string marks = folder.Marks();
  size_t loads = 0;
  for (size_t p = marks.find("load qarecord"); p != std::string::npos; p = marks.find("load qarecord", p + 1))
    if (p == 0 || marks[p - 1] == '\n') ++loads;
  EXPECT_EQ(loads, 100u);
  manager.UnloadAllModules();
}

namespace {
int g_worksheetCalls = 0;
int g_worksheetFlag = 0;
void RecordWorksheetSupport(int flag) {
  ++g_worksheetCalls;
  g_worksheetFlag = flag;
}
}  // namespace

TEST(Extensions, LoadAtScanAndCallTheHostBack) {
  AddInFolder folder;
  folder.Add("qxtest.so").Add("qxfail.so").Add("qarecord.so").Add("qxtest.so", "qx.so");
  g_worksheetCalls = 0;
  qv::SetWorksheetSupport(&RecordWorksheetSupport);
  const int codeBefore = qv::LoadedCodeLibraryCount();
  CExtensionManager manager;
  manager.ScanExtensions(CString(folder.Path().c_str()));
  qv::SetWorksheetSupport(nullptr);
  ASSERT_EQ(manager.GetExtensions().size(), 2u);
  CExtension* passing = manager.GetExtensions()[0];
  CExtension* failing = manager.GetExtensions()[1];
  EXPECT_EQ(passing->GetFileName(), "qxtest.so");
  EXPECT_EQ(failing->GetFileName(), "qxfail.so");
  EXPECT_EQ(passing->IsLoaded(), 1);
  EXPECT_EQ(failing->IsLoaded(), 0);
  EXPECT_EQ(failing->GetModule(), nullptr);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore + 1);
  const std::string cwd = Cwd();
  EXPECT_EQ(folder.Marks(), "load qxfail\ncwd " + cwd + "\ninitialize qxfail\nunload qxfail\nload qxtest\ncwd " + cwd +
                                "\ninitialize qxtest\n");

  EXPECT_EQ(passing->GetHostFuncs()->size, sizeof(QXHostFuncs));
  EXPECT_EQ(passing->GetHostFuncs()->version, 1);
  EXPECT_EQ(passing->GetHostFuncs()->revision, 1);
  // Each extension's initialisation named the worksheets three ways: only
  // the exact name switched them on, with the flag 1.
  EXPECT_EQ(g_worksheetCalls, 2);
  EXPECT_EQ(g_worksheetFlag, 1);
  auto* version = dynamic_cast<TVersionProperty*>(GetSymbolProperty(InternSymbol("qxfeature"), InternSymbol("version")));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->m_major, 4);
  EXPECT_EQ(version->m_minor, 2);
  TFmtNodePtr<> greeting(ParseTeXString("\\qxgreeting", nullptr));
  EXPECT_EQ(qvtest::PlainTextOf(greeting.get()), "from the extension");

  EXPECT_EQ(failing->Unload(), 1);
  EXPECT_EQ(passing->Unload(), 0);
  EXPECT_EQ(passing->Unload(), 1);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  manager.UnloadAllModules();
  EXPECT_TRUE(manager.GetExtensions().empty());
  RemoveSymbolProperty(InternSymbol("qxfeature"), InternSymbol("version"));
}

// The plug-in's exit shuts the add-ins and extensions down and frees them
// before its own state goes.
TEST(AddInExit, TheExitUnloadsEveryModule) {
  AddInFolder folder;
  folder.Add("qarecord.so").Add("qxtest.so");
  CQuorvexPlugInApp& app = GetPlugInApp();
  const int codeBefore = qv::LoadedCodeLibraryCount();
  app.GetAddInManager().ScanAddIns(CString(folder.Path().c_str()));
  app.GetExtensionManager().ScanExtensions(CString(folder.Path().c_str()));
  CAddIn* addIn = app.FindAddIn("application/x-qa-test");
  ASSERT_NE(addIn, nullptr);
  ASSERT_EQ(addIn->LoadAddIn(), 0);
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore + 2);
  qv::AppExit();
  EXPECT_TRUE(app.GetAddInManager().GetAddIns().empty());
  EXPECT_TRUE(app.GetExtensionManager().GetExtensions().empty());
  EXPECT_EQ(qv::LoadedCodeLibraryCount(), codeBefore);
  const std::string marks = folder.Marks();
  EXPECT_NE(marks.find("initialize qarecord\n"), std::string::npos);
  const size_t addInDown = marks.find("shutdown qarecord\nunload qarecord\n");
  const size_t extensionDown = marks.find("shutdown qxtest\nunload qxtest\n");
  ASSERT_NE(addInDown, std::string::npos);
  ASSERT_NE(extensionDown, std::string::npos);
  EXPECT_LT(addInDown, extensionDown);
  qv::AppStartUp();
}

TEST(ProductVersion, TheNumbersOfTheText) {
  struct Case {
    const char* text;
    int major, minor;
  } cases[] = {{"3.1.4 Build 7", 3, 14}, {"5", 5, 0},   {"", 0, 0},          {"1.0", 1, 0},
               {".7", 0, 7},             {"x1.2", 0, 0}, {"2..3", 2, 3},      {"99999999999.1", INT_MAX, 1},
               {"1.99999999999", 1, INT_MAX}};
  for (const Case& c : cases) {
    int major = -1, minor = -1;
    qv::ParseProductVersion(c.text, &major, &minor);
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

// The version registered from a file's "ProductVersion" is what a
// document's \RequiresFeature{quorvex} sees; a file without one gives 2.0.
TEST(ProductVersion, DocumentsSeeTheRegisteredVersion) {
  auto requires_ = [](const char* major, const char* minor) {
    const std::string tex = std::string("\\RequiresFeature{quorvex}{") + major + "}{" + minor + "}{unknown}{older}";
    TFmtNodePtr<> node(ParseTeXString(tex.c_str(), nullptr));
    return qvtest::PlainTextOf(node.get());
  };
  qv::RegisterProductVersion(Built("qarecord.so").c_str());
  auto* version = dynamic_cast<TVersionProperty*>(GetSymbolProperty(InternSymbol("quorvex"), InternSymbol("version")));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->m_major, 3);
  EXPECT_EQ(version->m_minor, 14);
  EXPECT_EQ(requires_("3", "14"), "");
  EXPECT_EQ(requires_("3", "15"), "older");
  EXPECT_EQ(requires_("2", "99"), "");

  qv::RegisterProductVersion(Built("qanosection.so").c_str());
  version = dynamic_cast<TVersionProperty*>(GetSymbolProperty(InternSymbol("quorvex"), InternSymbol("version")));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->m_major, 2);
  EXPECT_EQ(version->m_minor, 0);
  EXPECT_EQ(requires_("3", "0"), "older");
  qv::RegisterProductVersion();
}

// ----- Evaluation links over the test add-in -----

namespace {

// The application's add-ins are those of a folder of the test's own.
class EvalLinkActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Add("qarecord.so");
    GetPlugInApp().GetAddInManager().ScanAddIns(CString(folder_.Path().c_str()));
    addIn_ = GetPlugInApp().FindAddIn("application/x-qa-test");
    ASSERT_NE(addIn_, nullptr);
  }
  void TearDown() override { GetPlugInApp().GetAddInManager().UnloadAllModules(); }

  std::string Log() const { return addIn_->IsLoaded() ? LogOf(*addIn_) : ""; }
  size_t Count(const std::string& what) const {
    const std::string log = Log();
    size_t n = 0;
    for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
    return n;
  }
  QAInstance* LastInstance() const {
    auto last = reinterpret_cast<QAInstance* (*)()>(GetProcAddress(addIn_->GetModule(), "QATest_LastInstance"));
    return last ? last() : nullptr;
  }
  static IFmtDocument* Doc(qvtest::BridgeDocument& d) { return d.Document().GetTree()->GetDocument(); }
  // A document that is a local file: its links drive engines whatever the
  // reader's permission.
  static void MakeLocal(qvtest::BridgeDocument& d) { d.Document().SetUrl("file:///evallinks/doc.tex"); }
  static TFmtNode* Root(qvtest::BridgeDocument& d) { return d.Document().GetTree()->GetRootNode(); }
  static int Activate(qvtest::BridgeDocument& d, TFmtLinkNode* link) {
    return link->Activate(Root(d), Doc(d), nullptr, nullptr, 0);
  }
  static TFmtEvalLinkNode* NewLink(const char* type, const char* command) {
    return new TFmtEvalLinkNode("test", new TFmtSequenceNode(type), command, nullptr);
  }

  AddInFolder folder_;
  CAddIn* addIn_ = nullptr;
};

}  // namespace

// One instance per link, one evaluate per activation; "\name" sends the
// name's run-time value in the activating document, looked up as a whole
// name; anything else is sent as written.
TEST_F(EvalLinkActivation, EachActivationEvaluatesTheCommandOrTheValueItNames) {
  qvtest::BridgeDocument d("Text.");
  MakeLocal(d);
  SetRuntimeText(Doc(d), "v", "YES");
  TFmtNodePtr<TFmtEvalLinkNode> twice(NewLink("application/x-qa-test", "1+1"));
  EXPECT_EQ(Activate(d, twice.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Activate(d, twice.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Count("newInstance application/x-qa-test kind 1"), 1u);
  EXPECT_EQ(Count("evaluate application/x-qa-test 1+1\n"), 2u);

  const struct {
    const char* command;
    const char* sent;
  } rows[] = {{"\\v", "YES"}, {"\\", "\\"}, {"\\v w", "\\v w"}, {"\\unset", "\\unset"}, {"v", "v"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    TFmtNodePtr<TFmtEvalLinkNode> link(NewLink("application/x-qa-test", row.command));
    EXPECT_EQ(Activate(d, link.get()), TFmtLinkNode::kActivationHandled);
    EXPECT_EQ(Count(std::string("evaluate application/x-qa-test ") + row.sent + "\n"), 1u) << Log();
  }
  SetRuntimeText(Doc(d), "v w", "whole");
  TFmtNodePtr<TFmtEvalLinkNode> whole(NewLink("application/x-qa-test", "\\v w"));
  EXPECT_EQ(Activate(d, whole.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Count("evaluate application/x-qa-test whole\n"), 1u);

  // An empty command: the instance is made, nothing evaluated.
  const size_t instances = Count("newInstance");
  TFmtNodePtr<TFmtEvalLinkNode> empty(NewLink("application/x-qa-test", ""));
  EXPECT_EQ(Activate(d, empty.get()), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Count("newInstance"), instances + 1);
  // No add-in for the type.
  TFmtNodePtr<TFmtEvalLinkNode> other(NewLink("application/x-nobody", "1"));
  EXPECT_EQ(Activate(d, other.get()), TFmtLinkNode::kActivationNotHandled);
  // The instances end with their links.
  const size_t destroyed = Count("destroyInstance");
  twice.reset();
  EXPECT_EQ(Count("destroyInstance"), destroyed + 1);
}

// After the add-in was unloaded and loaded again (by another link), an
// earlier link's instance is unknown to it: the link makes a new one.
TEST_F(EvalLinkActivation, AnInstanceIsMadeAgainForEachLoadOfItsAddIn) {
  qvtest::BridgeDocument d("Text.");
  MakeLocal(d);
  TFmtNodePtr<TFmtEvalLinkNode> first(NewLink("application/x-qa-test", "a"));
  TFmtNodePtr<TFmtEvalLinkNode> second(NewLink("application/x-qa-test", "b"));
  EXPECT_EQ(Activate(d, first.get()), TFmtLinkNode::kActivationHandled);
  ASSERT_EQ(addIn_->Unload(), 0);
  EXPECT_EQ(Activate(d, second.get()), TFmtLinkNode::kActivationHandled);  // loads it again
  EXPECT_EQ(Activate(d, first.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Count("newInstance"), 2u) << Log();
  EXPECT_EQ(Count("evaluate application/x-qa-test a\n"), 1u) << Log();
}

// The host entries reach a link only through the live header of its
// record: the add-in disables and enables it; a header of a link that is
// gone, a copy of a header, a record without a link and null answer 16 and
// touch nothing.
TEST_F(EvalLinkActivation, HostEntriesAnswerOnlyTheLiveHeaderOfALink) {
  qvtest::BridgeDocument d("Text.");
  MakeLocal(d);
  QAHostFuncs* host = HostFunctions();
  TFmtNodePtr<TFmtEvalLinkNode> link(NewLink("application/x-qa-test", "disable"));
  EXPECT_EQ(Activate(d, link.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Count("disable -> 0"), 1u) << Log();
  EXPECT_FALSE(link->IsEnabled());
  EXPECT_EQ(Activate(d, link.get()), TFmtLinkNode::kActivationNotHandled);
  QAInstance* header = LastInstance();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(host->EvalLink_enable(header), 0);
  EXPECT_TRUE(link->IsEnabled());
  EXPECT_EQ(host->EvalLink_disable(header), 0);
  EXPECT_FALSE(link->IsEnabled());

  QAInstance copy = *header;
  EXPECT_EQ(host->EvalLink_enable(&copy), 16);
  EXPECT_EQ(host->EvalLink_enable(nullptr), 16);
  EXPECT_EQ(host->EvalLink_requestURL(nullptr, "a"), 16);
  EXPECT_EQ(host->EvalLink_enable(d.Instance()), 16);  // a bound record, but no link's
  EXPECT_FALSE(link->IsEnabled());

  link.reset();
  EXPECT_EQ(Count("destroyInstance"), 1u);
  EXPECT_EQ(host->EvalLink_enable(header), 16);
  EXPECT_EQ(host->EvalLink_disable(header), 16);
  EXPECT_EQ(host->EvalLink_requestURL(header, "a.txt"), 16);
}

namespace {

// What the host does while the test add-in's "reenter" runs.
std::function<void(QAInstance*)> g_reentry;
void Reentry(QAInstance* instance) {
  if (g_reentry) g_reentry(instance);
}

// The add-in's marks since it was last initialised.
std::string MarksSinceInitialize(const std::string& marks) {
  const std::string init = "initialize qarecord\n";
  const size_t at = marks.rfind(init);
  return at == std::string::npos ? marks : marks.substr(at + init.size());
}

}  // namespace

// A call into an add-in that comes back to the host (a dialog of the
// add-in runs the page's listeners in its message loop) may ask for the
// add-in's unload (Java's addInShutdown) or for the end of the instance the
// call is working for (addInDestroyInstance). Each waits until the
// outermost call returns: the add-in's code runs on after the listener and
// reads its header, then the instance ends, then the library is shut down
// and freed. The page sees both at once: the number is gone and the add-in
// takes no further call.
TEST_F(EvalLinkActivation, AnUnloadOrAnEndAskedForDuringACallWaitsForItsReturn) {
  enum { kUnload = 1, kEnd = 2 };
  const struct Row {
    const char* name;
    int ask;
    bool java;  // the call works for a Java instance, else for a link's
    const char* marks;
  } rows[] = {
      {"unload under a link's evaluate", kUnload, false, "returned qarecord\nshutdown qarecord\nunload qarecord\n"},
      {"unload under a Java instance's call", kUnload, true,
       "returned qarecord\nshutdown qarecord\nunload qarecord\n"},
      {"end under its own call", kEnd, true, "returned qarecord\n"},
      {"end and unload under its own call", kEnd | kUnload, true,
       "returned qarecord\nshutdown qarecord\nunload qarecord\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(addIn_->LoadAddIn(), 0);
    auto setReentry = reinterpret_cast<void (*)(void (*)(QAInstance*))>(
        GetProcAddress(addIn_->GetModule(), "QATest_SetReentry"));
    ASSERT_NE(setReentry, nullptr);
    setReentry(&Reentry);
    qvtest::BridgeDocument d("Text.");
    MakeLocal(d);
    CQuorvexPlugInView view;
    java::TPlugInCall call{nullptr, nullptr, &view};
    auto made = std::make_unique<java::TJavaAddInInstance>("application/x-qa-test", addIn_, nullptr);
    ASSERT_TRUE(made->Make());
    const jint number = made->GetNumber();
    QAInstance* header = made->GetHeader();
    view.JavaListeners().addIns.push_front(std::move(made));
    bool asked = false;
    g_reentry = [&](QAInstance* instance) {
      asked = true;
      if (row.ask & kEnd) {
        EXPECT_EQ(instance, header);
        EXPECT_EQ(java::addInDestroyInstance(call, java::V(number)), 1);
        EXPECT_EQ(java::addInDestroyInstance(call, java::V(number)), 0);  // already gone for the page
      }
      if (row.ask & kUnload) {
        EXPECT_EQ(addIn_->Unload(), 0);
        EXPECT_FALSE(addIn_->IsLoaded());
        EXPECT_NE(addIn_->BlockingEvaluate(instance, "application/x-qa-test", "x", nullptr, 0), 0);
      }
      EXPECT_EQ(MarksSinceInitialize(folder_.Marks()), "");
    };
    if (row.java) {
      char buffer[64] = {};
      EXPECT_EQ(addIn_->BlockingEvaluate(header, "application/x-qa-test", "reenter", buffer, sizeof buffer), 0);
    } else {
      TFmtNodePtr<TFmtEvalLinkNode> link(NewLink("application/x-qa-test", "reenter"));
      EXPECT_EQ(Activate(d, link.get()), TFmtLinkNode::kActivationHandled);
    }
    g_reentry = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(MarksSinceInitialize(folder_.Marks()), row.marks);
    EXPECT_EQ(addIn_->IsLoaded(), !(row.ask & kUnload));
    EXPECT_EQ(addIn_->GetCallsInProgress(), 0);
    if (row.ask & kEnd) {
      EXPECT_TRUE(view.JavaListeners().addIns.empty());
      EXPECT_EQ(TAddInInstanceRecord::FromInstance(header), nullptr);
    }
    // The instance ended after the call that worked for it returned.
    if (row.ask == kEnd) EXPECT_NE(Log().find("returned kind 2\ndestroyInstance\n"), std::string::npos) << Log();
    java::EndAddInInstances(view.JavaListeners());
    if (addIn_->IsLoaded()) addIn_->Unload();
  }
}

// A file the add-in asks for arrives through its urlArrived; the same URL
// again delivers the file again, another URL is fetched; a file: URL is
// read only for a local document.
TEST_F(EvalLinkActivation, EachRequestedUrlDeliversItsOwnFile) {
  const std::string dir = qvtest::MakeTempDir("evalurl");
  std::ofstream(dir + "/a.txt") << "a";
  std::ofstream(dir + "/b.txt") << "b";
  qvtest::BridgeDocument d("\\evalLink{files}{application/x-qa-test}{\\req}{go}");
  d.Document().SetUrl(("file://" + dir + "/doc.tex").c_str());
  std::vector<TFmtEvalLinkNode*> links = qvtest::All<TFmtEvalLinkNode>(Root(d));
  ASSERT_EQ(links.size(), 1u);
  auto request = [&](const char* what) {
    SetRuntimeText(Doc(d), "req", what);
    EXPECT_EQ(Activate(d, links[0]), TFmtLinkNode::kActivationHandled);
  };
  request("request a.txt");
  request("request b.txt");
  request("request b.txt");
  request("request a.txt");
  const std::string a = "urlArrived " + dir + "/a.txt\n", b = "urlArrived " + dir + "/b.txt\n";
  EXPECT_EQ(Count("requestURL -> 0"), 4u) << Log();
  EXPECT_EQ(Count(a), 2u) << Log();
  EXPECT_EQ(Count(b), 2u) << Log();
  EXPECT_LT(Log().find(a), Log().find(b));

  // A document from elsewhere, whose links the reader lets drive engines:
  // its add-in gets no local file.
  d.Document().SetUrl("http://example.com/doc.tex");
  const int permission = GetExecutionPermission();
  SetExecutionPermission(kExecuteWithoutAsking);
  const size_t arrived = Count("urlArrived");
  request(("request file://" + dir + "/b.txt").c_str());
  EXPECT_EQ(Count("urlArrived"), arrived) << Log();
  SetExecutionPermission(permission);
  qvtest::RemoveTree(dir + "/");
}

// One document's shutdown never unloads an add-in that another document
// holds an instance of (an evaluation link's or its page's); instances of
// its own do not keep it.
TEST_F(EvalLinkActivation, OneDocumentsShutdownLeavesTheOthersInstancesWorking) {
  qvtest::BridgeDocument first("First."), second("Second.");
  MakeLocal(first);
  MakeLocal(second);
  TFmtNodePtr<TFmtEvalLinkNode> link(NewLink("application/x-qa-test", "1+1"));
  ASSERT_EQ(Activate(first, link.get()), TFmtLinkNode::kActivationHandled);
  java::TPlugInCall other{nullptr, &second.Document(), second.View()};
  const jint own = java::AddInNewInstance(other, "application/x-qa-test");
  ASSERT_GT(own, 0);
  EXPECT_EQ(java::AddInShutdown(other, "application/x-qa-test"), java::kAddInFailure);
  EXPECT_EQ(addIn_->IsLoaded(), 1);
  EXPECT_EQ(Activate(first, link.get()), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Count("newInstance"), 2u) << Log();  // the link's and the page's, once each
  EXPECT_EQ(Count("evaluate application/x-qa-test 1+1\n"), 2u) << Log();
  std::string answer;
  EXPECT_TRUE(java::AddInBlockingEvaluateInstance(other, own, "application/x-qa-test", "q", &answer));
  // The first document's instance ends with its link: now the second
  // document's own instance does not keep the add-in.
  link.reset();
  EXPECT_EQ(java::AddInShutdown(other, "application/x-qa-test"), java::kAddInSuccess);
  EXPECT_EQ(addIn_->IsLoaded(), 0);
  EXPECT_FALSE(java::AddInBlockingEvaluateInstance(other, own, "application/x-qa-test", "q", &answer));
}

// An extension's announcement of the worksheet feature registers the Maple
// commands: before it \mapleIndent is unknown, after it a space of 3n ex.
TEST(Extensions, TheWorksheetFeatureRegistersTheMapleCommands) {
  qv::AppExit();
  qv::AppStartUp();
  auto latex = [](const char* text) {
    TFmtNodePtr<> node(ParseTeXString(text, nullptr));
    CString written;
    int column = 0;
    node->WriteLaTeX(written, column);
    return written.str();
  };
  EXPECT_EQ(latex("\\mapleIndent{2}").find("hskip"), std::string::npos);
  RegisterWorksheetSupport("Maple V worksheets");  // not exactly the name
  EXPECT_EQ(latex("\\mapleIndent{2}").find("hskip"), std::string::npos);
  RegisterWorksheetSupport("Maple V Worksheets");
  EXPECT_NE(latex("\\mapleIndent{2}").find("\\hskip 6ex"), std::string::npos) << latex("\\mapleIndent{2}");
  qv::AppExit();  // the next test starts without them
}
