// Application links: reading and writing back, their texts, and the road
// from activation to a started program under every permission and from
// every kind of document, with a recording launcher and scripted message
// boxes. Real starts are tested with the launcher (tests/platform).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/ExecutionPermission.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "platform/DialogDriver.h"
#include "platform/Launcher.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/RecordingLinkView.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

constexpr char kCommand[] = "/bin/echo a \"b c\" $HOME;ls *";

using Args = std::vector<std::string>;

class ApplicationLinks : public DocumentTest {
 protected:
  ApplicationLinks() {
    saved_ = GetExecutionPermission();
    qv::SetProgramLauncher([this](const std::string& path, const std::vector<std::string>& args) {
      started_.push_back(path);
      for (const std::string& arg : args) started_.push_back(arg);
      return true;
    });
    qv::ClearShownDialogs();
  }
  ~ApplicationLinks() override {
    qv::SetProgramLauncher(nullptr);
    SetExecutionPermission(saved_);
  }
  TFmtApplicationLinkNode* Link() {
    std::vector<TFmtApplicationLinkNode*> links = All<TFmtApplicationLinkNode>(node_);
    return links.empty() ? nullptr : links[0];
  }
  // Reads the link (its command in \verb, as it is written back) into a
  // document at the URL and activates it once, with the message box
  // answered Yes or left to its default.
  int Run(const std::string& command, const char* url, bool yes) {
    Load("\\appLink{\\verb|" + command + "|}{Run}");
    node_->SetBaseUrl(url);
    view_.root = node_;
    view_.document = node_;
    view_.url = url;
    ScriptedDialogs dialogs;
    if (yes) dialogs.Next().Press(IDYES);
    TFmtApplicationLinkNode* link = Link();
    return link ? link->Activate(node_, node_, &view_, nullptr, 0) : -1;
  }
  std::string Status() {
    CString text;
    Link()->GetStatusText(text);
    return text.str();
  }

  int saved_ = 0;
  std::vector<std::string> started_;
  RecordingLinkView view_;
};

TEST_F(ApplicationLinks, ReadWrittenBackAndDescribed) {
  Load("\\appLink{/usr/bin/xclock -digital}{Run it}");
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(Link()->GetCommand().str(), "/usr/bin/xclock -digital");
  EXPECT_NE(LaTeX().find("\\appLink{/usr/bin/xclock -digital}{Run it}"), std::string::npos) << LaTeX();
  const std::string latex = LaTeX();
  Load(latex);
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(Link()->GetCommand().str(), "/usr/bin/xclock -digital");
  node_->SetBaseUrl("file:///d/a.tex");
  SetExecutionPermission(1);
  EXPECT_EQ(Status(), "Application link: /usr/bin/xclock -digital");
  CString tooltip;
  Link()->GetTooltip(tooltip);
  EXPECT_EQ(tooltip.str(), Status());
  SetExecutionPermission(2);
  EXPECT_EQ(Status(), "Application link: [disabled] /usr/bin/xclock -digital");
}

// The permission, the document and the reader's answer decide; nothing
// of the command is read by a shell.
TEST_F(ApplicationLinks, RunOnlyWhenPermittedFromALocalDocument) {
  const Args echo{"/bin/echo", "/bin/echo", "a", "b c", "$HOME;ls", "*"};
  const std::string disabled = std::string("Application link: [disabled] ") + kCommand;
  const struct {
    int permission;
    const char* url;
    bool yes;
    int result;
    size_t boxes;
    bool started;
    bool showsDisabled;
  } rows[] = {
      {2, "file:///d/a.tex", true, 2, 0, false, true},
      {1, "file:///d/a.tex", false, 2, 1, false, false},
      {1, "file:///d/a.tex", true, 1, 1, true, false},
      {0, "file:///d/a.tex", false, 1, 0, true, false},
      {5, "file:///d/a.tex", true, 2, 0, false, true},
      {-1, "file:///d/a.tex", true, 2, 0, false, true},
      {0, "http://example.com/a.tex", true, 2, 0, false, true},
      {1, "http://example.com/a.tex", true, 2, 0, false, true},
      {0, "", true, 2, 0, false, true},  // inline "texdata", a pop-up's document
      {1, "", true, 2, 0, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.permission) + " " + row.url + (row.yes ? " yes" : " no"));
    SetExecutionPermission(row.permission);
    started_.clear();
    qv::ClearShownDialogs();
    EXPECT_EQ(Run(kCommand, row.url, row.yes), row.result);
    EXPECT_EQ(qv::ShownDialogs().size(), row.boxes);
    EXPECT_EQ(started_, row.started ? echo : Args{});
    EXPECT_EQ(Status() == disabled, row.showsDisabled) << Status();
  }
}

TEST_F(ApplicationLinks, ThePromptShowsWhatWillRunAndNoIsTheDefault) {
  SetExecutionPermission(1);
  EXPECT_EQ(Run(kCommand, "file:///d/a.tex", false), 2);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  const qv::ShownDialog& box = qv::ShownDialogs()[0];
  EXPECT_TRUE(box.messageBox);
  EXPECT_TRUE(box.answeredByDefault);
  EXPECT_EQ(box.defaultPressed, IDNO);
  const qv::ShownControl* text = box.Control(0xFFFF);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, std::string("Do you wish to execute the local command: ") + kCommand +
                            "\n\nProgram: /bin/echo\nDocument: file:///d/a.tex");
  EXPECT_TRUE(started_.empty());
}

// Commands that cannot be run as written answer 2 before any prompt.
TEST_F(ApplicationLinks, CommandsThatNameNoProgramAreRefusedBeforeThePrompt) {
  SetExecutionPermission(1);
  for (const char* command : {"\"a", "bin/x", "nosuchprogram", "/etc", "./x", ""}) {
    SCOPED_TRACE(command);
    qv::ClearShownDialogs();
    EXPECT_EQ(Run(command, "file:///d/a.tex", true), 2);
    EXPECT_TRUE(qv::ShownDialogs().empty());
  }
  // A line break in the command (a verbatim environment in the target).
  qv::ClearShownDialogs();
  Load("\\appLink{\\begin{verbatim}\n/bin/echo a\n/bin/rm x\n\\end{verbatim}}{Run}");
  node_->SetBaseUrl("file:///d/a.tex");
  ASSERT_NE(Link(), nullptr);
  EXPECT_NE(Link()->GetCommand().Find('\n'), -1);
  ScriptedDialogs dialogs;
  dialogs.Next().Press(IDYES);
  EXPECT_EQ(Link()->Activate(node_, node_, &view_, nullptr, 0), 2);
  EXPECT_TRUE(qv::ShownDialogs().empty());
  EXPECT_TRUE(started_.empty());
}

}  // namespace
}  // namespace qvtest
