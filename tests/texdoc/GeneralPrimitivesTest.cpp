// The general primitives read into a document and the routines of the
// document, label, link and colour commands laid out in it: counters and
// their output forms, colour definitions and \color, the title fields,
// labels, references and citations, theorem-like environments, features,
// menus, case changes and the small commands; with the hostile forms of
// each (huge numbers, garbage colours, self-reference, deep nesting).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DomInterface.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/Primitives.h"
#include "math/TFmtGroupNode.h"
#include "platform/Clock.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/GeneralPrimitives.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

class GeneralPrimitives : public ::testing::Test {
 protected:
  GeneralPrimitives() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~GeneralPrimitives() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  TexTree Read(const std::string& text) { return ReadTexTree(text, node_, false); }
  // Reads the text as the document's content and lays it out and draws it.
  void LoadAndShow(const std::string& text, FormatPass& pass) {
    TexTree tree = Read(text);
    errors_ = tree.errors;
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
  }
  COLORREF ColourOf(const char* name, IFmtDocument* document) {
    auto* colour = dynamic_cast<TColorProperty*>(document ? document->GetSymbolProperty(name, g_symCOLOR)
                                                          : GetSymbolProperty(name, g_symCOLOR));
    return colour ? colour->m_color : 0xFF000000u;
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
  std::vector<std::string> errors_;
};

// Finds the first node of a class in a tree.
template <class T>
T* FindFirst(TFmtNode* root) {
  struct Search {
    T* found = nullptr;
  } search;
  root->ForEachNode(
      [](TFmtNode* node, void* data) {
        auto* s = static_cast<Search*>(data);
        if (!s->found) s->found = CheckedCast<T>(node);
      },
      &search);
  return search.found;
}

TEST_F(GeneralPrimitives, CounterOutputForms) {
  struct Row {
    int value;
    const char* command;
    const char* text;
  } rows[] = {
      {4, "roman", "iv"},          {4, "Roman", "IV"},         {4, "alph", "d"},        {4, "Alph", "D"},
      {4, "arabic", "4"},          {4, "value", "4"},          {1994, "Roman", "MCMXCIV"}, {0, "roman", " "},
      {-3, "Roman", " "},          {26, "alph", "z"},          {27, "Alph", " "},       {0, "alph", " "},
      {-12, "arabic", "-12"},      {3999, "roman", "mmmcmxcix"},
      // Past the bound a numeral would be thousands of "M"s: decimal.
      {2147483647, "Roman", "2147483647"}, {10000, "roman", "10000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + std::to_string(row.value));
    node_->NewCounter("c");
    node_->SetCounter("c", row.value);
    TexTree tree = Read(std::string("\\") + row.command + "{c}");
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.text);
  }
  EXPECT_EQ(RomanNumeral(kLargestRomanNumeral, true), "MMMMMMMMMCMXCIX");
  // Without a document every counter counts as 0.
  TexTree alone = ReadTexTree("\\arabic{c}\\roman{c}", nullptr);
  EXPECT_EQ(PlainTextOf(alone.root.get()), "0 ");
}

TEST_F(GeneralPrimitives, FootnoteSymbols) {
  node_->NewCounter("f");
  const char* expected[] = {"\\!\\ast \\!", "\\!\\dagger \\!", "\\!\\ddagger \\!", "\\S ", "\\P ",
                            "\\!\\Vert \\!"};
  for (int v = 1; v <= 6; ++v) {
    node_->SetCounter("f", v);
    TexTree tree = Read("\\fnsymbol{f}");
    EXPECT_EQ(LaTeXOf(tree.root.get()), expected[v - 1]) << v;
  }
  for (int v : {0, 10, -1}) {
    node_->SetCounter("f", v);
    EXPECT_EQ(PlainTextOf(Read("\\fnsymbol{f}").root.get()), "?") << v;
  }
}

TEST_F(GeneralPrimitives, CounterChangesReachTheDocument) {
  Read("\\newcounter{a}\\setcounter{a}{7}\\addtocounter{a}{-2}\\newcounter{b}[a]\\setcounter{b}{3}");
  EXPECT_EQ(node_->GetCounterValue("a"), 5);
  EXPECT_EQ(node_->GetCounterValue("b"), 3);
  Read("\\stepcounter{a}");
  EXPECT_EQ(node_->GetCounterValue("a"), 6);
  EXPECT_EQ(node_->GetCounterValue("b"), 0);
  Read("\\setcounter{b}{\\value{a}}\\refstepcounter{b}\\setcounter{a}{junk}");
  EXPECT_EQ(node_->GetCounterValue("b"), 7);
  EXPECT_EQ(node_->GetCounterValue("a"), 0);
  // Mutual "within" relations end; a value past the int range saturates.
  Read("\\newcounter{x}[y]\\newcounter{y}[x]\\stepcounter{x}\\stepcounter{y}"
       "\\setcounter{x}{99999999999999999999}");
  EXPECT_EQ(node_->GetCounterValue("x"), 2147483647);
  EXPECT_EQ(node_->GetCounterValue("y"), 1);
  TexTree written = Read("\\newcounter{n}[section]\\setcounter{n}{2}");
  EXPECT_EQ(LaTeXOf(written.root.get()), "\\newcounter{n}[section]\\setcounter{n}{2}");
}

TEST_F(GeneralPrimitives, ColourDefinitions) {
  struct Row {
    const char* text;
    COLORREF colour;  // 0xFF000000 for nothing defined
  } rows[] = {
      {"\\definecolor{x}{gray}{0.5}", RGB(128, 128, 128)},
      {"\\definecolor{x}{rgb}{1,0,0}", RGB(255, 0, 0)},
      {"\\definecolor{x}{rgb}{1.0,0.25,0}", RGB(255, 64, 0)},
      {"\\definecolor{x}{cmyk}{0,0,0,0}", RGB(255, 255, 255)},
      {"\\definecolor{x}{cmyk}{0,1,1,0}", RGB(255, 0, 0)},
      {"\\definecolor{x}{cmyk}{0,0,0,1}", RGB(0, 0, 0)},
      {"\\definecolor{x}{rgb}{1,0.5}", 0xFF000000u},
      {"\\definecolor{x}{hsv}{1,0.5,0}", 0xFF000000u},
      {"\\definecolor{}{gray}{0.5}", 0xFF000000u},
      // Above 1 is as much as there is; below 0 as little.
      {"\\definecolor{x}{gray}{2}", RGB(255, 255, 255)},
      {"\\definecolor{x}{rgb}{255,-1,1.5}", RGB(255, 0, 255)},
      {"\\definecolor{x}{gray}{0.0000000000000000000000000000000000000001}", RGB(0, 0, 0)},
      {"\\definecolor{x}{gray}{0.99999999999999999999999999999999999999}", RGB(255, 255, 255)},
      {"\\definecolor{x}{gray}{99999999999999999999999999999999999999999}", RGB(255, 255, 255)},
      {"\\definecolor{x}{gray}{garbage}", RGB(0, 0, 0)},
      {"\\rgb{255}{0}{0}", 0xFF000000u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto* document = new TFmtDocumentNode;
    TexTree tree = ReadTexTree(row.text, document);
    EXPECT_EQ(ColourOf("x", document), row.colour);
    EXPECT_EQ(ColourOf("x", nullptr), 0xFF000000u);
    TFmtNode::DeleteNode(document);
  }
  Read("\\rgb{255}{0}{0}\\rgb{1}{2}{300}");
  EXPECT_EQ(ColourOf("25500", node_), RGB(255, 0, 0));
  EXPECT_EQ(ColourOf("12300", node_), RGB(1, 2, 300 & 0xFF));
  EXPECT_EQ(ColourComponent("1.0"), 255);
  EXPECT_EQ(ColourComponent("  ,5"), 128);
}

// A colour one document defines is unknown to the next: a page cannot
// change what another page's names mean.
TEST_F(GeneralPrimitives, DefinitionsStayInTheirDocument) {
  Read("\\definecolor{mine}{gray}{0}\\newmenu{menu}{A}\\ProvidesFeature{f}{1}{0}");
  auto* other = new TFmtDocumentNode;
  TexTree tree = ReadTexTree("\\RequiresFeature{f}{1}{0}{unknown}{older}", other);
  EXPECT_EQ(PlainTextOf(tree.root.get()), "unknown");
  EXPECT_EQ(ColourOf("mine", other), 0xFF000000u);
  EXPECT_EQ(ColourOf("mine", node_), RGB(0, 0, 0));
  TFmtNode::DeleteNode(other);
}

TEST_F(GeneralPrimitives, ColourSwitchesTheTextColourToTheEndOfItsGroup) {
  FormatPass pass(300, 80);
  LoadAndShow("\\definecolor{mine}{rgb}{0,0,1}{\\color{mine}XXXX}XXXX", pass);
  EXPECT_TRUE(errors_.empty());
  int blue = 0, black = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 300; ++x) {
      POINT p{x, y};
      pass.DC().DPtoLP(&p, 1);
      const COLORREF c = pass.DC().GetPixel(p.x, p.y);
      const int r = c & 0xFF, b = (c >> 16) & 0xFF;
      if (b > 0xC0 && r < 0x60) ++blue;
      if (b < 0x60 && r < 0x60) ++black;
    }
  EXPECT_GT(blue, 20);
  EXPECT_GT(black, 20);
  // The coloured boxes find a colour the document defined.
  FormatPass box(100, 60);
  LoadAndShow("\\colorbox{mine}{XX}", box);
  int filled = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      POINT p{x, y};
      box.DC().DPtoLP(&p, 1);
      if (box.DC().GetPixel(p.x, p.y) == RGB(0, 0, 255)) ++filled;
    }
  EXPECT_GT(filled, 100);
  // A colour the switch forbids, or a name that is no colour, changes
  // nothing; neither does \pagecolor.
  SetColorSwitch(FALSE);
  FormatPass grey(100, 40);
  LoadAndShow("\\pagecolor{mine}{\\color{mine}X}", grey);
  BOOL set = FALSE;
  node_->GetPageColor(&set);
  EXPECT_FALSE(set);
  SetColorSwitch(TRUE);
  FormatPass page(100, 40);
  LoadAndShow("\\pagecolor{mine}\\color{nosuch}X", page);
  EXPECT_EQ(node_->GetPageColor(&set), RGB(0, 0, 255));
  EXPECT_TRUE(set);
}

