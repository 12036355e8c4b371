// Glue and spacing: the spacing commands as read, laid out and written
// back; stretching infinite glue; user lengths in the document's scope and
// in the pass; rules; the style-parameter assignments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/SpacingCommands.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtRuleNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtStyleParameterNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RecordingDC.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

using U = TFmtUnitNode;

// Extents are compared as one text in the order height, depth, width, so a failed check shows all
// three numbers together.
std::string ExtentText(const TFmtExtent& e) {
  return std::to_string(e.height) + " " + std::to_string(e.depth) + " " + std::to_string(e.width);
}

std::string ExtentText(int h, int d, int w) { return ExtentText(TFmtExtent{h, d, w}); }

// A document read into its own scope, laid out and drawn like a view does.
class Document {
 public:
  explicit Document(const std::string& text) : tree_(ReadTexTree(text, &scope_)) {}
  // The pass begins once and the repeats run on the same FormatPass, so a test can see whether
  // length values pile up from one layout to the next.
  void LayOutAndDraw(int times = 1) {
    pass_.Begin(&scope_);
    for (int i = 0; i < times; ++i) pass_.LayOutAndDraw(tree_.root.get(), 0, 0, false);
  }
  TFmtCompoundNode* List() const { return tree_.List(); }
  TFmtNode* Item(int i) const { return tree_.List()->ItemAt(i); }
  // The widths of the document's glue, in document order.
  std::vector<int> GlueWidths() const {
    std::vector<int> widths;
    // The walk goes through the whole tree, so glue inside a group is counted too. The vector is
    // handed over through the data pointer, and the lambda captures nothing.
    tree_.root->ForEachNode(
        [](TFmtNode* node, void* data) {
          if (auto* glue = CheckedCast<TFmtGlueNode>(node))
            static_cast<std::vector<int>*>(data)->push_back(glue->GetExtent().width);
        },
        &widths);
    return widths;
  }
  TFmtDocumentScope& Scope() { return scope_; }
  FormatPass& Pass() { return pass_; }
  const TexTree& Tree() const { return tree_; }

 private:
  // The scope is declared before the tree because reading the tree, in the constructor, already
  // writes lengths into it. Members are built in this order and destroyed in reverse, so the tree
  // also goes first.
  TFmtDocumentScope scope_;
  TexTree tree_;
  FormatPass pass_;
};

