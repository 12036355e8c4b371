// Material a local document reads from elsewhere (an \input of a page on
// the network) keeps the rights of where it came from: its application
// links never run, its evaluation links drive engines only as the reader's
// permission says, its reads of local files read nothing and its links
// open no local file. So do the macros it defines, wherever the document
// uses them, and copies of what it made. The document's own material keeps
// its own rights.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "mathml/TFmtMmlNode.h"
#include "format/TFmtContentNode.h"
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
  void Read(const std::string& text, const std::string& remote) { Read(text, {{kRemote, remote}}); }
  // The same with the texts of several addresses served: read again while
  // the reading asked for more (an input that inputs another).
  void Read(const std::string& text, const std::map<std::string, std::string>& served) {
    for (const auto& [url, content] : served) host_.Serve(url.c_str(), content);
    for (int pass = 0; pass < 5; ++pass) {
      DeleteDocument();
      NewDocument();
      node_->SetBaseUrl(url_.c_str());
      host_.Know(node_);
      TexTree tree = ReadTexTree(text, node_, false);
      node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
      if (host_.PendingCount() == 0) break;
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

// ----- Material from elsewhere that reaches a link another way -----

// What one permission does to the links of some material, and to the
// document's own links beside them. Each case names its links by a piece
// of their target (application links) or their command (evaluation links).
struct RightsCase {
  const char* name;
  std::string text;                           // the local document
  std::map<std::string, std::string> served;  // what the network has
  const char* program;                        // an application link's target piece
  const char* command;                        // an evaluation link's command, or null
  std::string from;                           // the address the links' material came from; empty: the document's own
};

class MaterialRights : public SourceRights {
 protected:
  // Every permission against the links of the case: material from
  // elsewhere runs no program, drives the engine under 0, asks under 1
  // (answered No) with its own address named and not the document's, and
  // never under 2; the document's own runs its program under 0 and drives
  // the engine without a question.
  void Check(const RightsCase& c) {
    SCOPED_TRACE(c.name);
    const bool own = c.from.empty();
    for (int permission : {kExecuteWithoutAsking, kExecuteAfterAsking, kExecuteNever}) {
      SCOPED_TRACE("permission " + std::to_string(permission));
      SetExecutionPermission(permission);
      started_.clear();
      qv::ClearShownDialogs();
      auto* program = LinkTo<TFmtApplicationLinkNode>(c.program);
      ASSERT_NE(program, nullptr) << Text();
      EXPECT_EQ(program->GetSourceUrl(), c.from.c_str());
      const bool runs = own && permission == kExecuteWithoutAsking;
      Activate(program);
      EXPECT_EQ(started_.size(), runs ? 1u : 0u);
      // The document's own command asks under 1 (and is refused); material
      // from elsewhere is never even asked about.
      EXPECT_EQ(qv::ShownDialogs().size(), own && permission == kExecuteAfterAsking ? 1u : 0u);
      if (!c.command) continue;
      qv::ClearShownDialogs();
      engine_.calls.clear();
      TFmtEvalLinkNode* link = EvalLink(c.command);
      ASSERT_NE(link, nullptr) << Text();
      EXPECT_EQ(link->GetSourceUrl(), c.from.c_str());
      const bool drives = own || permission == kExecuteWithoutAsking;
      EXPECT_EQ(Activate(link), drives ? 1 : 2);
      if (drives)
        EXPECT_EQ(engine_.calls.size(), 2u);
      else
        EXPECT_TRUE(engine_.calls.empty());
      const bool asks = !own && permission == kExecuteAfterAsking;
      ASSERT_EQ(qv::ShownDialogs().size(), asks ? 1u : 0u);
      if (asks) {
        const qv::ShownControl* question = qv::ShownDialogs()[0].Control(0xFFFF);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(qv::ShownDialogs()[0].defaultPressed, IDNO);
        EXPECT_NE(question->text.find("Command: " + link->GetCommand().str() + "\nDocument: " + c.from),
                  std::string::npos)
            << question->text;
      }
    }
  }
  void WriteLocal(const char* name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
};

const char kTable[] =
    "<SymbolTable name=\"T\"><symbol name=\"run\"><markup>\\appLink{/bin/true}{RUN}\\Arg[1]</markup>"
    "</symbol><symbol name=\"ev\"><markup>\\evalLink{e}{application/x-engine}{table-cmd}{EV}\\Arg[1]</markup>"
    "</symbol></SymbolTable>";
const char kTableUse[] = "$\\Apply{run}{x}$ $\\Apply{ev}{y}$ \\appLink{/bin/echo own}{O}";

// A markup table read from the network gives its templates' links its own
// address, at every display: as read, laid out, copied and written back
// and read again. The same table read from a local file is the document's
// own, and so are the document's links beside the table's.
TEST_F(MaterialRights, AMarkupTableKeepsTheRightsOfItsAddress) {
  const std::string table = "http://a.example/t.xml";
  const std::string use = std::string("\\UseMarkup[T]{") + table + "} " + kTableUse;
  Read(use, {{table, kTable}});
  Show();
  Check({"network", use, {}, "true", "table-cmd", table});
  Check({"own link beside it", use, {}, "own", nullptr, ""});
  // A copy of the formulas shows the templates anew, with the same rights.
  {
    TFmtNodePtr<> copy(node_->GetContentList()->Duplicate());
    for (TFmtContentNode* content : All<TFmtContentNode>(copy.get())) content->RefreshContent();
    bool found = false;
    for (TFmtApplicationLinkNode* link : All<TFmtApplicationLinkNode>(copy.get())) {
      CString target;
      link->GetTarget()->GetText(target);
      if (target.Find("true") < 0) continue;
      found = true;
      EXPECT_EQ(link->GetSourceUrl(), table.c_str());
    }
    EXPECT_TRUE(found);
  }
  // Written back and read again, the formulas still come from the table.
  const std::string written = LaTeX();
  ASSERT_NE(written.find("\\UseMarkup"), std::string::npos) << written;
  Read(written, std::map<std::string, std::string>{});
  Show();
  Check({"written back", written, {}, "true", "table-cmd", table});

  WriteLocal("t.xml", kTable);
  const std::string local = std::string("\\UseMarkup[T]{t.xml} ") + kTableUse;
  Read(local, std::map<std::string, std::string>{});
  Show();
  Check({"local file", local, {}, "true", "table-cmd", ""});
}

const char kMathML[] =
    "<math><semantics><mi>x</mi><annotation encoding=\"Maple\">mml-cmd</annotation></semantics></math>";

// An island of MathML read from the network makes its evaluation links as
// material of its address, when read, rebuilt and copied; one read from a
// local file is the document's own.
TEST_F(MaterialRights, IncludedMathMLKeepsTheRightsOfItsAddress) {
  const std::string mml = "http://a.example/m.mml";
  for (bool fromNetwork : {true, false}) {
    SCOPED_TRACE(fromNetwork ? "network" : "local file");
    if (!fromNetwork) WriteLocal("m.mml", kMathML);
    const std::string text = "\\includeMathML{" + (fromNetwork ? mml : std::string("m.mml")) +
                             "} \\appLink{/bin/echo own}{O}";
    Read(text, {{mml, kMathML}});
    const std::string from = fromNetwork ? mml : "";
    auto* link = EvalLink("mml-cmd");
    ASSERT_NE(link, nullptr) << Text();
    engine_.calls.clear();
    SetExecutionPermission(kExecuteNever);
    EXPECT_EQ(Activate(link), fromNetwork ? 2 : 1);
    const std::vector<std::string> driven{"prepare application/maple", "evaluate mml-cmd"};
    EXPECT_EQ(engine_.calls, fromNetwork ? std::vector<std::string>() : driven);
    Check({"own link beside it", text, {}, "own", nullptr, ""});
    auto islands = All<TFmtMmlNode>(node_);
    ASSERT_EQ(islands.size(), 1u);
    islands[0]->RefreshMathML();
    ASSERT_NE(EvalLink("mml-cmd"), nullptr);
    EXPECT_EQ(EvalLink("mml-cmd")->GetSourceUrl(), from.c_str());
    TFmtNodePtr<TFmtMmlNode> copy(islands[0]->Duplicate());
    auto copied = All<TFmtEvalLinkNode>(copy.get());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0]->GetSourceUrl(), from.c_str());
  }
}

// A macro from elsewhere that supplies a link's target makes the link
// material of that address, however it came: defined by an \input of the
// network, redefining the document's own macro there, or two inputs deep.
// The document's own macros still make its own links.
TEST_F(MaterialRights, AMacroFromElsewhereInALinksTargetGivesItsRights) {
  const std::string x = kRemote;
  const std::string y = "http://a.example/y.tex";
  const struct {
    const char* name;
    std::string text;
    std::map<std::string, std::string> served;
    std::string from;
  } rows[] = {
      {"defined there", "\\input{" + x + "} \\appLink{\\cmd}{A}", {{x, "\\def\\cmd{/bin/echo fromremote}"}}, x},
      {"redefined there", "\\newcommand{\\cmd}{/bin/echo own} \\input{" + x + "} \\appLink{\\cmd}{A}",
       {{x, "\\renewcommand{\\cmd}{/bin/echo fromremote}"}}, x},
      {"two inputs deep", "\\input{" + x + "} \\appLink{\\cmd}{A}",
       {{x, "\\input{" + y + "}"}, {y, "\\def\\cmd{/bin/echo fromremote}"}}, y},
      {"in a macro of the document's", "\\input{" + x + "} \\def\\mine{\\cmd} \\appLink{\\mine}{A}",
       {{x, "\\def\\cmd{/bin/echo fromremote}"}}, x},
      {"the document's own", "\\input{" + x + "} \\def\\cmd{/bin/echo fromremote} \\appLink{\\cmd}{A}",
       {{x, "\\def\\other{x}"}}, ""},
  };
  for (const auto& row : rows) {
    Read(row.text, row.served);
    Check({row.name, row.text, row.served, "fromremote", nullptr, row.from});
  }
}

// A document link whose target a macro from elsewhere supplies opens no
// local file and no script address; the document's own does.
TEST_F(MaterialRights, ADocumentLinkTargetFromElsewhereOpensNoLocalFileOrScript) {
  Read("\\input{http://a.example/x.tex} \\docLink{\\js}{J} \\docLink{\\pw}{P} \\docLink{\\web}{W} "
       "\\def\\mine{file:///etc/group} \\docLink{\\mine}{G}",
       "\\def\\js{javascript:alert(1)} \\def\\pw{file:///etc/passwd} \\def\\web{http://b.example/y.html}");
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("javascript")), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("passwd")), TFmtLinkNode::kActivationNotHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("b.example")), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(Activate(LinkTo<TFmtDocumentLinkNode>("group")), TFmtLinkNode::kActivationHandled);
  ASSERT_EQ(view_.navigations.size(), 2u);
  EXPECT_EQ(view_.navigations[0].target, "http://b.example/y.html");
  EXPECT_EQ(view_.navigations[1].target, "file:///etc/group");
}