// A colour switch takes no room and never shows its name, whether or not
// its colour is known (scripts outside mathematics mark their material
// with \color{red}).
TEST_F(GeneralPrimitives, ColourSwitchesShowNoNames) {
  FormatPass pass(400, 80);
  LoadAndShow("\\definecolor{c0}{gray}{0}x_0 \\textcolor{c0}{y}{\\color{nosuch}z}", pass);
  int switches = 0;
  node_->GetBody()->ForEachNode(
      [](TFmtNode* node, void* data) {
        if (auto* generic = CheckedCast<TFmtGenericArgumentedNode>(node))
          if (std::string(generic->NodeNameImpl()) == "color") {
            EXPECT_EQ(generic->GetExtent().width, 0);
            ++*static_cast<int*>(data);
          }
      },
      &switches);
  EXPECT_EQ(switches, 3);
}

TEST_F(GeneralPrimitives, CharactersAndSymbols) {
  struct Row {
    const char* text;
    const char* latex;
  } rows[] = {
      {"\\char65", "A"},         {"\\char'101", "A"},        {"\\char\"41", "A"},
      {"\\char300", "?"},        {"\\char0", "?"},           {"\\symbol{65}", "\\symbol{65}"},
      {"\\symbol{'101}", "\\symbol{65}"}, {"\\symbol{\"41}", "\\symbol{65}"},
      {"\\symbol{99999999999999999999}", "\\symbol{2147483647}"},
      {"\\symbol{-99999999999999999999}", "\\symbol{-2147483648}"},
  };
  for (const Row& row : rows) EXPECT_EQ(LaTeXOf(Read(row.text).root.get()), row.latex) << row.text;
}