// What comes back is a normal form, not the typed text. \hspace and \vspace become \hskip and
// \vskip, plus goes before minus, and of two plus parts the last one counts. A whole number is
// written plainly and a fraction with six decimals, so 2.5pt becomes 2.500000pt. A zero skip with
// 1fil of stretch becomes \hfil. In "plush" no keyword is found, and the word stays text.
TEST(GlueAndSpacing, CommandsWriteBackAsRead) {
  const struct {
    const char* text;
    const char* latex;
  } rows[] = {
      {"\\hskip 3pt plus 1fil minus 2pt", "\\hskip 3pt plus 1fil minus 2pt "},
      {"\\hskip 2.5pt", "\\hskip 2.500000pt "},
      {"\\hskip 0pt plus 1fil", "\\hfil "},
      {"\\hskip 3pt minus 1pt plus 2pt x", "\\hskip 3pt plus 2pt minus 1pt x"},
      {"\\hskip 1pt plus 1pt plus 2pt", "\\hskip 1pt plus 2pt "},
      {"\\hskip 3pt plush", "\\hskip 3pt plush"},
      {"\\hskip 1pt PLUS 2fill", "\\hskip 1pt plus 2fill "},
      {"\\hspace{1cm plus 2cm}x", "\\hskip 1cm plus 2cm x"},
      {"\\hspace*{2mm}", "\\hskip 2mm "},
      {"\\hspace{\\fill}", "\\hfill "},
      {"\\vspace{2pt}", "\\vskip 2pt "},
      {"\\vglue 1in", "\\vskip 1in "},
      {"\\hfil\\hfill\\hfilll", "\\hfil \\hfill \\hfilll "},
      {"\\vfil\\vfill\\vfilll", "\\vfil \\vfill \\vfilll "},
      {"\\hss\\vss", "\\hss \\vss "},
      {"\\kern 2pt", "\\kern 2pt "},
      {"\\kern-1.5pt", "\\kern -1.500000pt "},
      {"\\quad x\\qquad\\enskip\\enspace\\space", "\\quad x\\qquad \\enskip \\enspace \\space "},
      {"\\thinspace\\medspace\\thickspace\\negthinspace", "\\thinspace \\medspace \\thickspace \\negthinspace "},
      {"\\thinmuskip\\negmedmuskip\\zeromuskip", "\\,\\negmedmuskip \\zeromuskip "},
      {"\\hskip 2\\x", "\\hskip 2\\x "},
      {"\\hskip -\\x", "\\hskip -\\x "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_TRUE(tree.errors.empty());
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
  }
}

// TeX skips the blanks after a glue size, but after the closing brace of
// the LaTeX form a blank is text: it stays a blank of its own, and is
// written so that it reads back as one.
TEST(GlueAndSpacing, ABlankAfterTheBracedSizeIsText) {
  // In the plain text a glue gives one blank and a text blank another, so two glues with a blank
  // after each make the four blanks of "x    b". In the LaTeX the first blank after 1pt belongs to
  // the size; the empty group stops the skipping there, so the blank after it survives.
  const struct {
    const char* text;
    const char* plain;
    const char* latex;
  } rows[] = {
      {"x\\hspace{1pt} b", "x  b", "x\\hskip 1pt {} b"},
      {"x\\hspace{1pt}\nb", "x  b", "x\\hskip 1pt {} b"},
      {"x\\hspace{1pt}b", "x b", "x\\hskip 1pt b"},
      {"x\\hskip 1pt b", "x b", "x\\hskip 1pt b"},
      {"x\\hspace{1pt} \\hspace{2pt} b", "x    b", "x\\hskip 1pt {} \\hskip 2pt {} b"},
      {"x\\hspace{1pt plus 1fil} b", "x  b", "x\\hskip 1pt plus 1fil {} b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_EQ(latex, row.latex);
    // The written form must be stable: reading it again gives the same plain text and writes the
    // same LaTeX.
    TexTree again = ReadTexTree(latex, nullptr);
    EXPECT_EQ(PlainTextOf(again.root.get()), row.plain);
    EXPECT_EQ(LaTeXOf(again.root.get()), latex);
  }
}

// The kinds and flags the commands make, and what the DOM reads of them.
TEST(GlueAndSpacing, CommandsMakeGlueOfTheirKind) {
  // Named spaces such as \quad share the description of a plain \hskip; the kind is what tells
  // them apart. Vertical glue is block level and horizontal glue is not.
  const struct {
    const char* text;
    int kind;
    bool horizontal;
    const char* description;
  } rows[] = {
      {"\\hskip 1pt", kGlueGeneral, true, "user-supplied horizontal glue"},
      {"\\vspace{1pt}", kGlueGeneral, false, "user-supplied vertical glue"},
      {"\\kern 1pt", kGlueKern, true, "user-supplied horizontal glue"},
      {"\\quad", kGlueQuad, true, "user-supplied horizontal glue"},
      {"\\negthickspace", kGlueNegThickSpace, true, "user-supplied horizontal glue"},
      {"\\verythinmuskip", kGlueVeryThinMuskip, true, "user-supplied horizontal glue"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    auto* glue = CheckedCast<TFmtGlueNode>(tree.List()->GetFirstItem());
    ASSERT_NE(glue, nullptr);
    EXPECT_EQ(glue->GetKind(), row.kind);
    EXPECT_EQ(bool(glue->IsHorizontal()), row.horizontal);
    EXPECT_EQ(bool(glue->IsBlockLevel()), !row.horizontal);
    CString description;
    EXPECT_STREQ(glue->GetDescription(description), row.description);
  }
  // The caller owns the new glue, hence the unique_ptr. Order 3 is that of filll, the strongest
  // stretch.
  std::unique_ptr<TFmtGlueNode> fill(NewProgramFillGlue());
  EXPECT_FALSE(fill->IsUserSupplied());
  EXPECT_EQ(fill->GetStretchOrder(), 3);
  CString latex;
  int column = 0;
  fill->WriteLaTeX(latex, column);
  EXPECT_STREQ(latex, "") << "program fill writes nothing";
  EXPECT_STREQ(GlueKindName(kGlueGeneral), "general");
  EXPECT_STREQ(GlueKindName(kGlueNegVeryThinMuskip), "neg-very-thin-muskip");
  EXPECT_STREQ(GlueKindName(kGlueThickSpace), "thick-space");
  // The count is one past the last kind, so it has no name and gives null.
  EXPECT_EQ(GlueKindName(kGlueKindCount), nullptr);
  // A glue parsing itself reads a glue size and is of no command.
  TTexTokenSource source("test", "4pt plus 1fil");
  TFmtGlueNode parsed;
  // Parse fills in the node it is called on and returns that same node, so an object on the stack
  // will do. The fil in the text gives stretch order 1.
  EXPECT_EQ(parsed.Parse(&source), &parsed);
  EXPECT_EQ(parsed.GetKind(), kGlueUnspecified);
  EXPECT_EQ(parsed.GetStretchOrder(), 1);
  // The vertical skips are vertical material for the paragraphs.
  for (const char* name : {"bigskip", "medbreak", "vskip", "vspace*"})
    EXPECT_NE(GetSymbolProperty(name, g_symVERTICALLIST), nullptr) << name;
}

// Written numbers do not follow the process's locale: a locale whose
// decimal separator is a comma still writes 2.500000.
TEST(GlueAndSpacing, WritingIgnoresTheLocalesDecimalComma) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("qvlocale-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path definition = folder / "comma.def";
  std::ofstream(definition) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
  // A locale with a decimal comma may not be installed, so one is compiled here. The exit status
  // is not used, because the probe further down shows whether the locale works.
  const std::string command = "localedef -c -i '" + definition.string() + "' -f ANSI_X3.4-1968 '" +
                              (folder / "comma").string() + "' >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
  // The C library looks for compiled locales in LOCPATH, so it must be set before setlocale asks
  // for the new one.
  setenv("LOCPATH", folder.c_str(), 1);
  const bool comma = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  char probe[16];
  // A successful setlocale is not taken as proof; the number is formatted once to see that it
  // comes out as "2,5".
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  std::string latex;
  if (comma && std::string(probe) == "2,5") {
    // The comma in 0,25fil is input and is read as a decimal separator, while the written number
    // must still have a point.
    TexTree tree = ReadTexTree("\\hskip 2.5pt plus 0,25fil", nullptr);
    latex = LaTeXOf(tree.root.get());
  }
  // Locale and environment belong to the whole process, so they are put back before the skip below
  // can leave the function.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  fs::remove_all(folder);
  if (latex.empty()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  EXPECT_EQ(latex, "\\hskip 2.500000pt plus 0.250000fil ");
}

class GlueLayout : public ::testing::Test {
 protected:
  // Glue can be laid out without a document, so the pass gets a null scope.
  void SetUp() override { pass_.Begin(nullptr); }
  TFmtContext* Context() { return &pass_.Context(); }
  // The extent of the first node a text reads into.
  std::string FirstExtent(const char* text) {
    TexTree tree = ReadTexTree(text, nullptr);
    TFmtNode* first = tree.List()->GetFirstItem();
    if (!first) return "none";
    // A new pass for each text drops the length values an earlier text may have set on the
    // context.
    pass_.Begin(nullptr);
    // The extent is answered as text because the node it points into goes away with the tree on
    // return.
    return ExtentText(*first->ComputeExtent(Context()));
  }
  FormatPass pass_;
};

TEST_F(GlueLayout, ExtentsOfSpacesSkipsAndRules) {
  const int k = UnitsPerPoint();
  // The numbers in the table are written for 2 units per point, so another scale has to stop the
  // test here.
  ASSERT_EQ(k, 2);
  const int line = Context()->GetRightMargin() - Context()->GetLeftMargin();
  // A \vrule without its own height and depth reaches as far as the current font, so the font's
  // ascent and descent are needed for the expected values.
  TSizedFont* font = GetCurrentSizedFont();
  ASSERT_NE(font, nullptr);
  const int ascent = font->GetAscent(), descent = font->GetDescent();
  // At 2 units per point 3pt is 6 and 1in is 144, while 1cm, a little under 57 units, is cut to
  // 56. A \rule lowered by 2pt and 6pt tall has 12 units in all, 4 below the baseline and 8 above.
  // Lowered by 8pt, the extent has height 0 and depth 16. When height is given twice, the last one
  // counts, and a \vrule depth of 0pt is treated as not given.
  const struct {
    const char* text;
    std::string extent;
  } rows[] = {
      {"\\hskip 3pt plus 1fil", ExtentText(0, 0, 6)},
      {"\\hskip -1in", ExtentText(0, 0, -144)},
      {"\\vskip 3pt", ExtentText(6, 0, 0)},
      {"\\hspace{\\fill}", ExtentText(0, 0, 0)},
      {"\\hfil", ExtentText(0, 0, 0)},
      {"\\quad", ExtentText(0, 0, Context()->Quads(1))},
      {"\\qquad", ExtentText(0, 0, 2 * Context()->Quads(1))},
      {"\\enskip", ExtentText(0, 0, Context()->Quads(1) / 2)},
      {"\\thinspace", ExtentText(0, 0, Context()->MuSpace(5))},
      {"\\negthickmuskip", ExtentText(0, 0, -Context()->MuSpace(9))},
      {"\\bigskip", ExtentText(24, 0, 1)},
      {"\\bigbreak", ExtentText(24, 0, 1)},
      {"\\medskip", ExtentText(12, 0, 1)},
      {"\\smallbreak", ExtentText(6, 0, 1)},
      {"\\rule{2cm}{1pt}", ExtentText(2, 0, 113)},
      {"\\rule[-2pt]{1cm}{6pt}", ExtentText(8, 4, 56)},
      {"\\rule[2pt]{1cm}{6pt}", ExtentText(16, 0, 56)},
      {"\\rule[-8pt]{1cm}{6pt}", ExtentText(0, 16, 56)},
      {"\\rule{0pt}{1in}", ExtentText(144, 0, 0)},
      {"\\hrule", ExtentText(1, 0, line)},
      {"\\hrule height 0pt", ExtentText(0, 0, line)},
      {"\\hrule width 1in depth 2pt height 1pt height 3pt", ExtentText(6, 4, 144)},
      {"\\vrule", ExtentText(ascent, descent, 1)},
      {"\\vrule depth 0pt", ExtentText(ascent, descent, 1)},
      {"\\vrule height 2pt depth 1pt width 3pt", ExtentText(4, 2, 6)},
      {"\\parindent=2em", ExtentText(0, 0, 0)},
      {"\\font\\big=cmr10 at 12pt", ExtentText(0, 0, 0)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FirstExtent(row.text), row.extent);
  }
}

// Three \hfil share 10 units as 4, 3, 3; a \hfill among \hfil glues takes
// all; finite glue never stretches; no slack changes nothing.
TEST_F(GlueLayout, DistributeFillGlueStretchesTheHighestOrder) {
  // The slack is divided evenly among the glues of the highest order, and the remainder goes out
  // one unit each from the left. For orders 2, 1, 2, 0 and slack 7 the two fill glues get 4 and 3,
  // the fil glue stays 0, and the finite one keeps its 3pt, which is 6 units. Negative slack does
  // not shrink a glue, and vertical glue takes no part.
  const struct {
    std::vector<int> orders;  // 0 finite (3pt plus 2pt), 1 fil, 2 fill, 3 filll; -1 a vertical fil
    int slack;
    std::vector<int> widths;
  } rows[] = {
      {{1, 1, 1}, 10, {4, 3, 3}},
      {{1, 2}, 10, {0, 10}},
      {{2, 1, 2, 0}, 7, {4, 0, 3, 6}},
      {{3, 1}, 5, {5, 0}},
      {{1, 1}, 0, {0, 0}},
      {{1, 1}, -4, {0, 0}},
      {{0, 0}, 10, {6, 6}},
      {{-1, 1}, 3, {0, 3}},
      {{1, 1, 1, 1}, 2, {1, 1, 0, 0}},
      {{}, 10, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "slack " << row.slack << ", " << row.orders.size() << " glues");
    TFmtCompoundNode list;
    for (int order : row.orders) {
      // An order of -1 makes the glue vertical, and below it falls through to the kFil case, which
      // gives the vertical fil of the table.
      auto* glue = new TFmtGlueNode(TRUE, order >= 0);
      if (order == 0) {
        glue->SetNaturalWidth(new U(3, 1, U::kPt));
        glue->SetStretch(new U(2, 1, U::kPt));
      } else {
        glue->SetStretch(new U(1, 1, order == 2 ? U::kFill : order == 3 ? U::kFilll : U::kFil));
      }
      list.AppendItem(glue);
      // Laying the glue out first means that one which gets no share still shows its natural
      // width.
      glue->ComputeExtent(Context());
    }
    DistributeFillGlue(&list, row.slack, Context());
    std::vector<int> widths;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const TFmtExtent& e = list.ItemAt(i)->GetExtent();
      widths.push_back(e.width);
    }
    EXPECT_EQ(widths, row.widths);
  }
}

// A stretched glue's set width grows from its natural width each time;
// a new layout drops it.
TEST_F(GlueLayout, StretchingStartsFromTheNaturalWidth) {
  TFmtGlueNode glue;
  glue.SetNaturalWidth(new U(5, 1, U::kInternal));
  glue.SetStretch(new U(1, 1, U::kFil));
  // The array form serves glue that is in no list; it points to an object on the stack.
  TFmtNode* items[] = {&glue};
  DistributeFillGlue(items, 10, Context());
  EXPECT_EQ(glue.GetExtent().width, 15);
  DistributeFillGlue(items, 3, Context());
  // This is 5 + 3; had the second call started from the width set before, it would be 18.
  EXPECT_EQ(glue.GetExtent().width, 8);
  glue.ResetLayout();
  EXPECT_EQ(glue.GetSetWidth(), nullptr);
  EXPECT_EQ(glue.ComputeExtent(Context())->width, 5);
}

// ---------------------------------------------------------------------------
// User lengths

TEST(UserLengths, SetAddAndUseOncePerPass) {
  // The same name is used before and after the addition, so the widths show that a length is
  // looked up where its command stands: 1in is 144 and 2in is 288.
  Document doc("\\newlength{\\x}\\setlength{\\x}{1in}\\hspace{\\x}\\addtolength{\\x}{1in}\\hspace{\\x}");
  doc.LayOutAndDraw();
  EXPECT_EQ(doc.GlueWidths(), (std::vector<int>{144, 288}));
  // Laying out and drawing again, and again, changes nothing.
  doc.LayOutAndDraw(10);
  EXPECT_EQ(doc.GlueWidths(), (std::vector<int>{144, 288}));
  // Reading defined the length in the document's scope only.
  auto* length = dynamic_cast<TNodeProperty*>(doc.Scope().GetSymbolProperty("x", g_symLENGTH));
  ASSERT_NE(length, nullptr);
  // After eleven layouts the document still holds 1in, so the additions were made to the value of
  // the pass. If they reached this property, the widths would grow with each layout.
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(CheckedCast<U>(length->m_node), 1, 1, U::kIn));
  EXPECT_EQ(::GetSymbolProperty("x", g_symLENGTH), nullptr);
  // The commands are written with the length's name, not its value, so the document keeps
  // following the length when it is read again.
  EXPECT_EQ(LaTeXOf(doc.Tree().root.get()),
            "\\newlength{\\x }\\setlength{\\x }{1in}\\hskip \\x \\addtolength{\\x }{1in}\\hskip \\x ");
}

TEST(UserLengths, TheCommandsAsTeXAppliesThem) {
  // In the second row \x starts at 1pt, which is 2 units, and is set to twice itself, giving the
  // first width of 4. It is then set to -0.5 times that, which is -2, and 3\x gives -6. In the row
  // with \la and \lb, \lb takes three times 2 units and stays 6 when \la changes to 2pt
  // afterwards.
  const struct {
    const char* text;
    std::vector<int> widths;
  } rows[] = {
      // A group ends \setlength; \addtolength after it stays.
      {"\\newlength{\\x}\\setlength{\\x}{1pt}{\\setlength{\\x}{2pt}\\hspace{\\x}}\\hspace{\\x}"
       "\\addtolength{\\x}{1pt}\\hspace{\\x}",
       {4, 2, 4}},
      // The value is taken where the command stands.
      {"\\newlength\\x\\setlength\\x{1pt}\\setlength{\\x}{2\\x}\\hspace{\\x}\\setlength{\\x}{-0.5\\x}\\hskip 3\\x",
       {4, -6}},
      // \newlength sets a length back to zero where it stands.
      {"\\setlength{\\x}{1pt}\\hspace{\\x}\\newlength{\\x}\\hspace{\\x}", {2, 0}},
      // Undeclared, \addtolength starts from zero.
      {"\\addtolength{\\y}{3pt}\\hspace{\\y}", {6}},
      // Lengths in terms of other lengths.
      {"\\setlength{\\la}{1pt}\\setlength{\\lb}{3\\la}\\setlength{\\la}{2pt}\\hspace{\\lb}\\hspace{\\la}", {6, 4}},
      // A length set to itself, with nothing before: zero, and no endless
      // recursion.
      {"\\setlength{\\s}{\\s}\\hspace{\\s}\\hspace{2\\s}", {0, 0}},
      // A name without a length counts as internal units.
      {"\\hskip 3\\nolength", {3}},
      // The length a \\csname names, also one that no backslash spells
      // (as such a length's name is written).
      {"\\setlength{\\csname x\\endcsname}{1pt}\\hspace{\\x}\\addtolength{ \\csname x\\endcsname }{1pt}\\hspace{\\x}",
       {2, 4}},
      {"\\newlength{\\csname a b\\endcsname}\\addtolength{\\csname a b\\endcsname}{3pt}\\hspace{\\csname a b\\endcsname}",
       {6}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Document doc(row.text);
    // Three layouts in a row must give the same widths as one, so a value left over from the
    // layout before would show.
    doc.LayOutAndDraw(3);
    EXPECT_EQ(doc.GlueWidths(), row.widths);
  }
}

// One document's lengths are unknown to another, and to the process.
TEST(UserLengths, LengthsBelongToTheirDocument) {
  Document first("\\newlength{\\mine}\\setlength{\\mine}{1in}\\hspace{\\mine}");
  first.LayOutAndDraw();
  // With \mine unknown here, the factor 1 is taken as one internal unit, which is why the width
  // below is 1 and not 144.
  Document second("\\hspace{\\mine}");
  second.LayOutAndDraw();
  EXPECT_EQ(first.GlueWidths(), (std::vector<int>{144}));
  EXPECT_EQ(second.GlueWidths(), (std::vector<int>{1})) << "no length: internal units";
  EXPECT_EQ(second.Scope().GetSymbolProperty("mine", g_symLENGTH), nullptr);
  // Reading without a document defines nothing anywhere; the layout of
  // the commands still applies them.
  TexTree loose = ReadTexTree("\\newlength{\\loose}\\setlength{\\loose}{2pt}\\hspace{\\loose}", nullptr);
  EXPECT_EQ(::GetSymbolProperty("loose", g_symLENGTH), nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(loose.root.get(), 0, 0, false);
  // 2pt is 4 units, so \setlength took effect on the pass although there was no scope to store it
  // in.
  EXPECT_EQ(loose.List()->GetLastItem()->GetExtent().width, 4);
}

// The pass's lengths go with the next pass, another document, and come
// back with a page's snapshot.
TEST(UserLengths, ThePassKeepsItsOwnValues) {
  TFmtDocumentScope scope;
  scope.SetSymbolProperty("len", g_symLENGTH, new TNodeProperty(new U(1, 1, U::kPt), TRUE));
  FormatPass pass;
  TFmtContext& ctx = pass.Context();
  pass.Begin(&scope);
  // A value set on the pass comes before the document's own. First the 1pt of the scope gives 2,
  // and after SetPassLength the 5pt gives 10.
  EXPECT_EQ(ctx.ScaleByLength("len", 1.0), 2);
  ctx.SetPassLength("len", new U(5, 1, U::kPt));
  EXPECT_EQ(ctx.ScaleByLength("len", 1.0), 10);
  // The snapshot is taken while the length is 5pt. The 7pt set afterwards must be undone by
  // restoring it, so 10 is expected again and not 14.
  std::unique_ptr<TFmtSnapshot> snapshot = ctx.TakeSnapshot();
  ctx.SetPassLength("len", new U(7, 1, U::kPt));
  ctx.RestoreSnapshot(snapshot.get());
  EXPECT_EQ(ctx.ScaleByLength("len", 1.0), 10);
  // The document's own value never changed.
  auto* stored = dynamic_cast<TNodeProperty*>(scope.GetSymbolProperty("len", g_symLENGTH));
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(CheckedCast<U>(stored->m_node), 1, 1, U::kPt));
  // Beginning a pass forgets the lengths set before, even for the same document, so its 1pt counts
  // again.
  pass.Begin(&scope);
  EXPECT_EQ(ctx.ScaleByLength("len", 1.0), 2);
  ctx.SetPassLength("len", new U(5, 1, U::kPt));
  TFmtDocumentScope other;
  // Changing the document in the middle of a pass also forgets them; otherwise one document's
  // length would be found while laying out another.
  ctx.SetDocument(&other);
  EXPECT_EQ(ctx.GetProperty("len", g_symLENGTH), nullptr);
  // The scope is declared after the pass and is therefore destroyed before it, so the context has
  // to let go of it here.
  ctx.SetDocument(nullptr);
}

// Length commands with arguments of the wrong kinds (made through the DOM
// or truncated input) do nothing at layout.
TEST(UserLengths, MalformedCommandsDoNothing) {
  FormatPass pass;
  pass.Begin(nullptr);
  // The texts lack both arguments, name an empty length, stop after the first argument, or declare
  // nothing. In each case the command must take no room.
  for (const char* text : {"\\setlength", "\\setlength{}{1pt}", "\\addtolength{ \\z }", "\\newlength{}"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    pass.LayOutAndDraw(tree.root.get(), 0, 0, false);
    EXPECT_EQ(tree.List()->GetFirstItem()->GetExtent().width, 0);
  }
  // Built by hand, the command is first laid out with no arguments at all. Then its name argument
  // is plain text instead of a control sequence, and that must not set a length called x.
  TFmtGenericArgumentedNode bare(InternSymbol("setlength"));
  bare.ComputeExtent(&pass.Context());
  bare.AddArgument(new TFmtSequenceNode("x"));
  bare.AddArgument(new TFmtSequenceNode("1pt"));
  bare.ComputeExtent(&pass.Context());
  EXPECT_EQ(pass.Context().GetProperty("x", g_symLENGTH), nullptr);
}

// ---------------------------------------------------------------------------
// Rules

TEST(Rules, WriteBackAndAttributes) {
  // A \rule ends with a brace and needs no blank after it, while \hrule and \vrule end in a word
  // or size and get one. Keywords are read in either case and written in small letters, and a
  // \vrule depth of 0pt is not written.
  const struct {
    const char* text;
    const char* latex;
    int type;
    const char* description;
  } rows[] = {
      {"\\rule{2cm}{1pt}", "\\rule{2cm}{1pt}", TFmtRuleNode::kLatexRule, "rule"},
      {"\\rule[-2pt]{1cm}{6pt}x", "\\rule[-2pt]{1cm}{6pt}x", TFmtRuleNode::kLatexRule, "rule"},
      {"\\hrule", "\\hrule ", TFmtRuleNode::kHorizontal, "horizontal rule"},
      {"\\hrule height 2pt width 1cm", "\\hrule height 2pt width 1cm ", TFmtRuleNode::kHorizontal,
       "horizontal rule"},
      {"\\vrule width 1pt depth 0pt", "\\vrule width 1pt ", TFmtRuleNode::kVertical, "vertical rule"},
      {"\\vrule Depth 1pt x", "\\vrule depth 1pt x", TFmtRuleNode::kVertical, "vertical rule"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    auto* rule = CheckedCast<TFmtRuleNode>(tree.List()->GetFirstItem());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetRuleType(), row.type);
    EXPECT_STREQ(rule->GetAttributeValue("rule-type"), TFmtRuleNode::RuleTypeName(row.type));
    CString description;
    EXPECT_STREQ(rule->GetDescription(description), row.description);
    EXPECT_EQ(bool(rule->IsBlockLevel()), row.type == TFmtRuleNode::kHorizontal);
    EXPECT_FALSE(rule->IsSelectable());
    std::unique_ptr<TFmtRuleNode> copy(rule->Duplicate());
    CString again;
    int column = 0;
    copy->WriteLaTeX(again, column);
    // Writing started at column 0 and breaks no line here, so the column must equal the number of
    // characters written.
    EXPECT_EQ(column, again.GetLength());
  }
  TFmtRuleNode rule;
  rule.SetAttributeValue("rule-type", "vertical");
  EXPECT_EQ(rule.GetRuleType(), TFmtRuleNode::kVertical);
  rule.SetAttributeValue("rule-type", "no-such-type");
  // An unknown name is not ignored: it replaces the vertical type set before with 3, a type for
  // which the attribute reads as null.
  EXPECT_EQ(rule.GetRuleType(), 3);
  EXPECT_EQ(rule.GetAttributeValue("rule-type"), nullptr);
}

class RuleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.SetLeftMargin(0);
    ctx_.SetRightMargin(400);
  }
  // Lays the rule out at (10, 100), draws it and answers the fills and
  // lines it drew.
  std::vector<std::string> Draw(TFmtRuleNode* rule) {
    rule->SetPosition(10, 100);
    rule->ComputeExtent(&ctx_);
    // The calls are cleared after the extent is computed, so what layout asked of the device is
    // not counted as drawing.
    dc_.ClearCalls();
    rule->Draw(&ctx_);
    std::vector<std::string> calls;
    for (const std::string& call : dc_.Calls())
      if (call.rfind("FillRect", 0) == 0 || call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0)
        calls.push_back(call);
    return calls;
  }
  // The device is declared before the context, which is given its address, and so it also outlives
  // the context.
  RecordingDC dc_;
  TFmtContext_Win ctx_{&dc_};
};

TEST_F(RuleDrawing, ThinRulesAreLinesThickOnesFilled) {
  // Positions grow upwards from the baseline at 100. The first rule is 2 high and 113 wide, so its
  // line runs at 102 from 10 to 123. The lowered one has height 8, depth 4 and width 56; its plain
  // edges are 108, 66 and 96, and growing by one unit gives 67 on the right and 95 at the bottom.
  const struct {
    const char* text;
    std::vector<std::string> calls;
  } rows[] = {
      // 2 units thick, not above a point: a line along the top edge.
      {"\\rule{2cm}{1pt}", {"MoveTo(10,102)", "LineTo(123,102)"}},
      // 8 above and 4 below the baseline: filled (grown one unit right and down).
      {"\\rule[-2pt]{1cm}{6pt}", {"FillRect(10,108,67,95,"}},
      {"\\hrule", {"MoveTo(10,101)", "LineTo(410,101)"}},
      {"\\hrule height 3pt width 1pt", {"FillRect(10,106,13,99,"}},
      {"\\rule{0pt}{1in}", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    auto* rule = CheckedCast<TFmtRuleNode>(tree.List()->GetFirstItem());
    ASSERT_NE(rule, nullptr);
    std::vector<std::string> calls = Draw(rule);
    ASSERT_EQ(calls.size(), row.calls.size());
    // The last argument of FillRect is not part of the expected text, so only the beginning of
    // each call is compared.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].rfind(row.calls[i], 0), 0u) << calls[i];
  }
}

// A \rule made through the DOM may lack its width or height: it draws
// nothing and writes zero lengths.
TEST_F(RuleDrawing, ARuleWithoutLengthsDrawsNothing) {
  TFmtNode* node = CreateFmtNodeByClass("TFmtRuleNode");
  ASSERT_NE(node, nullptr);
  auto* rule = CheckedCast<TFmtRuleNode>(node);
  rule->SetAttributeValue("rule-type", "latex-rule");
  EXPECT_TRUE(Draw(rule).empty());
  CString latex;
  int column = 0;
  rule->WriteLaTeX(latex, column);
  EXPECT_STREQ(latex, "\\rule{0pt}{0pt}");
  rule->SetWidth(new U(1, 1, U::kIn));
  // A missing height counts as zero in the extent, while the width already has its 144 units.
  EXPECT_EQ(ExtentText(*rule->ComputeExtent(&ctx_)), ExtentText(0, 0, 144));
  EXPECT_TRUE(Draw(rule).empty()) << "still no height";
  rule->SetHeight(new U(1, 1, U::kPt));
  EXPECT_EQ(Draw(rule).size(), 2u) << "a one-point line";
  // The lengths are children of the rule, height before width, and null stands for the position
  // before the first and after the last. Lengths that were not set do not turn up in the walk.
  EXPECT_EQ(rule->NextChild(nullptr), rule->GetHeight());
  EXPECT_EQ(rule->NextChild(rule->GetHeight()), rule->GetWidth());
  EXPECT_EQ(rule->NextChild(rule->GetWidth()), nullptr);
  EXPECT_EQ(rule->PreviousChild(nullptr), rule->GetWidth());
  TFmtNode::DeleteNode(node);
}

// ---------------------------------------------------------------------------
// Style parameters

TEST(StyleParameters, AssignmentsAreKeptAndWrittenBack) {
  // The equals sign is written back for \parindent and \hangafter only if it was there, but \font
  // gets one in any case. Without a control sequence after it, \font stays an ordinary command.
  // With a name but no font, the node is still made and writes nothing.
  const struct {
    const char* text;
    const char* latex;
    const char* className;
  } rows[] = {
      {"\\parindent=2em x", "\\parindent=2em x", "TFmtMeasurementStyleParameterNode"},
      {"\\baselineskip 12pt plus 1pt", "\\baselineskip 12pt plus 1pt ", "TFmtMeasurementStyleParameterNode"},
      {"\\hangafter 3", "\\hangafter 3 ", "TFmtNumberStyleParameterNode"},
      {"\\hangafter=-2", "\\hangafter=-2 ", "TFmtNumberStyleParameterNode"},
      {"\\magnification", "\\magnification ", "TFmtNumberStyleParameterNode"},
      {"\\font\\big=cmr10 at 12pt", "\\font\\big=cmr10 at 12pt ", "TFmtFontStyleParameterNode"},
      {"\\font\\big=cmr10 scaled 1200", "\\font\\big=cmr10 scaled 1200 ", "TFmtFontStyleParameterNode"},
      {"\\font\\big cmr10 x", "\\font\\big=cmr10 x", "TFmtFontStyleParameterNode"},
      {"\\font x", "\\font x", "TFmtControlSequenceNode"},
      {"\\font\\big=", "", "TFmtFontStyleParameterNode"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    TFmtNode* first = tree.List()->GetFirstItem();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetType()->GetClassName(), row.className);
    // The copy is checked by what it writes, which covers the name, the value and the equals sign
    // at once.
    std::unique_ptr<TFmtNode> copy(first->Duplicate());
    CString a, b;
    int ca = 0, cb = 0;
    first->WriteLaTeX(a, ca);
    copy->WriteLaTeX(b, cb);
    EXPECT_EQ(a, b);
  }
  TexTree number = ReadTexTree("\\hangafter 3", nullptr);
  auto* hang = CheckedCast<TFmtNumberStyleParameterNode>(number.List()->GetFirstItem());
  ASSERT_NE(hang, nullptr);
  // The number is kept as the text that was read, so it is compared as a string.
  EXPECT_STREQ(hang->GetValue()->GetSequenceText(), "3");
  TexTree font = ReadTexTree("\\font\\big=cmr10 at 12pt", nullptr);
  auto* big = CheckedCast<TFmtFontStyleParameterNode>(font.List()->GetFirstItem());
  ASSERT_NE(big, nullptr);
  EXPECT_STREQ(big->GetFontName(), "cmr10");
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(big->GetSize(), 12, 1, U::kPt));
}

// A parameter in a length argument is the length's name, not an
// assignment; \parindent=2em changes no layout.
TEST(StyleParameters, ParametersInLengthsAndLayout) {
  TexTree tree = ReadTexTree("\\setlength{\\parindent}{1em}\\hskip\\parindent", nullptr);
  auto* set = CheckedCast<TFmtGenericArgumentedNode>(tree.List()->GetFirstItem());
  ASSERT_NE(set, nullptr);
  auto* name = CheckedCast<TFmtControlSequenceNode>(set->ItemAt(0));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetName(), "parindent");
  auto* glue = CheckedCast<TFmtGlueNode>(tree.List()->GetLastItem());
  ASSERT_NE(glue, nullptr);
  EXPECT_STREQ(glue->GetNaturalWidth()->GetLengthName(), "parindent");

  Document plain("ab cd");
  // The blank after 2em ends the size and is not text. If it were kept, this line would come out
  // wider than the plain one.
  Document assigned("\\parindent=2em ab cd");
  plain.LayOutAndDraw();
  assigned.LayOutAndDraw();
  EXPECT_EQ(plain.List()->GetExtent().width, assigned.List()->GetExtent().width);
}

// ---------------------------------------------------------------------------
// Hostile documents

// A name of letters only for a number (TeX names hold no digits).
std::string LetterName(int n) {
  // The number is spelled in base 26 with its lowest digit first: 0 gives "lena", 26 gives "lenab"
  // and 27 gives "lenbb". The loop runs at least once so that 0 gets a letter too, and different
  // numbers give different names.
  std::string name = "len";
  do {
    name += char('a' + n % 26);
    n /= 26;
  } while (n);
  return name;
}

TEST(GlueHostile, LongChainsAndManyAdditionsFinish) {
  // 5000 additions: each pass adds each once.
  std::string added = "\\newlength{\\x}";
  for (int i = 0; i < 5000; ++i) added += "\\addtolength{\\x}{1pt}";
  added += "\\hspace{\\x}";
  Document many(added);
  many.LayOutAndDraw(3);
  // 5000 times 1pt is 10000 units; if the layouts added up, the third would end at 30000.
  EXPECT_EQ(many.GlueWidths(), (std::vector<int>{10000}));

  // Each length twice the one before, read before any is set: the chain
  // is cut, the doubling saturates instead of overflowing.
  std::string chain;
  // Counting down puts each command before the one that sets the length it refers to, which is the
  // worst order for a lookup that follows names.
  for (int i = 300; i > 0; --i) chain += "\\setlength{\\" + LetterName(i) + "}{2\\" + LetterName(i - 1) + "}";
  chain += "\\setlength{\\" + LetterName(0) + "}{16383pt}";
  chain += "\\hspace{\\" + LetterName(300) + "}";
  // Counting up, each length now finds the one before it set. 16383pt is 32766 units, so the 17th
  // doubling would already pass INT_MAX, long before the 300th.
  for (int i = 1; i <= 300; ++i) chain += "\\setlength{\\" + LetterName(i) + "}{2\\" + LetterName(i - 1) + "}";
  chain += "\\hspace{\\" + LetterName(300) + "}\\hspace{-\\" + LetterName(300) + "}";
  Document doubling(chain);
  doubling.LayOutAndDraw(2);
  const std::vector<int> widths = doubling.GlueWidths();
  // The first width, from the unresolved chain, is not checked for its value; reading and laying
  // it out must simply come to an end.
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[1], INT_MAX);
  // The negative side stops at -INT_MAX rather than INT_MIN, so a saturated width can be negated
  // without overflowing.
  EXPECT_EQ(widths[2], -INT_MAX);
}

