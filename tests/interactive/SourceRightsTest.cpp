// Material a local document reads from elsewhere (an \input of a page on
// the network) keeps the rights of where it came from: its application
// links never run, its evaluation links drive engines only as the reader's
// permission says, its reads of local files read nothing and its links
// open no local file. So do the macros it defines, wherever the document
// uses them, and copies of what it made. The document's own material keeps
// its own rights.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "platform/DialogDriver.h"
#include "platform/Launcher.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/RecordingLinkView.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

namespace qvtest {
namespace {

constexpr char kRemote[] = "http://a.example/x.tex";

// An engine that records what links asked of it.
class RecordingEngine : public IEvalLinkHost {
 public:
  class Instance : public IEvalLinkInstance {
   public:
    explicit Instance(RecordingEngine* engine) : engine_(engine) {}
    bool Prepare(const char* mimeType, IFmtDocument*) override {
      engine_->calls.push_back(std::string("prepare ") + mimeType);
      return true;
    }
    void Evaluate(const char*, const char* command) override { engine_->calls.push_back(std::string("evaluate ") + command); }
    uint16_t UrlArrived(const char*) override { return 1; }
    IFmtDocument* GetCallerDocument() const override { return nullptr; }

   private:
    RecordingEngine* engine_;
  };
  std::unique_ptr<IEvalLinkInstance> NewInstance(TFmtEvalLinkNode*) override {
    return std::make_unique<Instance>(this);
  }
  std::vector<std::string> calls;
};

class SourceRights : public DocumentTest {
 protected:
  SourceRights() {
    dir_ = MakeTempDir("qvtest-rights-");
    std::ofstream(dir_ + "/secret.tex") << "Secretword";
    url_ = "file://" + dir_ + "/main.tex";
    saved_ = GetExecutionPermission();
    previousEngine_ = GetEvalLinkHost();
    SetEvalLinkHost(&engine_);
    qv::SetProgramLauncher([this](const std::string& path, const std::vector<std::string>& args) {
      started_.push_back(args.empty() ? path : args.back());
      return true;
    });
    qv::ClearShownDialogs();
  }
  ~SourceRights() override {
    DeleteDocument();
    NewDocument();
    qv::SetProgramLauncher(nullptr);
    SetEvalLinkHost(previousEngine_);
    SetExecutionPermission(saved_);
    RemoveTree(dir_);
  }

  // Reads the local document, delivers what it asked of the network (the
  // remote text the test serves) and reads it again, as the plug-in does.
  void Read(const std::string& text, const std::string& remote) {
    host_.Serve(kRemote, remote);
    for (int pass = 0; pass < 2; ++pass) {
      DeleteDocument();
      NewDocument();
      node_->SetBaseUrl(url_.c_str());
      host_.Know(node_);
      TexTree tree = ReadTexTree(text, node_, false);
      node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
      host_.DeliverPending();
    }
    view_.root = node_;
    view_.document = node_;
    view_.url = url_;
  }
  int Activate(TFmtLinkNode* link) { return link->Activate(node_, node_, &view_, nullptr, 0); }
  template <class T>
  T* LinkTo(const char* what) {
    for (T* link : All<T>(node_)) {
      CString text;
      link->GetTarget()->GetText(text);
      if (text.Find(what) >= 0) return link;
    }
    return nullptr;
  }
  TFmtEvalLinkNode* EvalLink(const char* command) {
    for (TFmtEvalLinkNode* link : All<TFmtEvalLinkNode>(node_))
      if (link->GetCommand() == command) return link;
    return nullptr;
  }
  size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