TEST_F(GeneralPrimitives, TheoremLikeEnvironments) {
  Read("\\newtheorem{thm}{Theorem}\\newtheorem{lem}[thm]{Lemma}\\newtheorem{cor}{Corollary}[section]");
  EXPECT_EQ(LaTeXOf(Read("\\begin{thm}x\\end{thm}").root.get()),
            LaTeXOf(Read("\\par{\\bf Theorem.}\\quad\\bgroup\\it x\\egroup\\par").root.get()));
  EXPECT_EQ(PlainTextOf(Read("\\begin{lem}y\\end{lem}\\begin{cor}z\\end{cor}").root.get()).find("Lemma."), 0u);
  EXPECT_EQ(LaTeXOf(Read("\\newtheorem{cor}{Corollary}[section]").root.get()),
            "\\newtheorem{cor}{Corollary}[section]");
  // The caption is kept as the tokens it was read as, never spliced into
  // TeX text read again: what shows as a brace or a percent sign in its
  // text cannot end the definition and run on as definitions.
  const char* hostile[] = {
      "\\newtheorem{t}{A\\verb|}}}\\gdef\\evil{E}|}",
      "\\newtheorem{t{}\\gdef\\evil{E}}{A}",
      "\\newtheorem{t}{A\\}\\}\\verb|\\gdef\\evil{E}|}",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    auto* document = new TFmtDocumentNode;
    TexTree tree = ReadTexTree(std::string(text) + "\\begin{t}x\\end{t}", document);
    EXPECT_EQ(document->GetSymbolProperty("evil", g_symMACRO), nullptr);
    EXPECT_EQ(GetSymbolProperty("evil", g_symMACRO), nullptr);
    TFmtNode::DeleteNode(document);
  }
  TexTree percent = Read("\\newtheorem{p}{A\\%\\}}\\begin{p}x\\end{p}");
  EXPECT_NE(PlainTextOf(percent.root.get()).find("A%"), std::string::npos);
  EXPECT_NE(PlainTextOf(percent.root.get()).find("x"), std::string::npos);
  // A theorem whose caption opens itself ends by the expansion bound.
  TexTree loop = Read("\\newtheorem{loop}{\\begin{loop}}\\begin{loop}x\\end{loop}");
  EXPECT_FALSE(loop.errors.empty());
}

