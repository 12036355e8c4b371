#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtGroupNode.h"
#include "mathml/MathMLEntities.h"
#include "mathml/MathMLTextDisplay.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "tests/mathml/MathMLTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

struct DeleteNode {
  void operator()(TFmtNode* node) const { TFmtNode::DeleteNode(node); }
};
using NodePtr = std::unique_ptr<TFmtNode, DeleteNode>;

// A formatted subtree in one line: 'c' a character node, "text" a word,
// \name a control sequence, \{ a control character, \name[...] a command
// with its arguments, group[...] and list[...] the two kinds of lists.
std::string Brief(TFmtNode* node) {
  if (!node) return "null";
  if (auto* c = dynamic_cast<TFmtCharacterNode*>(node)) return "'" + std::string(1, c->GetCharacter()) + "'";
  if (auto* s = dynamic_cast<TFmtSequenceNode*>(node)) return QuotedText(s->GetSequenceText());
  if (auto* cs = dynamic_cast<TFmtControlSequenceNode*>(node)) return std::string("\\") + (cs->GetName() ? cs->GetName() : "");
  if (auto* cc = dynamic_cast<TFmtControlCharacterNode*>(node)) return std::string("\\") + cc->GetCharacter();
  std::string out;
  TFmtCompoundNode* items = dynamic_cast<TFmtCompoundNode*>(node);
  if (auto* command = dynamic_cast<TFmtGenericArgumentedNode*>(node)) {
    out = std::string("\\") + command->NodeNameImpl();
    out += "[";
    for (int i = 0; i < command->GetItemCount(); ++i) out += (i ? ", " : "") + Brief(command->ItemAt(i));
    return out + "]";
  }
  if (!items) return node->GetType()->GetClassName();
  out = dynamic_cast<TFmtGroupNode*>(node) ? "group[" : "list[";
  for (int i = 0; i < items->GetItemCount(); ++i) out += (i ? ", " : "") + Brief(items->ItemAt(i));
  return out + "]";
}

std::string Shown(TFmtNode* made) {
  NodePtr held(made);
  return Brief(held.get());
}

std::string Red(const std::string& text) { return "group[\\color[\"red\"], \\verb[\"" + text + "\"]]"; }

using MathMLTextDisplay = EntityTableFixture;

// Out of code order on purpose; bell and sum are the first and the last
// entries of the names once sorted, alpha and beta those of the control
// sequences.
const char kSmallTable[] =
    "<entity-table mml-count='8' tex-count='2' value-count='1'>\n"
    "<mml-entity code='0x2211' name='sum'/>\n"
    "<mml-entity code='0x3B1' name='alpha'/>\n"
    "<mml-entity code='0x3B2' name='beta'/>\n"
    "<mml-entity code='0xE9' name='eacute'/>\n"
    "<mml-entity code='0x7B' name='lbrace'/>\n"
    "<mml-entity code='120' name='ex'/>\n"
    "<mml-entity code='0x9' name='Tab'/>\n"
    "<mml-entity code='0x7' name='bell'/>\n"
    "<tex-entity code='0x3B2' name='beta'/>\n"
    "<tex-entity code='0x3B1' name='alpha'/>\n"
    "<tex-value code='0x3B2' value='B'/>\n"
    "</entity-table>\n";