// Hostile nesting: 300 links each inside the target of the one around it,
// the innermost target made of thousands of uses of a macro from
// elsewhere. Every link around the macro's uses is judged as material from
// there, the link beside them as the document's own, and the reading takes
// one note per use (it completes in the ordinary time under the
// sanitizers).
TEST_F(MaterialRights, NestedLinksAndManyMacrosStayMaterialFromElsewhere) {
  constexpr int kLinks = 300;
  constexpr int kUses = 20000;
  std::string text = "\\input{http://a.example/x.tex} ";
  for (int i = 0; i < kLinks; ++i) text += "\\docLink{";
  text += "file:///";
  for (int i = 0; i < kUses; ++i) text += "\\r";
  for (int i = 0; i < kLinks; ++i) text += "}{L}";
  text += " \\docLink{file:///etc/group}{G}";
  Read(text, "\\def\\r{a}");
  const auto links = All<TFmtDocumentLinkNode>(node_);
  ASSERT_EQ(links.size(), size_t(kLinks) + 1);
  for (int i = 0; i < kLinks; ++i) EXPECT_EQ(links[size_t(i)]->GetSourceUrl(), kRemote) << i;
  EXPECT_EQ(links.back()->GetSourceUrl(), "");
}

}  // namespace
}  // namespace qvtest