TEST_F(GeneralPrimitives, Features) {
  Read("\\ProvidesFeature{f}{2}{1}");
  struct Row {
    const char* text;
    const char* plain;
  } rows[] = {
      {"\\RequiresFeature{f}{2}{0}{A}{B}", ""}, {"\\RequiresFeature{f}{2}{1}{A}{B}", ""},
      {"\\RequiresFeature{f}{1}{9}{A}{B}", ""}, {"\\RequiresFeature{f}{2}{5}{A}{B}", "B"},
      {"\\RequiresFeature{f}{3}{0}{A}{B}", "B"}, {"\\RequiresFeature{g}{1}{0}{A}{B}", "A"},
  };
  for (const Row& row : rows) EXPECT_EQ(PlainTextOf(Read(row.text).root.get()), row.plain) << row.text;
  EXPECT_EQ(LaTeXOf(Read("\\ProvidesFeature{g}{3}{4}").root.get()), "\\ProvidesFeature{g}{3}{4}");
}

TEST_F(GeneralPrimitives, LabelsAndReferences) {
  TexTree tree = Read("\\label{intro}\\label{}\\ref{intro}\\eqref{e}\\pageref{}");
  EXPECT_EQ(LaTeXOf(tree.root.get()),
            "\\label{intro}\\label{\\_illegal\\_label\\_or\\_link\\_target}\\ref{intro}\\eqref{e}"
            "\\pageref{\\_illegal\\_label\\_or\\_link\\_target}");
  auto* link = FindFirst<TFmtSimpleLabelLinkNode>(tree.root.get());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(link->GetLabelName()), "intro");
  EXPECT_EQ(PlainTextOf(link), "???");
  CString text;
  EXPECT_STREQ(link->GetDescription(text), "#intro");
  link->GetTooltip(text);
  EXPECT_STREQ(text, "Click to ensure that this is visible");
  EXPECT_STREQ(link->getAttribute("mod-type"), "replace-only");
  // \linkTarget names itself; \index names the index node.
  FormatPass pass(200, 60);
  LoadAndShow("\\linkTarget{here}\\index{foo}", pass);
  TFmtNode* target = node_->FindLabel("here");
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->NodeNameImpl(), "linkTarget");
  ASSERT_NE(node_->FindLabel("INDEX-foo"), nullptr);
  EXPECT_STREQ(node_->FindLabel("INDEX-foo")->NodeNameImpl(), "index");
}