  std::string dir_, url_;
  int saved_ = 0;
  TestHost host_;
  RecordingEngine engine_;
  IEvalLinkHost* previousEngine_ = nullptr;
  std::vector<std::string> started_;
  RecordingLinkView view_;
};

// The remote text as an attacker writes it: links of every kind, reads of
// local files under two spellings, and a macro the local document uses
// after the \input.
const char kRemoteText[] =
    "\\appLink{/bin/echo remote}{R} "
    "\\evalLink{e}{application/x-engine}{remote-cmd}{E} "
    "\\input{secret.tex} \\input{file:SECRET} "
    "\\def\\later{\\appLink{/bin/echo later}{L}} "
    "\\newcommand{\\wrap}[1]{\\evalLink{w}{application/x-engine}{wrapped-#1}{W}} "
    "\\docLink{file:///etc/passwd}{D} \\docLink{javascript:alert(1)}{J} \\docLink{http://b.example/y.html}{H}";

std::string RemoteText(const std::string& dir) {
  std::string text = kRemoteText;
  text.replace(text.find("SECRET"), 6, "//" + dir + "/secret.tex");
  return text;
}

const char kLocalText[] =
    "\\appLink{/bin/echo own}{A} \\evalLink{o}{application/x-engine}{own-cmd}{O} "
    "\\input{http://a.example/x.tex} \\later \\wrap{x} \\input{secret.tex} \\docLink{file:///etc/group}{G}";

TEST_F(SourceRights, RemoteMaterialKeepsItsSourcesRights) {
  Read(kLocalText, RemoteText(dir_));
  // Only the document's own \input read the local file; the remote text's
  // two reads show the missing-document line.
  EXPECT_EQ(Count(Text(), "Secretword"), 1u) << Text();
  EXPECT_EQ(Count(Text(), "Could not locate input document"), 2u) << Text();

  auto* own = LinkTo<TFmtApplicationLinkNode>("own");
  auto* remote = LinkTo<TFmtApplicationLinkNode>("remote");
  auto* later = LinkTo<TFmtApplicationLinkNode>("later");
  ASSERT_TRUE(own && remote && later);
  EXPECT_EQ(own->GetSourceUrl(), "");
  EXPECT_EQ(remote->GetSourceUrl(), kRemote);
  EXPECT_EQ(later->GetSourceUrl(), kRemote);

  // Even the reader's permission to run without asking runs only the
  // document's own command; the others say they are disabled.
  SetExecutionPermission(kExecuteWithoutAsking);
  EXPECT_EQ(Activate(own), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Activate(remote), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Activate(later), TFmtLinkNode::kActivationNotHandled);
  TFmtNodePtr<TFmtApplicationLinkNode> copy(remote->Duplicate());
  EXPECT_EQ(Activate(copy.get()), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(started_, std::vector<std::string>{"own"});
  CString status;
  remote->GetStatusText(status);
  EXPECT_NE(status.Find("[disabled] "), -1) << status.str();
  EXPECT_TRUE(qv::ShownDialogs().empty());

  // Links to local files and scripts: refused for the remote text's, the
  // document's own is followed.
  view_.navigations.clear();
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("passwd")), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("javascript")), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("b.example")), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("group")), TFmtLinkNode::kActivationHandled);
  ASSERT_EQ(view_.navigations.size(), 2u);
  EXPECT_EQ(view_.navigations[0].target, "http://b.example/y.html");
  EXPECT_EQ(view_.navigations[1].target, "file:///etc/group");
}

// Evaluation links of the remote text (and of its macro, used by the
// document) drive the engine as the permission says; the document's own
// always does, without a question.
TEST_F(SourceRights, RemoteEvaluationLinksFollowThePermission) {
  Read(kLocalText, RemoteText(dir_));
  TFmtEvalLinkNode* own = EvalLink("own-cmd");
  TFmtEvalLinkNode* remote = EvalLink("remote-cmd");
  TFmtEvalLinkNode* wrapped = EvalLink("wrapped-x");
  ASSERT_TRUE(own && remote && wrapped);
  const struct {
    int permission;
    bool yes;
    int result;
    size_t questions;
  } rows[] = {{kExecuteNever, true, 2, 0}, {kExecuteAfterAsking, false, 2, 1}, {kExecuteAfterAsking, true, 1, 1},
              {kExecuteWithoutAsking, false, 1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.permission) + (row.yes ? " yes" : " no"));
    SetExecutionPermission(row.permission);
    for (TFmtEvalLinkNode* link : {remote, wrapped}) {
      engine_.calls.clear();
      qv::ClearShownDialogs();
      ScriptedDialogs dialogs;
      if (row.yes) dialogs.Next().Press(IDYES);
      EXPECT_EQ(Activate(link), row.result);
      ASSERT_EQ(qv::ShownDialogs().size(), row.questions);
      EXPECT_EQ(engine_.calls.size(), row.result == 1 ? 2u : 0u);
      if (row.questions) {
        const qv::ShownControl* text = qv::ShownDialogs()[0].Control(0xFFFF);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Do you wish to let this document drive the engine application/x-engine\n\nCommand: " +
                                  link->GetCommand().str() + "\nDocument: " + kRemote);
        if (!row.yes) EXPECT_EQ(qv::ShownDialogs()[0].defaultPressed, IDNO);
      }
    }
    engine_.calls.clear();
    qv::ClearShownDialogs();
    EXPECT_EQ(Activate(own), TFmtLinkNode::kActivationHandled);
    EXPECT_TRUE(qv::ShownDialogs().empty());
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"prepare application/x-engine", "evaluate own-cmd"}));
  }
}

// A document from the network itself: its links never run, its reads stay
// with its origin, and the remote text's rights are no better.
TEST_F(SourceRights, ARemoteDocumentsOwnMaterialHasItsAddressesRights) {
  url_ = "http://a.example/main.tex";
  Read("\\appLink{/bin/echo own}{A} \\input{http://a.example/x.tex} \\input{file://" + dir_ + "/secret.tex}",
       "\\appLink{/bin/echo remote}{R}");
  EXPECT_EQ(Count(Text(), "Secretword"), 0u) << Text();
  SetExecutionPermission(kExecuteWithoutAsking);
  for (TFmtApplicationLinkNode* link : All<TFmtApplicationLinkNode>(node_))
    EXPECT_EQ(Activate(link), TFmtLinkNode::kActivationNotHandled);
  EXPECT_TRUE(started_.empty());
}

}  // namespace
}  // namespace qvtest