TEST(GlueHostile, HugeDimensionsSaturate) {
  Document huge(
      "\\rule[-99999999999pt]{99999999999pt}{99999999999pt}"
      "\\rule[99999999999pt]{99999999999in}{99999999999pt}"
      "\\hskip 99999999999pt plus 9999999999fil minus -99999999999pt"
      "\\hrule width -99999999in height 9999999999in depth 99999999in\\vrule height -9999999999cm"
      "\\kern 0.00000000000000000001pt\\hspace{\\fill}\\hskip 1filll plus 2fil"
      "\\setlength{\\x}{99999999999in}\\addtolength{\\x}{\\x}\\addtolength{\\x}{99999999in}\\hspace{\\x}");
  huge.LayOutAndDraw(2);
  const std::vector<int> widths = huge.GlueWidths();
  ASSERT_FALSE(widths.empty());
  // The last \hspace uses a length that was added to itself and then enlarged again, so saturation
  // has to hold through additions and not just for a single number.
  EXPECT_EQ(widths.back(), INT_MAX);
  // Stretching by INT_MAX on top of widths that are already huge must not overflow either. The
  // call is made to see that it gets through, and the resulting widths are not compared.
  DistributeFillGlue(huge.List(), INT_MAX, &huge.Pass().Context());
  EXPECT_FALSE(LaTeXOf(huge.Tree().root.get()).empty());
}

// Truncated commands at the end of the input read without complaint.
TEST(GlueHostile, CommandsCutShort) {
  for (const char* text : {"\\hskip", "\\hskip 3pt plus", "\\hspace{", "\\hspace{1pt minus", "\\rule",
                           "\\rule[", "\\rule[1pt]{", "\\hrule height", "\\vrule width 1pt depth",
                           "\\setlength{", "\\setlength{\\x", "\\addtolength{\\x}{", "\\font",
                           "\\font\\f", "\\font\\f=cmr10 at", "\\font\\f=cmr10 scaled", "\\parindent=",
                           "\\hangafter=", "\\kern"}) {
    SCOPED_TRACE(text);
    Document doc(text);
    // The half-read nodes are laid out and drawn as well, so a missing part must be bearable in
    // those steps and not just while reading.
    doc.LayOutAndDraw();
    EXPECT_NE(doc.List(), nullptr);
  }
}

}  // namespace
}  // namespace qvtest