// A label's name and a reference's are their text as written, in a formula
// too: blanks, primes and scripts stay characters of the name, so that a
// \ref in the text finds the \label of an equation.
TEST_F(GeneralPrimitives, ANameInAFormulaIsTheNameInTheText) {
  struct Row {
    const char* written;
    const char* name;
  };
  const Row names[] = {{"a b", "a b"}, {"eq:x'y", "eq:x'y"}, {"s^2 t_1", "s^2 t_1"}, {"p  q", "p q"}};
  const char* const labels[] = {"$x\\label{%s}$", "\\begin{equation}x\\label{%s}\\end{equation}",
                                "\\begin{eqnarray}x&=&y\\label{%s}\\\\ z\\end{eqnarray}"};
  for (const Row& row : names) {
    for (const char* form : labels) {
      CString text;
      text.Format(form, row.written);
      SCOPED_TRACE(static_cast<const char*>(text));
      FormatPass pass(400, 200);
      LoadAndShow(static_cast<const char*>(text), pass);
      EXPECT_NE(node_->FindLabel(row.name), nullptr);
    }
    for (const char* command : {"ref", "eqref", "pageref"}) {
      CString text;
      text.Format("$x\\%s{%s}$", command, row.written);
      SCOPED_TRACE(static_cast<const char*>(text));
      TexTree tree = Read(static_cast<const char*>(text));
      auto* link = FindFirst<TFmtSimpleLabelLinkNode>(tree.root.get());
      ASSERT_NE(link, nullptr);
      EXPECT_STREQ(link->GetLabelName(), row.name);
    }
  }
}

TEST_F(GeneralPrimitives, CitationsLinkIntoTheBibliography) {
  FormatPass pass(400, 60);
  LoadAndShow("\\cite{knuth} \\cite[p. 3]{knuth}", pass);
  auto* link = FindFirst<TFmtSimpleLabelLinkNode>(node_->GetBody());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(link->GetLabelName()), "::BibItem::knuth");
  EXPECT_NE(PlainTextOf(node_->GetBody()).find("[knuth, p. 3]"), std::string::npos);
  // A second pass builds no second link; the LaTeX is the source's.
  pass.LayOutAndDraw(node_, 0, 0, false);
  auto* cite = FindFirst<TFmtGenericArgumentedNode>(node_->GetBody());
  ASSERT_NE(cite, nullptr);
  EXPECT_EQ(cite->GetItemCount(), 2);
  EXPECT_NE(LaTeXOf(node_->GetBody()).find("\\cite{knuth} "), std::string::npos);
  EXPECT_NE(LaTeXOf(node_->GetBody()).find("\\cite[p. 3]{knuth}"), std::string::npos);
  // After \bibfile the citation is a link to the bibliography's document.
  FormatPass file(400, 60);
  LoadAndShow("\\bibfile{refs}\\cite{knuth}", file);
  auto* document = FindFirst<TFmtDocumentLinkNode>(node_->GetBody());
  ASSERT_NE(document, nullptr);
  EXPECT_STREQ(document->GetLabel(), "::BibItem::knuth");
  CString text;
  EXPECT_STREQ(document->GetDescription(text), "refs#::BibItem::knuth");
  EXPECT_EQ(std::string(node_->GetDocumentString(TFmtDocumentNode::kBibliographyFileString)), "refs");
}

TEST_F(GeneralPrimitives, TitleFieldsAndDocumentStrings) {
  FormatPass pass(300, 60);
  LoadAndShow("\\title[Short]{The Title}\\author{A \\and B}\\date{May}\\maketitle"
              "\\aboveTopic{up.html}\\nextTopic{next.html}\\windowTitle{}",
              pass);
  EXPECT_TRUE(node_->GetDocumentFlags() & TFmtDocumentNode::kTitleBlockRequested);
  EXPECT_EQ(PlainTextOf(node_->GetTitleField(TFmtDocumentNode::kTitleField)), "The Title");
  EXPECT_EQ(PlainTextOf(node_->GetTitleField(TFmtDocumentNode::kDateField)), "May");
  EXPECT_NE(node_->GetTitleField(TFmtDocumentNode::kAuthorField), nullptr);
  EXPECT_EQ(std::string(node_->GetDocumentString(TFmtDocumentNode::kAboveTopicString)), "up.html");
  EXPECT_EQ(std::string(node_->GetDocumentString(TFmtDocumentNode::kNextTopicString)), "next.html");
  EXPECT_EQ(std::string(node_->GetDocumentString(TFmtDocumentNode::kTitleString)), "<INVALID TITLE TEXT>");
  // The fields are children of the document, after the body.
  EXPECT_EQ(node_->NextChild(node_->GetBody()), node_->GetTitleField(TFmtDocumentNode::kTitleField));
  // A copy of the document has copies of them.
  std::unique_ptr<TFmtDocumentNode, void (*)(TFmtNode*)> copy(node_->Duplicate(), &TFmtNode::DeleteNode);
  EXPECT_EQ(PlainTextOf(copy->GetTitleField(TFmtDocumentNode::kDateField)), "May");
}