TEST_F(MathMLTextDisplay, EntityReferencesShowThroughTheTable) {
  UseTable(kSmallTable);
  const struct {
    const char* text;
    std::string shown;
  } cases[] = {
      {"&alpha;", "\\alpha"},
      // A TeX text beats the control sequence of its code.
      {"&beta;", "'B'"},
      {"&sum;", Red("0x2211")},
      {"&Tab;", "' '"},
      {"&ex;", "'x'"},
      {"&bell;", Red("0x0007")},
      {"&lbrace;", "\\{"},
      // The code page has a character for it.
      {"&eacute;", "'\xE9'"},
      {"&foo;", Red("&foo;")},
      // The five XML names show their characters without a table entry
      // (TeX's special characters as the escapes that read back as them).
      {"&lt;", "'<'"},
      {"&gt;", "'>'"},
      {"&amp;", "\\&"},
      {"&quot;", "'\"'"},
      {"&apos;", "'''"},
      // Character references written as text name their code.
      {"&#x3B1;", "\\alpha"},
      {"&#945;", "\\alpha"},
      {"&#x110000;", Red("&#x110000;")},
      {"&#xZZ;", Red("&#xZZ;")},
      {"&#;", Red("&#;")},
      // Only '&' name ';' is a reference; other texts show as text.
      {"&", "\\&"},
      {"&;", "list[\\&, ';']"},
      {"&alpha", "list[\\&, \"alpha\"]"},
      {"&a;b;", "list[\\&, \"a;b;\"]"},
      {"& a;", "list[\\&, \" a;\"]"},
      {"&alpha;&beta;", "list[\\&, \"alpha;\", \\&, \"beta;\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shown(MakeEntityFmt(c.text)), c.shown);
  }
  EXPECT_EQ(Shown(EntityToFmtNode("alpha")), "\\alpha");
  EXPECT_EQ(Shown(EntityToFmtNode(nullptr)), Red("&;"));
}

TEST_F(MathMLTextDisplay, TextsShowAsciiRunsAndOtherCharactersByCode) {
  UseTable(kSmallTable);
  const struct {
    const char* text;
    const char* fallback;
    std::string shown;
  } cases[] = {
      {"x", " ", "'x'"},
      {"{", " ", "\\{"},
      {"}", " ", "\\}"},
      {"sin", " ", "\"sin\""},
      {"a b", " ", "\"a b\""},
      {"", " ", "' '"},
      {nullptr, "(", "'('"},
      {"", "{", "\\{"},
      {"", "", "' '"},
      // UTF-8: é and € are characters of the code page, α has a control
      // sequence, ∑ only an entity name.
      {"\xC3\xA9", " ", "'\xE9'"},
      {"\xE2\x82\xAC", " ", "'\x80'"},
      {"\xCE\xB1", " ", "\\alpha"},
      {"\xE2\x88\x91", " ", Red("0x2211")},
      {"\xF0\x9D\x92\x9C", " ", Red("0x1D49C")},
      // Braces inside a run are escaped too: "{y}" would read back as a group.
      {"x\xCE\xB1{y}", " ", "list['x', \\alpha, \\{, 'y', \\}]"},
      {"\xCE\xB1\xCE\xB2", " ", "list[\\alpha, 'B']"},
      // Broken UTF-8 shows the replacement character's code.
      {"\xFF", " ", Red("0xFFFD")},
      {"a\xC3", " ", "list['a', " + Red("0xFFFD") + "]"},
      // A run of them shows as one red text.
      {"\xC0\xAF!", " ", "list[" + Red("0xFFFD 0xFFFD") + ", '!']"},
      {"\xE2\x88\x91\xE2\x88\x8F\xCE\xB1\xFF", " ", "list[" + Red("0x2211 0x220F") + ", \\alpha, " + Red("0xFFFD") + "]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(Shown(MakeTextFmt(c.text, c.fallback)), c.shown);
  }
}

TEST_F(MathMLTextDisplay, MissingTableShowsTheXmlNamesAndReadsOnce) {
  const std::string path = dir_ + "/later.xml";
  WriteProfileString("Settings", "MathML Entity Table", path.c_str());
  EXPECT_EQ(Shown(MakeEntityFmt("&lt;")), "'<'");
  EXPECT_EQ(Shown(MakeEntityFmt("&amp;")), "\\&");
  EXPECT_EQ(Shown(MakeEntityFmt("&quot;")), "'\"'");
  EXPECT_EQ(Shown(MakeEntityFmt("&alpha;")), Red("&alpha;"));
  EXPECT_TRUE(IsMathMLEntityTableLoaded());
  // A table that appears later is not read.
  UseTable(kSmallTable);
  WriteProfileString("Settings", "MathML Entity Table", path.c_str());
  std::rename((dir_ + "/table.xml").c_str(), path.c_str());
  EXPECT_EQ(Shown(MakeEntityFmt("&alpha;")), Red("&alpha;"));
  EXPECT_EQ(Shown(MakeTextFmt("\xCE\xB1", " ")), Red("0x03B1"));
}

TEST_F(MathMLTextDisplay, RedVerbatimNeverReadsItsTextAsTeX) {
  UseTable(kSmallTable);
  // The frame is what the TeX reader makes of {\color{red}\verb|...|}.
  NodePtr parsed(ParseTeXString("{\\color{red}\\verb|abc|}", nullptr));
  EXPECT_EQ(Shown(MakeRedVerbatim("abc")), Brief(parsed.get()));
  EXPECT_EQ(Brief(parsed.get()), Red("abc"));
  const char* hostile[] = {
      "a|}\\input{/etc/passwd}",
      "|@!~#&^-+=_<>?.,;:*\\[](){}\"",
      "\\def\\x{\\x}\\x",
      "}}}}",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    ClearCollectedParseErrors();
    NodePtr shown(MakeRedVerbatim(text));
    auto* group = dynamic_cast<TFmtGroupNode*>(shown.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetItemCount(), 2);
    auto* verb = dynamic_cast<TFmtGenericArgumentedNode*>(group->ItemAt(1));
    ASSERT_NE(verb, nullptr);
    auto* word = dynamic_cast<TFmtSequenceNode*>(verb->ItemAt(0));
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word->GetSequenceText(), text);
    EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
  }
  EXPECT_EQ(Shown(MakeRedVerbatim("")), "group[\\color[\"red\"], \\verb[list[]]]");
  // A reference whose name holds a delimiter stays whole.
  EXPECT_EQ(Shown(MakeEntityFmt("&a|b;")), Red("&a|b;"));
}

// A code whose table entry is a TeX text shows what the reader makes of
// that text now: the reading is kept, but not past a change of a
// definition it reads, nor past the names of earlier input going, nor past
// a table read again with another text.
TEST_F(MathMLTextDisplay, EntityTextsShowTheirCurrentReading) {
  const char* const tables[] = {
      "<entity-table mml-count='0' tex-count='0' value-count='1'>\n"
      "<tex-value code='0x3B2' value='\\qvEntityText'/>\n"
      "</entity-table>\n",
      "<entity-table mml-count='0' tex-count='0' value-count='1'>\n"
      "<tex-value code='0x3B2' value='\\qvOtherText'/>\n"
      "</entity-table>\n",
  };
  // The kept readings' first use, before any mark, so that nothing
  // registers a reset after it.
  Shown(MakeRedVerbatim("x"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    UseTable(tables[round]);
    ResetMathMLEntityTable();
    ASSERT_NE(FindTexValueOfCode(0x3B2), nullptr);  // the table read before the mark
    const char* name = round == 0 ? "\\qvEntityText" : "\\qvOtherText";
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    for (const char* body : {"first", "second"}) {
      SCOPED_TRACE(body);
      // A reader without a document defines in the global table.
      NodePtr(ParseTeXString((std::string("\\def") + name + "{" + body + "}").c_str(), nullptr));
      EXPECT_EQ(Shown(EntityCodeToFmtNode(0x3B2)), QuotedText(body));
      EXPECT_EQ(Shown(EntityCodeToFmtNode(0x3B2)), QuotedText(body));
    }
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    // The macro went with its name: the text reads as an undefined name.
    EXPECT_EQ(Shown(EntityCodeToFmtNode(0x3B2)), Shown(ParseTeXString(name, nullptr)));
    EXPECT_EQ(Shown(EntityCodeToFmtNode(0x3B2)), name);
  }
}

using MathMLCharacterDataDisplay = MathMLFixture;

TEST_F(MathMLCharacterDataDisplay, LettersReferencesAndCharacterReferencesShowAlike) {
  ResetMathMLEntityTable();  // the installed table
  const char* documents[] = {"<mi>\xCE\xB1</mi>", "<mi>&#x3B1;</mi>", "<mi>&alpha;</mi>"};
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    auto* mi = dynamic_cast<TMmlElementNode*>(Read(document));
    ASSERT_NE(mi, nullptr);
    ASSERT_EQ(mi->ChildCount(), 1);
    EXPECT_EQ(Shown(mi->ChildAt(0)->MakeFmtNode()), "\\alpha");
  }
  const struct {
    const char* document;
    const char* shown;
  } cases[] = {
      {"<mo>&lt;</mo>", "'<'"},
      {"<mo>&sum;</mo>", "\\sum"},
      {"<mi>&InvisibleTimes;</mi>", "list[]"},
      {"<mi>\xC3\xA9t\xC3\xA9</mi>", "list['\xE9', 't', '\xE9']"},
      {"<mn>3.14</mn>", "\"3.14\""},
      {"<mi>{</mi>", "\\{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    auto* token = dynamic_cast<TMmlElementNode*>(Read(c.document));
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(token->ChildCount(), 1);
    EXPECT_EQ(Shown(token->ChildAt(0)->MakeFmtNode()), c.shown);
  }
  // A MathML text node shows its text the same way; an element of no class
  // of its own shows an empty list, an empty mrow an empty group.
  TMmlTextDataNode text("&alpha;");
  EXPECT_EQ(Shown(text.MakeFmtNode()), "\\alpha");
  TMmlNode* element = Read("<none/>");
  EXPECT_EQ(Shown(element->MakeFmtNode()), "list[]");
  EXPECT_EQ(Shown(Read("<mrow/>")->MakeFmtNode()), "group[]");
  // Showing a node reads its text and changes nothing.
  auto* mi = dynamic_cast<TMmlElementNode*>(Read("<mi>&alpha;</mi>"));
  ASSERT_NE(mi, nullptr);
  Shown(mi->ChildAt(0)->MakeFmtNode());
  EXPECT_EQ(BriefMathMLTree(mi), "mi[\"&alpha;\"]");
}

// A fixed text read once is handed out as copies of the read nodes; when
// the names it entered are taken out of the global table again (as a
// process that reads input after input does), the next copy is read anew
// and holds the names of the table as it is now, never the freed ones.
TEST_F(MathMLCharacterDataDisplay, KeptTeXTextIsReadAgainWhenItsNamesGo) {
  // The reader's and the kept texts' first use, before the mark, so that
  // nothing registers a reset after it.
  Shown(MakeRedVerbatim("x"));
  Shown(ParseTeXString("\\mbox{x}", nullptr));
  static TParsedTeXText kept("\\mbox{qvKeptTextWord}");
  ClearCollectedParseErrors();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    ASSERT_EQ(FindInternedSymbol("qvKeptTextWord"), nullptr);
    const std::string first = Shown(kept.NewCopy());
    const std::string second = Shown(kept.NewCopy());
    EXPECT_EQ(first, Shown(ParseTeXString("\\mbox{qvKeptTextWord}", nullptr)));
    EXPECT_EQ(second, first);
    EXPECT_NE(first.find("qvKeptTextWord"), std::string::npos) << first;
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    EXPECT_EQ(FindInternedSymbol("qvKeptTextWord"), nullptr);
  }
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
}

// An error shows its content red and bold: the style is what the TeX
// reader makes of \color{red}\bf, for every error and after the names of
// earlier input went.
TEST_F(MathMLCharacterDataDisplay, ErrorsShowTheReadStyleEachTime) {
  const struct {
    const char* document;
    const char* content;  // the display of the error's row
  } cases[] = {
      {"<merror><mi>x</mi></merror>", "<mi>x</mi>"},
      {"<merror><mi>qvErrorName</mi><mn>2</mn></merror>", "<mrow><mi>qvErrorName</mi><mn>2</mn></mrow>"},
      {"<merror/>", "<mrow/>"},
  };
  Shown(Read("<merror/>")->MakeFmtNode());
  NodePtr style(ParseTeXString("\\color{red}\\bf", nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    const std::string expected =
        "\\mbox[group[" + Brief(style.get()) + ", " + Shown(Read(c.content)->MakeFmtNode()) + "]]";
    EXPECT_EQ(Shown(Read(c.document)->MakeFmtNode()), expected);
    EXPECT_EQ(Shown(Read(c.document)->MakeFmtNode()), expected);
    document_ = std::make_unique<XDocument>();
    ForgetGlobalSymbolsSince(mark);
  }
}

TEST_F(MathMLCharacterDataDisplay, HostileTextsLayOutAndDraw) {
  ResetMathMLEntityTable();
  std::string random;
  unsigned seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char c = char((seed >> 16) & 0xFF);
    random += c ? c : 'a';
  }
  std::string alternating;
  for (int i = 0; i < 2000; ++i) alternating += "a\xFF";
  const std::string texts[] = {
      alternating,
      "\xC3\xA9\xE2\x82\xAC\xCE\xB1{x}\xFF&",
      random,
      std::string(2000, '|'),
      std::string(100000, '\xFF'),
      std::string(300, '\xCE'),
  };
  FormatPass pass;
  for (const std::string& text : texts) {
    NodePtr shown(MakeTextFmt(text.c_str(), " "));
    pass.LayOutAndDraw(shown.get(), 0, -200, true);
    EXPECT_GT(shown->GetExtent().width, 0);
  }
  NodePtr entity(MakeEntityFmt("&sum;"));
  pass.LayOutAndDraw(entity.get(), 0, -200, true);
  NodePtr red(MakeRedVerbatim("&foo;"));
  pass.LayOutAndDraw(red.get(), 0, -200, true);
  EXPECT_GT(red->GetExtent().width, 0);
}

}  // namespace
}  // namespace qvtest
