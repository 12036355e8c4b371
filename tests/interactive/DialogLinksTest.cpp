// Dialog links: \inputboxLink, \yesNoLink and \popupLink read, written
// back, described and edited through the DOM; their activation against a
// recording dialog interface (answers stored as run-time values in their
// own document only, follow-on links, cancelling); and the same through
// the plug-in's real dialogs, answered by dialog scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/RuntimeValues.h"
#include "format/TFmtControlSequenceNode.h"
#include "interactive/DialogLinkUi.h"
#include "interactive/TFmtDialogLinkNodes.h"
#include "platform/DialogScript.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"
#include "tests/texdoc/LoadedDocument.h"

namespace qvtest {
namespace {

// Every link of a tree in reading order (pre-order).
void CollectLinks(TFmtNode* node, std::vector<TFmtLinkNode*>* links) {
  std::vector<TFmtNode*> stack{node};
  while (!stack.empty()) {
    TFmtNode* at = stack.back();
    stack.pop_back();
    if (auto* link = CheckedCast<TFmtLinkNode>(at)) links->push_back(link);
    std::vector<TFmtNode*> children;
    for (TFmtNode* child = at->NextChild(nullptr); child; child = at->NextChild(child)) children.push_back(child);
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

std::vector<TFmtLinkNode*> Links(TFmtNode* root) {
  std::vector<TFmtLinkNode*> links;
  CollectLinks(root, &links);
  return links;
}

TFmtDialogLinkNode* DialogLink(TFmtNode* root, size_t i = 0) {
  std::vector<TFmtLinkNode*> links = Links(root);
  return i < links.size() ? dynamic_cast<TFmtDialogLinkNode*>(links[i]) : nullptr;
}

std::string Text(const CString& text) { return text.str(); }

std::string Plain(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text.str();
}

// The DOM code a call raises; 0 when it raises none.
template <class Call>
int DomCode(Call call) {
  try {
    call();
  } catch (DOMException* e) {
    const int code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

TEST(DialogLinks, ReadWrittenBackAndDescribed) {
  const struct {
    const char* text;
    const char* latex;        // the first link written back
    const char* description;  // also its status text and tooltip
    const char* variable;     // "" for none
    const char* children;     // the element names of its children
  } rows[] = {
      {"\\inputboxLink{\\x}{init}{Prompt}{Title}{Ask}", "\\inputboxLink{\\x }{init}{Prompt}{Title}{Ask}", "Title", "x",
       "sequence sequence sequence control-sequence sequence"},
      {"\\inputboxLink{\\x}{init}{}{}{Ask}", "\\inputboxLink{\\x }{init}{}{}{Ask}", "Input box dialog link", "x", ""},
      {"\\yesNoLink{\\a}{Sure?}{}{Q}", "\\yesNoLink{\\a }{Sure?}{}{Q}", "Yes/no dialog link", "a", ""},
      {"\\popupLink{Some text}{}{P}", "\\popupLink{Some text}{}{P}", "Pop-up text dialog link", "", ""},
      {"\\popupLink{c}{Why}{d}", "\\popupLink{c}{Why}{d}", "Why", "", "character character sequence"},
      // Two control sequences in the braces are no variable: the group is
      // the question, and the arguments move up by one.
      {"\\yesNoLink{\\qa\\qb}{Q}{T}{x}", "\\yesNoLink{\\qa \\qb }{Q}{T}", "Q", "", ""},
      {"\\yesNoLink{ \\a }{Q}{T}{x}", "\\yesNoLink{\\a }{Q}{T}{x}", "T", "a", ""},
      // A follow-on link is kept; anything else in the brackets is dropped.
      {"\\yesNoLink[\\popupLink{c}{t}{d}]{\\a}{Q}{T}{x}", "\\yesNoLink[\\popupLink{c}{t}{d}]{\\a }{Q}{T}{x}", "T", "a",
       "character character character control-sequence popup-link"},
      {"\\yesNoLink[plain words]{\\a}{Q}{T}{x}", "\\yesNoLink{\\a }{Q}{T}{x}", "T", "a", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    LoadedDocument document(row.text);
    EXPECT_EQ(document.Errors(), "");
    TFmtDialogLinkNode* link = DialogLink(document.Node());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(LaTeXOf(link), row.latex);
    CString text;
    EXPECT_EQ(Text(link->GetDescription(text)), row.description);
    EXPECT_TRUE(link->GetStatusText(text));
    EXPECT_EQ(Text(text), row.description);
    EXPECT_TRUE(link->GetTooltip(text));
    EXPECT_EQ(Text(text), row.description);
    EXPECT_EQ(std::string(link->GetVariableName() ? link->GetVariableName() : ""), row.variable);
    if (*row.children) {
      std::string names;
      for (TFmtNode* child = link->NextChild(nullptr); child; child = link->NextChild(child))
        names += std::string(names.empty() ? "" : " ") + child->getNodeName();
      EXPECT_EQ(names, row.children);
      std::string backwards;
      for (TFmtNode* child = link->PreviousChild(nullptr); child; child = link->PreviousChild(child))
        backwards = std::string(child->getNodeName()) + (backwards.empty() ? "" : " ") + backwards;
      EXPECT_EQ(backwards, row.children);
    }
    // What is written reads back to the same (a link without a variable
    // reads its first group as the target again).
    if (!*row.variable) continue;
    LoadedDocument again(LaTeXOf(link));
    ASSERT_NE(DialogLink(again.Node()), nullptr);
    EXPECT_EQ(LaTeXOf(DialogLink(again.Node())), LaTeXOf(link));
  }
}

TEST(DialogLinks, CopiesAndElementsByName) {
  LoadedDocument document("\\inputboxLink[\\popupLink{c}{t}{d}]{\\x}{init}{Prompt}{Title}{Ask}");
  TFmtDialogLinkNode* link = DialogLink(document.Node());
  ASSERT_NE(link, nullptr);
  TFmtNodePtr<TFmtLinkNode> copy(link->Duplicate());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(link));
  EXPECT_NE(static_cast<TFmtDialogLinkNode*>(copy.get())->GetFollowOn(), link->GetFollowOn());
  const struct {
    const char* element;
    const char* description;
  } rows[] = {{"input-box-link", "Input box dialog link"},
              {"yes-no-link", "Yes/no dialog link"},
              {"popup-link", "Pop-up text dialog link"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    TFmtNodePtr<> made(CheckedCast<TFmtNode>(CreateNodeByElement(1, nullptr, row.element, nullptr)));
    auto* dialog = dynamic_cast<TFmtDialogLinkNode*>(made.get());
    ASSERT_NE(dialog, nullptr);
    CString text;
    EXPECT_EQ(Text(dialog->GetDescription(text)), row.description);
    EXPECT_STREQ(dialog->GetAttributeValue("mod-type"), "replace-only");
    EXPECT_EQ(dialog->GetVariableName(), nullptr);
  }
}

// replaceChild takes every slot as the old child; the variable takes only
// a control sequence and the follow-on slot only a link; a link never
// becomes its own follow-on.
TEST(DialogLinks, DomEditsOfTheSlots) {
  LoadedDocument document("\\inputboxLink[\\popupLink{c}{t}{d}]{\\x}{init}{Prompt}{Title}{Ask} after");
  TFmtDialogLinkNode* link = DialogLink(document.Node());
  ASSERT_NE(link, nullptr);
  auto word = [&] { return new TFmtSequenceNode(InternSymbol("new")); };
  // The title and the prompt take any node, inside a list.
  TFmtNode* title = link->GetTitle();
  TFmtNodePtr<> newTitle(word());
  link->replaceChild(newTitle->GetInterface(), title->GetInterface());
  newTitle.release();
  EXPECT_EQ(Plain(link->GetTitle()), "new");
  CString text;
  EXPECT_EQ(Text(link->GetDescription(text)), "new");
  // The variable refuses a word and takes a control sequence.
  TFmtNodePtr<> refused(word());
  EXPECT_EQ(DomCode([&] { link->replaceChild(refused->GetInterface(), link->GetVariable()->GetInterface()); }),
            DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_STREQ(link->GetVariableName(), "x");
  TFmtNodePtr<> variable(new TFmtControlSequenceNode(InternSymbol("y")));
  link->replaceChild(variable->GetInterface(), link->GetVariable()->GetInterface());
  variable.release();
  EXPECT_STREQ(link->GetVariableName(), "y");
  // The follow-on slot refuses a word and the link itself.
  EXPECT_EQ(DomCode([&] { link->replaceChild(refused->GetInterface(), link->GetFollowOn()->GetInterface()); }),
            DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(DomCode([&] { link->replaceChild(link->GetInterface(), link->GetFollowOn()->GetInterface()); }),
            DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_NE(link->GetFollowOn(), nullptr);
  // Removing the variable and the follow-on leaves none; the display stays.
  link->removeChild(link->GetVariable()->GetInterface());
  link->removeChild(link->GetFollowOn()->GetInterface());
  EXPECT_EQ(link->GetVariableName(), nullptr);
  EXPECT_EQ(link->GetFollowOn(), nullptr);
  link->removeChild(link->GetDisplay()->GetInterface());
  EXPECT_EQ(Plain(link->GetDisplay()), "");
  EXPECT_EQ(LaTeXOf(link), "\\inputboxLink{init}{Prompt}{new}{}");
}

// While an \input document has not arrived, the text that says why ends
// the list: a pop-up link that explains the wait, not an unknown command.
TEST(DialogLinks, TheWaitingTextIsAPopUpLink) {
  TestHost host;
  IFmtDocument* web = host.AddDocument("http://w.org/d/page.html");
  TTexTokenSource source("main", "Before \\input{later} after");
  source.SetDocument(web);
  TexTree tree = ReadTexTree(source);
  EXPECT_TRUE(source.IsWaitingForInput());
  std::vector<TFmtLinkNode*> links = Links(tree.root.get());
  ASSERT_EQ(links.size(), 1u);
  auto* popup = dynamic_cast<TFmtPopupLinkNode*>(links[0]);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Plain(popup->GetTitle()), "Why we are waiting");
  EXPECT_EQ(Plain(popup->GetDisplay()).find("... waiting for an included file ..."), 0u);
  EXPECT_EQ(Plain(popup->GetTarget()).find("We are waiting for one or more files"), 0u);
  EXPECT_NE(LaTeXOf(tree.root.get()).find("\\popupLink{We are waiting"), std::string::npos);
}

// A recording dialog interface: the answers it gives, and what it was shown.
class FakeDialogs : public IDialogLinkUi {
 public:
  FakeDialogs() { SetDialogLinkUi(this); }
  ~FakeDialogs() override { SetDialogLinkUi(previous_); }
  FakeDialogs(const FakeDialogs&) = delete;
  FakeDialogs& operator=(const FakeDialogs&) = delete;

  bool AskText(CString& answer, const CString& prompt, const CString& title) override {
    log += "input \"" + answer.str() + "\" \"" + prompt.str() + "\" \"" + title.str() + "\"\n";
    if (!ok) return false;
    if (typed) answer = typed;
    return true;
  }
  bool AskYesNo(const CString& question, const CString& title) override {
    log += "yes/no \"" + question.str() + "\" \"" + title.str() + "\"\n";
    return ok;
  }
  void ShowPopupText(const CString& title, TFmtNode* content, const CString& text, CWnd*) override {
    log += "popup \"" + title.str() + "\" \"" + text.str() + "\" " + (content ? "content" : "none") + "\n";
  }

  bool ok = true;
  const char* typed = nullptr;
  std::string log;

 private:
  IDialogLinkUi* previous_ = GetDialogLinkUi();
};

// Runs the first link; the follow-on links that are no dialog links are
// recorded by their description.
int ActivateDialog(TFmtNode* root, std::string* followed = nullptr, size_t i = 0) {
  TFmtDialogLinkNode* link = DialogLink(root, i);
  if (!link) return -1;
  return link->RunDialog(nullptr, [followed](TFmtLinkNode* next) {
    CString text;
    if (followed) *followed += Text(next->GetDescription(text)) + "\n";
  });
}

TEST(DialogLinkActivation, AnswersAreRunTimeValuesOfTheirDocument) {
  FakeDialogs dialogs;
  const struct {
    const char* text;
    bool ok;
    const char* typed;
    int result;
    const char* log;
    const char* shown;  // the document's plain text afterwards
  } rows[] = {
      {"\\inputboxLink{\\x}{init}{Prompt}{Title}{Ask} [\\x]", true, "abc", 1,
       "input \"init\" \"Prompt\" \"Title\"\n", "Ask [abc]"},
      {"\\inputboxLink{\\x}{init}{Prompt}{Title}{Ask} [\\x]", false, nullptr, 1,
       "input \"init\" \"Prompt\" \"Title\"\n", "Ask [!-Cancel-!]"},
      {"\\inputboxLink{\\x}{init}{Prompt}{Title}{Ask} [\\x]", true, nullptr, 1,
       "input \"init\" \"Prompt\" \"Title\"\n", "Ask [init]"},
      {"\\inputboxLink{\\x}{init}{}{}{Ask} [\\x]", true, "", 1, "input \"init\" \"\" \"\"\n", "Ask []"},
      {"\\yesNoLink{\\a}{Sure?}{}{Q} \\a", true, nullptr, 1, "yes/no \"Sure?\" \"\"\n", "Q YES"},
      {"\\yesNoLink{\\a}{Sure?}{}{Q} \\a", false, nullptr, 1, "yes/no \"Sure?\" \"\"\n", "Q NO"},
      // No variable: nothing is asked, activation is not handled.
      {"\\yesNoLink{\\qa\\qb}{Q}{T}{x}", true, nullptr, 2, "", "Tx"},
      {"\\inputboxLink{}{}{}{}{}", true, nullptr, 2, "", ""},
      {"\\popupLink{Some text}{}{P}", true, nullptr, 1, "popup \"\" \"Some text\" content\n", "P"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    dialogs.log.clear();
    dialogs.ok = row.ok;
    dialogs.typed = row.typed;
    LoadedDocument document(row.text);
    EXPECT_EQ(ActivateDialog(document.Node()), row.result);
    EXPECT_EQ(dialogs.log, row.log);
    EXPECT_EQ(PlainTextOf(document.Node()), row.shown);
  }
}

TEST(DialogLinkActivation, AValueIsUnknownToEveryOtherDocument) {
  FakeDialogs dialogs;
  dialogs.typed = "qvtypedanswer-unique";
  const char* text = "\\inputboxLink{\\qvvar}{init}{}{}{Ask} [\\qvvar]";
  LoadedDocument first(text);
  LoadedDocument second(text);
  EXPECT_EQ(ActivateDialog(first.Node()), 1);
  EXPECT_EQ(PlainTextOf(first.Node()), "Ask [qvtypedanswer-unique]");
  EXPECT_EQ(PlainTextOf(second.Node()), "Ask []");
  LoadedDocument next(text);
  EXPECT_EQ(PlainTextOf(next.Node()), "Ask []");
  EXPECT_EQ(::GetSymbolProperty(InternSymbol("qvvar"), "_RUNTIMEVALUE"), nullptr);
  // The answer is the value node's own text, never interned.
  EXPECT_EQ(FindInternedSymbol("qvtypedanswer-unique"), nullptr);
  // A new answer replaces the value.
  dialogs.typed = "second";
  EXPECT_EQ(ActivateDialog(first.Node()), 1);
  EXPECT_EQ(PlainTextOf(first.Node()), "Ask [second]");
}

TEST(DialogLinkActivation, FollowOnLinksRunAfterAnAnswerButNotAfterCancelling) {
  FakeDialogs dialogs;
  const struct {
    const char* text;
    bool ok;
    const char* typed;
    const char* log;
    const char* followed;
  } rows[] = {
      {"\\inputboxLink[\\popupLink{c}{Then}{d}]{\\x}{i}{}{}{Ask}", true, nullptr,
       "input \"i\" \"\" \"\"\npopup \"Then\" \"c\" content\n", ""},
      {"\\inputboxLink[\\popupLink{c}{Then}{d}]{\\x}{i}{}{}{Ask}", false, nullptr, "input \"i\" \"\" \"\"\n", ""},
      // OK with the marker typed counts as cancelled.
      {"\\inputboxLink[\\popupLink{c}{Then}{d}]{\\x}{i}{}{}{Ask}", true, "!-Cancel-!", "input \"i\" \"\" \"\"\n", ""},
      // A yes/no link follows on after either answer.
      {"\\yesNoLink[\\yesNoLink{\\b}{Again?}{}{d}]{\\a}{Q}{}{x}", false, nullptr,
       "yes/no \"Q\" \"\"\nyes/no \"Again?\" \"\"\n", ""},
      // A follow-on of another class goes to the caller's activation.
      {"\\yesNoLink[\\inputboxLink[\\popupLink{c}{T}{d}]{\\b}{i}{}{}{d}]{\\a}{Q}{}{x}", true, nullptr,
       "yes/no \"Q\" \"\"\ninput \"i\" \"\" \"\"\npopup \"T\" \"c\" content\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    dialogs.log.clear();
    dialogs.ok = row.ok;
    dialogs.typed = row.typed;
    LoadedDocument document(row.text);
    std::string followed;
    EXPECT_EQ(ActivateDialog(document.Node(), &followed), 1);
    EXPECT_EQ(dialogs.log, row.log);
    EXPECT_EQ(followed, row.followed);
  }
}

// A chain of a thousand follow-on links, each asking in turn: the chain
// runs in a loop, not a recursion.
TEST(DialogLinkActivation, AChainOfAThousandFollowOnLinks) {
  FakeDialogs dialogs;
  std::string text;
  for (int i = 0; i < 999; ++i) text += "\\yesNoLink[";
  text += "\\yesNoLink{\\qvchain}{Q}{}{x}";
  for (int i = 0; i < 999; ++i) text += "]{\\qvchain}{Q}{}{x}";
  text += " \\qvchain";
  LoadedDocument document(text);
  EXPECT_EQ(ActivateDialog(document.Node()), 1);
  EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), '\n'), 1000);
  EXPECT_EQ(PlainTextOf(document.Node()).substr(1), " YES");
}

// Without the plug-in's dialogs installed, a dialog link shows nothing.
TEST(DialogLinkActivation, WithoutDialogsNothingIsHandled) {
  IDialogLinkUi* installed = GetDialogLinkUi();
  SetDialogLinkUi(nullptr);
  LoadedDocument document("\\popupLink{Some text}{}{P}");
  EXPECT_EQ(ActivateDialog(document.Node()), 2);
  SetDialogLinkUi(installed);
}

// The plug-in's own dialogs, answered by dialog scripts as qvview answers
// them; the transcript of every window shown.
std::string RunScripted(TFmtNode* root, const char* script, size_t i = 0, int* result = nullptr) {
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  EXPECT_TRUE(qv::ParseDialogScript(script, &blocks, &error)) << error;
  std::string failure;
  qv::SetScriptFailureHandler([&failure](const std::string& message) { failure = message; });
  const std::string path = ::testing::TempDir() + "dialog-links-transcript.txt";
  EXPECT_TRUE(qv::StartDialogTranscript(path.c_str()));
  {
    qv::DialogScript answers(std::move(blocks));
    const int answer = ActivateDialog(root, nullptr, i);
    if (result) *result = answer;
    EXPECT_EQ(answers.RemainingBlocks(), 0u);
  }
  qv::SetScriptFailureHandler(nullptr);
  EXPECT_EQ(failure, "");
  qv::StartDialogTranscript(nullptr);
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DialogLinkDialogs, ScriptedAnswersOfTheRealDialogs) {
  const char* input = "\\inputboxLink{\\x}{init}{Prompt}{Title}{Ask} [\\x]";
  {
    LoadedDocument document(input);
    const std::string log = RunScripted(document.Node(), "window 25000\ntext 24511 abc\npress 1\n");
    EXPECT_TRUE(Has(log, "window 25000 \"Title\"\n")) << log;
    EXPECT_TRUE(Has(log, "  25004 Static \"Prompt\"")) << log;
    EXPECT_TRUE(Has(log, "  24511 Edit \"abc\"")) << log;
    EXPECT_TRUE(Has(log, "  result 1\n")) << log;
    EXPECT_EQ(PlainTextOf(document.Node()), "Ask [abc]");
  }
  {
    LoadedDocument document("\\inputboxLink[\\yesNoLink{\\y}{Q}{}{d}]{\\x}{init}{Prompt}{Title}{Ask} [\\x]");
    const std::string log = RunScripted(document.Node(), "window 25000\ntext 24511 abc\npress 2\n");
    EXPECT_TRUE(Has(log, "  result 2\n")) << log;
    EXPECT_FALSE(Has(log, "window 25002")) << log;
    EXPECT_EQ(PlainTextOf(document.Node()), "Ask [!-Cancel-!]");
  }
  {
    LoadedDocument document(input);
    RunScripted(document.Node(), "");
    EXPECT_EQ(PlainTextOf(document.Node()), "Ask [init]");
  }
  {
    LoadedDocument document("\\yesNoLink{\\a}{Sure?}{}{Q} \\a");
    int result = 0;
    const std::string log = RunScripted(document.Node(), "", 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Has(log, "window 25002 \"Zorvik quorvex\"\n")) << log;
    EXPECT_TRUE(Has(log, "  25006 Static \"Sure?\"")) << log;
    EXPECT_TRUE(Has(log, "  result 1\n")) << log;
    EXPECT_EQ(PlainTextOf(document.Node()), "Q YES");
  }
  {
    LoadedDocument document("\\yesNoLink{\\a\\b}{Q}{T}{x}");
    int result = 0;
    EXPECT_EQ(RunScripted(document.Node(), "", 0, &result), "");
    EXPECT_EQ(result, 2);
  }
  {
    LoadedDocument document("\\popupLink{Some text}{}{P}");
    const std::string log = RunScripted(document.Node(), "window 25003\npress 1\n");
    EXPECT_TRUE(Has(log, "window 25003 \"quorvex\"\n")) << log;
    EXPECT_TRUE(Has(log, "  24511 Edit \"Some text\"")) << log;
  }
}

}  // namespace
}  // namespace qvtest