TEST_F(GeneralPrimitives, TodayReadsTheClock) {
  qv::SetLocalClock([] {
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    return time;
  });
  TexTree tree = Read("\\today");
  EXPECT_EQ(PlainTextOf(tree.root.get()), "March 5, 2024");
  EXPECT_EQ(LaTeXOf(tree.root.get()), "\\today ");
}

TEST_F(GeneralPrimitives, MenusKeepTheirFirstDefinition) {
  FormatPass pass(200, 60);
  LoadAndShow("\\newmenu{m}{A}\\newmenu{m}{B}", pass);
  auto* menu = dynamic_cast<TNodeProperty*>(node_->GetSymbolProperty("m", g_symMENU));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(PlainTextOf(static_cast<TFmtNode*>(menu->m_node)), "A");
  EXPECT_EQ(GetSymbolProperty("m", g_symMENU), nullptr);
  pass.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_EQ(dynamic_cast<TNodeProperty*>(node_->GetSymbolProperty("m", g_symMENU)), menu);
}

// The menu is read as text even from a document file, outside mathematics,
// and the flags come back after it: a probe primitive records what the
// reader tells it at each place.
std::vector<int>* g_probes = nullptr;

TFmtNode* ParseProbe(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  if (g_probes) g_probes->push_back(source->IsDocumentFile() * 2 + source->IsMath());
  return node;
}

TEST_F(GeneralPrimitives, AMenuIsReadAsTextOutsideMathematics) {
  RegisterPrimitive("qvTestProbe", ParseProbe);
  std::vector<int> probes;
  g_probes = &probes;
  const char text[] = "\\qvTestProbe\\newmenu{m}{\\qvTestProbe x}\\qvTestProbe"
                      "$\\newmenu{n}{\\qvTestProbe}\\qvTestProbe$\\newmenu{o}";
  FILE* file = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
  ASSERT_NE(file, nullptr);
  {
    TTexTokenSource source("doc.tex", file);
    source.SetDocument(node_);
    TexTree tree = ReadTexTree(source);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  }
  // The source closed the file.
  g_probes = nullptr;
  // 2: a document file, 1: mathematics.
  EXPECT_EQ(probes, (std::vector<int>{2, 0, 2, 0, 3}));
  FormatPass pass(200, 60);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  auto* menu = dynamic_cast<TNodeProperty*>(node_->GetSymbolProperty("m", g_symMENU));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(PlainTextOf(static_cast<TFmtNode*>(menu->m_node)), "x");
  EXPECT_NE(LaTeXOf(node_).find("\\newmenu{m}"), std::string::npos) << LaTeXOf(node_);
}

TEST_F(GeneralPrimitives, CaseChangesMapWindows1252Letters) {
  TexTree tree = Read("\\uppercase{abc\xE9\x9A\xFF}\\lowercase{\xC9Z}");
  EXPECT_EQ(PlainTextOf(tree.root.get()), "ABC\xC9\x8A\x9F\xE9z");
  FormatPass pass(200, 60);
  pass.Begin(node_);
  pass.Context().SetCaseMode(kCaseNone);
  auto* list = tree.List();
  pass.LayOutAndDraw(list, 0, 0, false);
  EXPECT_EQ(pass.Context().GetCaseMode(), kCaseNone);
  // Upper case measures wider than the lower case it was written in.
  TexTree plain = Read("abc");
  pass.LayOutAndDraw(plain.root.get(), 0, 0, false);
  TexTree upper = Read("\\uppercase{abc}");
  pass.LayOutAndDraw(upper.root.get(), 0, 0, false);
  EXPECT_GT(upper.root->GetExtent().width, plain.root->GetExtent().width);
}

