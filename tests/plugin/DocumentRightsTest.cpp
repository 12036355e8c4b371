// What a document may make the plug-in do, by its address: one document
// that reads and runs everything it can (links that run a program and
// drive an engine, pictures, a sound, a markup table, \input of a local
// file under two spellings and of two origins), read at each kind of
// address, under each execution permission, through the plug-in's own
// document, view, add-in host and browser calls. The browser records what
// it is asked and fails every download; the applet's call is the add-in
// native's, on the same instance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "format/TFmtNode.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "platform/DialogDriver.h"
#include "platform/Launcher.h"
#include "platform/WindowLayer.h"
#include "platform/npapi.h"
#include "plugin/hosts/AddInHost.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/java/JavaNatives.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/FindNodes.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace {

namespace fs = std::filesystem;

struct Asked {
  std::string url;
  void* notifyData;
};
std::vector<Asked> g_asked;

NPError RecordGetUrl(NPP, const char* url, const char*) {
  g_asked.push_back({std::string("(no notification) ") + (url ? url : ""), nullptr});
  return NPERR_NO_ERROR;
}
NPError RecordGetUrlNotify(NPP, const char* url, const char*, void* data) {
  g_asked.push_back({url ? url : "", data});
  return NPERR_NO_ERROR;
}
const char* Agent(NPP) { return "Mozilla/5.0 (X11; Linux) test"; }

const char kHostClass[] = "QvRightsTestHost";
constexpr char kEngine[] = "application/x-qa-test";