TEST_F(GeneralPrimitives, MathematicsEnsured) {
  TexTree text = Read("\\ensuremath{x^2}");
  EXPECT_NE(CheckedCast<TFmtMathNode>(text.List()->ItemAt(0)), nullptr);
  EXPECT_EQ(LaTeXOf(text.root.get()), "${x}^{2}$");
  TexTree math = ReadTexTree("\\ensuremath{y}", node_, true);
  EXPECT_EQ(CheckedCast<TFmtMathNode>(math.List()->ItemAt(0)), nullptr);
  TexTree display = Read("\\ensuredisplaymath{z}");
  EXPECT_TRUE(IsFmtNodeOfClass(display.List()->ItemAt(0), "TFmtDisplayMathNode"));
  EXPECT_EQ(PlainTextOf(display.root.get()), "z");
}

TEST_F(GeneralPrimitives, SmallCommands) {
  TexTree tree = Read("\\errmessage{Stop here}\\let\\a=\\x\\let\\c\\c\\setstyle{a}{b}\\looseness=-2 \\looseness 3");
  ASSERT_EQ(tree.errors.size(), 1u);
  EXPECT_NE(tree.errors[0].find("Stop here"), std::string::npos);
  EXPECT_EQ(node_->GetSymbolProperty("a", g_symMACRO), nullptr);
  EXPECT_EQ(node_->GetSymbolProperty("c", g_symMACRO), nullptr);
  const std::string latex = LaTeXOf(tree.root.get());
  // \\let's name and value are written bare, as its reader reads them.
  for (const char* part : {"\\let\\a \\x ", "\\let\\c \\c ", "\\setstyle{a}{b}", "\\looseness -2"})
    EXPECT_NE(latex.find(part), std::string::npos) << part;
  // Each operand is one token, read unexpanded and not parsed, as TeX
  // reads it (a command after it does not take the text that follows), or
  // a group as the operands are written: a control word alone in it stays
  // unread too.
  TexTree operands = Read("\\def\\m{MN}\\let\\section\\relax x\\let\\b\\c y\\let\\n=\\m z\\let{\\a}{(}v"
                          "\\let{\\e}{\\frac}w\\let\\f{de}u");
  EXPECT_EQ(PlainTextOf(operands.root.get()), "xyzvwu");
  const std::string written = LaTeXOf(operands.root.get());
  // Written bare, or a value that is no single token after "=" in braces,
  // they read back as they were read.
  for (const char* part : {"\\let\\section \\relax x", "\\let\\b \\c y", "\\let\\n \\m z", "\\let\\a ={(}v",
                           "\\let\\e \\frac", "\\let\\f ={de}u"})
    EXPECT_NE(written.find(part), std::string::npos) << written;
  TexTree again = Read(written.c_str());
  EXPECT_EQ(PlainTextOf(again.root.get()), "xyzvwu");
  EXPECT_EQ(LaTeXOf(again.root.get()), written);
  // The umlaut of one letter is that letter's symbol; of more, \ddot.
  TexTree accents = Read("\\\"a\\\"{ab}\\'e");
  auto* umlaut = CheckedCast<TFmtControlSequenceNode>(accents.List()->ItemAt(0));
  ASSERT_NE(umlaut, nullptr);
  EXPECT_STREQ(umlaut->GetName(), "\"a");
  EXPECT_NE(LaTeXOf(accents.root.get()).find("\\ddot{ab}\\'{e}"), std::string::npos);
}

// A link keeps its display and target slots through DOM edits.
TEST(LinkNodes, SlotsAreReplacedNeverLost) {
  auto* root = new TFmtCompoundNode;
  auto document = std::make_unique<XDocument>(root->GetInterface());
  root->SetParent(document.get());
  QVDomNode* link = document->createElement("simple-label-link");
  ASSERT_NE(link, nullptr);
  auto* e = reinterpret_cast<const QVDomElementTable*>(link->table);
  EXPECT_STREQ(e->getAttribute(link, "mod-type"), "replace-only");
  root->GetInterface()->table->appendChild(root->GetInterface(), link);
  EXPECT_EQ(DomOutline(root), "compound\n  simple-label-link\n    compound\n    compound\n");
  XNodeList* slots = XNodeList::FromInterface(link->table->getChildNodes(link));
  QVDomNode* display = slots->item(0);
  QVDomNode* text = document->createTextNode("see");
  EXPECT_EQ(link->table->replaceChild(link, text, display), display);
  EXPECT_EQ(DomOutline(root), "compound\n  simple-label-link\n    compound\n      #text \"see\"\n    compound\n");
  slots = XNodeList::FromInterface(link->table->getChildNodes(link));
  link->table->removeChild(link, slots->item(1));
  EXPECT_EQ(DomErrorOf([&] { link->table->appendChild(link, document->createTextNode("x")); }), -3);
  EXPECT_EQ(DomOutline(root), "compound\n  simple-label-link\n    compound\n      #text \"see\"\n    compound\n");
  auto* node = CheckedCast<TFmtSimpleLabelLinkNode>(root->GetFirstItem());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(PlainTextOf(node), "see");
  EXPECT_EQ(LaTeXOf(node), "\\labelLink{}{see}");
  TFmtNode::DeleteNode(root);
  document.reset();
}

TEST(MathSymbolClasses, ClassesAndAlgemorNames) {
  struct Row {
    const char* name;
    const char* key;
  } rows[] = {{"langle", "_DELIMITER"},  {"_RBRACE", "_DELIMITER"},   {"sin", "_LOGLIKE"},
              {"Maximize", "_LOGLIKE"},  {"sum", "_CENTEREDSCRIPTS"}, {"oint", "_VARIABLESIZED"},
              {"_PLUS", "_BINARYOP"},    {"times", "_BINARYOP"},      {"_EQUALS", "_RELATION"},
              {"leq", "_RELATION"}};
  for (const Row& row : rows) EXPECT_NE(GetSymbolProperty(row.name, InternSymbol(row.key)), nullptr) << row.name;
  EXPECT_EQ(GetSymbolProperty("sin", g_symRELATION), nullptr);
  auto* algemor = dynamic_cast<TNodeProperty*>(GetSymbolProperty("lim", g_symALGEMORLOGLIKE));
  ASSERT_NE(algemor, nullptr);
  EXPECT_STREQ(static_cast<TFmtSequenceNode*>(algemor->m_node)->GetSequenceText(), "limit");
  EXPECT_EQ(GetSymbolProperty("sin", g_symALGEMORLOGLIKE), nullptr);
}

// Hostile documents: each loads, lays out and draws under the sanitizers.
TEST_F(GeneralPrimitives, HostileDocumentsLoadAndShow) {
  std::string deep;
  for (int i = 0; i < 1500; ++i) deep += "\\ensuremath{";
  deep += "x";
  for (int i = 0; i < 1500; ++i) deep += "}";
  const std::string texts[] = {
      "\\newcounter{c}\\setcounter{c}{2147483647}\\roman{c}\\Roman{c}\\alph{c}\\fnsymbol{c}\\addtocounter{c}{1}"
      "\\arabic{c}",
      "\\symbol{99999999999999999999999}\\char99999999\\char'7777\\char\"FFFF",
      "\\definecolor{\\x}{rgb}{,,,,,}\\definecolor{x}{cmyk}{-5,-5,9e9,}\\definecolor{%}{gray}{.....}{\\color{x}y}",
      "\\let\\let\\let\\let\\let=\\let\\let",
      "\\newtheorem{a}{\\begin{b}}\\newtheorem{b}{\\begin{a}}\\begin{a}x\\end{a}",
      deep,
      "\\cite{}\\cite[]{}\\index{}\\label{}\\linkTarget{}\\newmenu{}{}\\pagecolor{}\\color{}\\shadowtext{}{}{}",
      "\\RequiresFeature{f}{99999999999999999}{-1}{\\RequiresFeature{f}{1}{1}{A}{B}}{B}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    FormatPass pass(300, 100);
    LoadAndShow(text, pass);
    CString latex;
    int column = 0;
    node_->WriteLaTeX(latex, column);
  }
}

}  // namespace
}  // namespace qvtest