class DocumentRights : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    dir_ = qvtest::MakeTempDir("qvrights");
    bin_ = dir_ + "/Bin/";
    fs::create_directories(bin_);
    fs::copy_file(std::string(QV_TEST_ADDINS_DIR) + "/qarecord.so", bin_ + "qarecord.so");
    std::ofstream(dir_ + "/local.tex") << "Localword";
    saved_ = GetExecutionPermission();
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.geturl = RecordGetUrl;
    table_.geturlnotify = RecordGetUrlNotify;
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
    SetDocumentTreeFactory(nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    host_ = CreateWindowEx(0, kHostClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr, nullptr,
                           nullptr);
    qv::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& args) {
      started_.push_back(args.empty() ? "" : args.back());
      return true;
    });
  }
  void TearDown() override {
    document_.reset();
    npp_.pdata = nullptr;
    GetPlugInApp().GetAddInManager().UnloadAllModules();
    qv::SetProgramLauncher(nullptr);
    SetExecutionPermission(saved_);
    DestroyWindow(host_);
    qv::PumpMessages();
    NP_Shutdown();
    qvtest::RemoveTree(dir_);
  }

  // The document at the address (none: a pop-up's), read and painted, with
  // the browser's downloads failed until nothing more is asked.
  void Show(const std::string& text, const std::string& url, bool instance) {
    document_.reset();
    GetPlugInApp().GetAddInManager().UnloadAllModules();
    GetPlugInApp().GetAddInManager().ScanAddIns(CString(bin_.c_str()));
    g_asked.clear();
    document_ = std::make_unique<CQuorvexPlugInDocument>(instance ? &npp_ : nullptr, NP_FULL);
    npp_.pdata = instance ? document_.get() : nullptr;
    view_ = new CQuorvexPlugInView;
    ASSERT_EQ(view_->SubclassBrowserWindow(host_), 1);
    document_->AttachView(view_);
    document_->SetUrl(url.c_str());
    document_->SetInlineTeX(text.c_str());
    document_->SetLoaded(0);
    size_t answered = 0;
    for (int round = 0; round < 20; ++round) {
      view_->Invalidate(TRUE);
      view_->UpdateWindow();
      qv::PumpMessages();
      if (answered == g_asked.size()) break;
      for (; answered < g_asked.size(); ++answered)
        if (g_asked[answered].notifyData)
          funcs_.urlnotify(&npp_, g_asked[answered].url.c_str(), NPRES_NETWORK_ERR, g_asked[answered].notifyData);
    }
  }
  std::set<std::string> AskedUrls() const {
    std::set<std::string> urls;
    for (const Asked& a : g_asked) urls.insert(a.url);
    return urls;
  }
  TFmtNode* Root() { return document_->GetTree()->GetRootNode(); }
  int Activate(TFmtLinkNode* link) {
    return link->Activate(Root(), document_->GetTree()->GetDocument(), view_, nullptr, 0);
  }
  std::string Text() {
    CString text;
    Root()->GetText(text);
    return text.str();
  }
  CAddIn* AddIn() { return GetPlugInApp().FindAddIn(kEngine); }
  std::string EngineLog() {
    CAddIn* addIn = AddIn();
    if (!addIn || !addIn->IsLoaded()) return "(not loaded)";
    auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(addIn->GetModule(), "QATest_Log"));
    return log ? log() : "";
  }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
  NPP_t npp_{};
  HWND host_ = nullptr;
  std::unique_ptr<CQuorvexPlugInDocument> document_;
  CQuorvexPlugInView* view_ = nullptr;
  std::string dir_, bin_;
  int saved_ = 0;
  std::vector<std::string> started_;
};

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(DocumentRights, EachAddressReadsAsksAndRunsWhatItsRightsAllow) {
  const std::string local = "file://" + dir_ + "/local.tex";
  const std::string odd = "file:" + dir_ + "/x://../local.tex";  // the scheme in front of "://"
  const std::string text = "\\appLink{/bin/echo app}{A} \\evalLink{e}{" + std::string(kEngine) +
                           "}{cmd}{E} \\includegraphics{http://w.org/p.bmp} \\includegraphics{http://b.org/q.bmp} "
                           "\\includeaudio{http://b.org/s.wav} \\UseMarkup{http://w.org/m.txt} \\input{" +
                           local + "} \\input{" + odd + "} \\input{http://w.org/x.tex} \\input{http://b.org/y.tex}";
  const std::set<std::string> everything = {"http://w.org/p.bmp", "http://b.org/q.bmp", "http://b.org/s.wav",
                                            "http://w.org/m.txt", "http://w.org/x.tex", "http://b.org/y.tex"};
  const std::set<std::string> ownOrigin = {"http://w.org/p.bmp", "http://w.org/m.txt", "http://w.org/x.tex"};
  enum Kind { kLocal, kWeb, kNowhere };
  const struct {
    std::string url;
    Kind kind;
    bool instance;
  } addresses[] = {
      {"file://" + dir_ + "/doc.tex", kLocal, true},
      {"file://localhost" + dir_ + "/doc.tex", kLocal, true},
      {"FILE://" + dir_ + "/doc.tex", kLocal, true},
      {"file://otherhost" + dir_ + "/doc.tex", kNowhere, true},
      {"http://w.org/d/doc.tex", kWeb, true},
      {"", kNowhere, true},    // the page's inline data
      {"", kNowhere, false},  // a pop-up's document
  };
  for (const auto& address : addresses) {
    for (int permission : {kExecuteWithoutAsking, kExecuteAfterAsking, kExecuteNever}) {
      SCOPED_TRACE((address.instance ? address.url : "(pop-up)") + " permission " + std::to_string(permission));
      SetExecutionPermission(permission);
      // Every question is answered by its default, No.
      qvtest::ScriptedDialogs dialogs;
      qv::ClearShownDialogs();
      started_.clear();
      Show(text, address.url, address.instance);
      const bool isLocal = address.kind == kLocal;

      // Read: local files only for a local document; the browser is asked
      // for what the address may read and nothing else.
      EXPECT_EQ(Count(Text(), "Localword"), isLocal ? 2u : 0u) << Text();
      EXPECT_EQ(AskedUrls(), isLocal ? everything : address.kind == kWeb ? ownOrigin : std::set<std::string>{});

      // Run: the program only from a local document, as the permission says.
      auto apps = qvtest::All<TFmtApplicationLinkNode>(Root());
      auto evals = qvtest::All<TFmtEvalLinkNode>(Root());
      ASSERT_EQ(apps.size(), 1u);
      ASSERT_EQ(evals.size(), 1u);
      const bool runs = isLocal && permission == kExecuteWithoutAsking;
      EXPECT_EQ(Activate(apps[0]), runs ? 1 : 2);
      EXPECT_EQ(started_, runs ? std::vector<std::string>{"app"} : std::vector<std::string>{});
      const size_t appQuestions = isLocal && permission == kExecuteAfterAsking ? 1 : 0;
      EXPECT_EQ(qv::ShownDialogs().size(), appQuestions);

      // Drive the engine: a local document always; any other as the
      // permission says, asking when it says so (and the answer is No).
      qv::ClearShownDialogs();
      const bool drives = isLocal || permission == kExecuteWithoutAsking;
      EXPECT_EQ(Activate(evals[0]), drives ? 1 : 2);
      EXPECT_EQ(Count(EngineLog(), "evaluate " + std::string(kEngine) + " cmd\n"), drives ? 1u : 0u) << EngineLog();
      if (!drives) EXPECT_EQ(EngineLog(), "(not loaded)");  // not even loaded
      const size_t engineQuestions = !isLocal && permission == kExecuteAfterAsking ? 1 : 0;
      EXPECT_EQ(qv::ShownDialogs().size(), engineQuestions);
      // The question names the engine's type, the command and the address.
      for (const qv::ShownDialog& question : qv::ShownDialogs()) {
        std::string shown;
        for (const qv::ShownControl& control : question.controls) shown += control.text + "\n";
        EXPECT_NE(shown.find(kEngine), std::string::npos) << shown;
        EXPECT_NE(shown.find("Command: cmd"), std::string::npos) << shown;
        EXPECT_NE(shown.find(address.url.empty() ? "(inline data)" : address.url), std::string::npos) << shown;
      }

      // The page's applet on the same instance: addInInitialize.
      if (address.instance) {
        qv::ClearShownDialogs();
        if (AddIn()->IsLoaded()) AddIn()->Unload();
        java::TPlugInCall call{nullptr, document_.get(), view_};
        EXPECT_EQ(java::AddInInitialize(call, kEngine), drives ? java::kAddInSuccess : java::kAddInFailure);
        EXPECT_EQ(AddIn()->IsLoaded(), drives ? 1 : 0);
        EXPECT_EQ(qv::ShownDialogs().size(), engineQuestions);
      }
    }
  }
}

}  // namespace
