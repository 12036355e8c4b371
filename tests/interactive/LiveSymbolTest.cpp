#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "format/TFmtDocumentScope.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlElementNode.h"
#include "plugin/AppStartUp.h"
#include "platform/Profile.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/support/RecordingParseErrorUi.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

std::string Fixture(const char* name) { return std::string(QV_SOURCE_DIR) + "/tests/data/livemath/" + name; }

std::string Str(const char* text) { return text ? text : "(null)"; }

// A document's scope: what a test loads into it goes with it and leaves the
// process's tables as start-up made them.
class LiveSymbols : public ::testing::Test {
 protected:
  void Load(const char* text) { LoadLiveSymbolTableText("test", text, int(std::strlen(text)), &document_); }
  CLiveSymbol* Symbol(const char* name, const char* table) { return GetLiveSymbol(name, table, &document_); }

  TFmtDocumentScope document_;
};

TEST_F(LiveSymbols, SignaturePartsOfTheFixtureTable) {
  ASSERT_EQ(LoadLiveSymbolTable(Fixture("signatures.xml").c_str(), &document_), 1);
  const struct {
    const char* symbol;
    const char* domain;
    const char* range;
    int arity;
    int position;
    const char* component;
  } rows[] = {
      {"pair", "(R, R)", "R", 2, 1, "R"},
      {"pair", "(R, R)", "R", 2, 3, ""},
      {"pair", "(R, R)", "R", 2, 0, ""},
      {"tuple", "Tuple R", "R", -1, 1, "R"},
      {"tuple", "Tuple R", "R", -1, 57, "R"},
      {"same", "R", "R", 1, 1, "R"},
      // Without "->" the signature is domain and range as written.
      {"bare", "_", "_", 1, 2, "R"},
      {"empty", "()", "R", 0, 1, ""},
      {"unknown", "", "", 1, 1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.symbol) + " " + std::to_string(row.position));
    CLiveSymbol* symbol = Symbol(row.symbol, "Fixture");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetDomain().str(), row.domain);
    EXPECT_EQ(symbol->GetRange().str(), row.range);
    EXPECT_EQ(symbol->GetArity(), row.arity);
    EXPECT_EQ(symbol->GetDomainComponent(row.position).str(), row.component);
  }
}

TEST_F(LiveSymbols, MarkupElementsChooseTheirTargetAndPowers) {
  ASSERT_EQ(LoadLiveSymbolTable(Fixture("signatures.xml").c_str(), &document_), 1);
  CLiveSymbol* pair = Symbol("pair", "Fixture");
  EXPECT_EQ(GetSymbolLbp("pair", "Fixture", &document_), 5);
  EXPECT_EQ(GetSymbolRbp("pair", "Fixture", &document_), 7);
  EXPECT_EQ(pair->m_markup.str(), "\\Infix{+}{\\Arg[*]}");
  EXPECT_EQ(Str(GetAdditiveOp("pair", "Fixture", &document_)), " plus");
  EXPECT_EQ(GetAdditiveInverse("pair", "Fixture", &document_), nullptr);
  // The String entry inside the symbol left "pair" of Fixture current: its
  // description landed there.
  EXPECT_EQ(pair->m_description.str(), "Adds two reals.");
  EXPECT_EQ(Symbol("pair", "String")->m_markup.str(), "\\Infix{+}{\\Arg[*]}");
  EXPECT_TRUE(Symbol("pair", "String")->m_description.IsEmpty());
  // A symbol element without a name goes on with the one before.
  EXPECT_EQ(Symbol("empty", "Fixture")->m_explanation.str(), "Still the symbol named empty.");
  EXPECT_EQ(GetSymbolLbp("empty", "Fixture", &document_), -3);
  EXPECT_EQ(GetSymbolRbp("empty", "Fixture", &document_), -1);
  EXPECT_EQ(GetSymbolOlbp("empty", "Fixture", &document_), 12);
  EXPECT_EQ(GetSymbolOrbp("empty", "Fixture", &document_), -1);
  // A markup table's defaults, overridden by the element's own rbp.
  EXPECT_EQ(GetSymbolLbp("inner", "Defaults", &document_), 9);
  EXPECT_EQ(GetSymbolRbp("inner", "Defaults", &document_), 4);
  EXPECT_EQ(Str(GetAdditiveInverse("inner", "Defaults", &document_)), " minus");
  // After the markup table's end its defaults are gone; a markup element
  // with a symbol and no table goes to the enclosing symbol table.
  EXPECT_EQ(Symbol("outside", "Fixture")->m_markup.str(), "o");
  EXPECT_EQ(GetSymbolLbp("outside", "Fixture", &document_), -1);
  EXPECT_EQ(GetSymbolLbp(nullptr, "Fixture", &document_), -1);
}

TEST_F(LiveSymbols, BindingPowersAndParentheses) {
  const struct {
    const char* text;
    int power;
  } texts[] = {{"", -1}, {"5", 5}, {" \t+7x", 7}, {"-2", -2}, {"x", 0}, {"99999999999999", 2147483647}};
  for (const auto& t : texts) EXPECT_EQ(ParseBindingPower(t.text), t.power) << t.text;
  const struct {
    int first, second, needed;
  } pairs[] = {{5, 5, 0}, {6, 5, 1}, {-1, 9, 0}, {9, -1, 0}, {4, 5, 0}};
  for (const auto& p : pairs) EXPECT_EQ(NeedsParentheses(p.first, p.second), p.needed) << p.first << "," << p.second;
}

// Elements that fill a symbol before there is one (the first symbol element
// nameless, or none yet) are ignored instead of writing through no symbol.
TEST_F(LiveSymbols, ElementsWithoutACurrentSymbolAreIgnored) {
  Load("<SymbolTable name='Orphans'><signature>R -> R</signature><menu label='l' level='2'>p</menu>"
       "<protocol>x</protocol><symbol type='R'><description>d</description></symbol><markup>t</markup>"
       "<symbol name='s'/></SymbolTable>");
  std::vector<CLiveSymbol*> symbols = GetLiveSymbolsOfTable("Orphans", &document_);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_STREQ(symbols[0]->GetName(), "s");
  EXPECT_TRUE(symbols[0]->m_signature.IsEmpty());
  EXPECT_STREQ(symbols[0]->GetType(), "_");
}

TEST_F(LiveSymbols, LookupsMakeEmptySymbolsInTheCurrentTable) {
  EXPECT_EQ(GetLiveSymbol(nullptr, nullptr, &document_), nullptr);
  EXPECT_EQ(FindLiveSymbol("qvNeverNamed", nullptr, &document_), nullptr);
  CLiveSymbol* made = GetLiveSymbol("qvNeverNamed", nullptr, &document_);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTable(), GetCurrentMarkupTable(&document_));
  EXPECT_EQ(GetLiveSymbol("qvNeverNamed", nullptr, &document_), made);
  EXPECT_STREQ(made->GetType(), "_");
  // Made in the document's scope: the process does not see it.
  EXPECT_EQ(FindLiveSymbol("qvNeverNamed", nullptr), nullptr);

  // Until a table is set the current one is "Display".
  const char* startUpTable = GetCurrentMarkupTable();
  SetCurrentMarkupTable(nullptr);
  EXPECT_STREQ(GetCurrentMarkupTable(), "Display");
  EXPECT_STREQ(GetCurrentMarkupTable(&document_), "Display");
  CLiveSymbol* plus = GetLiveSymbol("qvplus", nullptr);
  EXPECT_STREQ(plus->GetTable(), "Display");
  EXPECT_EQ(plus->GetDomain().str(), "");
  EXPECT_EQ(plus->GetRange().str(), "");
  EXPECT_EQ(plus->GetArity(), 1);
  SetCurrentMarkupTable(startUpTable);
}

// The fuzz targets read input after input in one process, and the names an
// input interned go after it. A MathML island has no document: the atoms of
// its content markup are symbols of the process, named by the input's
// names. They go with the input too, a symbol it replaced is found again, a
// table it made and its choice of the current table are gone, and the menu
// keeps none of them. (The first input may fill tables on first use, whose
// names stay: it only warms up.)
TEST(LiveSymbolsOfAnInput, GoWithTheInputThatMadeThem) {
  const char* table = GetCurrentMarkupTable();
  CLiveSymbol* plus = FindLiveSymbol("+", nullptr);
  ASSERT_NE(plus, nullptr);
  size_t symbols = 0;
  for (int input = 0; input < 4; ++input) {
    SCOPED_TRACE(input);
    const std::string type = "qvInputType" + std::to_string(input);
    const std::string atomName = "ci:" + type;
    const std::string tableName = "qvInputTable" + std::to_string(input);
    if (input == 1) symbols = GetLiveSymbolsOfTable(nullptr).size();
    {
      qvfuzz::InputScope scope;
      const std::string text = "<math><apply><plus/><ci type=\"" + type + "\">x</ci><cn>7</cn></apply></math>";
      TMmlNode* root = ParseInlineMathML(nullptr, text.c_str());
      auto* math = CheckedCast<TMmlElementNode>(root);
      ASSERT_NE(math, nullptr);
      std::unique_ptr<CLiveContent> markup(math->ChildAt(0)->MakeMarkup());
      TMmlNode::DeleteNode(root);
      CLiveSymbol* atom = FindLiveSymbol(atomName.c_str(), nullptr);
      ASSERT_NE(atom, nullptr) << "an atom of the island is the process's";
      EXPECT_NE(CreateLiveSymbol("+", nullptr), plus);
      GetLiveSymbolTable(tableName.c_str());
      SetCurrentMarkupTable(tableName.c_str());
      CLiveSymbol* entry = GetLiveSymbol(type.c_str(), nullptr);
      CreateLiveMathMenu(nullptr, nullptr, nullptr);
      ASSERT_EQ(GetLiveMenuEntries().GetCount(), 1);
      EXPECT_EQ(GetLiveMenuEntries().GetAt(0), entry) << "the menu offers the symbol of the input's table";
    }
    EXPECT_EQ(GetCurrentMarkupTable(), table);
    EXPECT_EQ(FindLiveSymbol("+", nullptr), plus);
    // Each entry left is a symbol the tables still hold.
    for (int i = 0; i < GetLiveMenuEntries().GetCount(); ++i) {
      CLiveSymbol* entry = GetLiveMenuEntries().GetAt(i);
      EXPECT_EQ(FindLiveSymbol(entry->GetName(), entry->GetTable()), entry);
    }
    if (input == 0) continue;
    EXPECT_EQ(FindInternedSymbol(atomName.c_str()), nullptr) << "the input's names went";
    EXPECT_EQ(FindInternedSymbol(tableName.c_str()), nullptr);
    EXPECT_EQ(GetLiveSymbolsOfTable(nullptr).size(), symbols);
  }
}

TEST_F(LiveSymbols, AMissingFileAnswersZeroAndReportsNothing) {
  RecordingParseErrorUi ui;
  ClearCollectedParseErrors();
  EXPECT_EQ(LoadLiveSymbolTable(Fixture("no-such-table.xml").c_str(), &document_), 0);
  EXPECT_EQ(LoadLiveSymbolTable(nullptr, &document_), 0);
  EXPECT_EQ(LoadLiveSymbolTable("", &document_), 0);
  EXPECT_TRUE(ui.lists.empty());
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
}

// The load collects its errors, shows them in one list when it ends, and
// leaves the mode as the user had it.
TEST_F(LiveSymbols, XmlErrorsAreShownOnceAndTheModeStays) {
  for (int mode : {kParseErrorsIgnore, kParseErrorsShowEach}) {
    SCOPED_TRACE(mode);
    RecordingParseErrorUi ui;
    ClearCollectedParseErrors();
    SetParseErrorMode(mode);
    ASSERT_EQ(LoadLiveSymbolTable(Fixture("broken.xml").c_str(), &document_), 1);
    EXPECT_EQ(GetParseErrorMode(), mode);
    EXPECT_TRUE(ui.shownErrors.empty());
    ASSERT_EQ(ui.lists.size(), 1u);
    EXPECT_NE(ui.lists[0].text.find("broken.xml"), std::string::npos);
    EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
    // What came before the error stays.
    EXPECT_EQ(Symbol("kept", "Broken")->m_signature.str(), "R -> R");
  }
  SetParseErrorMode(kParseErrorsIgnore);
}

// Two documents load different tables into the table the process has too:
// each sees its own, and the process's is as start-up left it.
TEST_F(LiveSymbols, DocumentsKeepTheirOwnTablesAndCurrentTable) {
  TFmtDocumentScope other;
  const char* processSignature = "Tuple R -> R";
  ASSERT_EQ(Str(FindLiveSymbol("+", "MathML") ? FindLiveSymbol("+", "MathML")->m_signature.c_str() : nullptr),
            processSignature);
  ASSERT_EQ(LoadLiveSymbolTable(Fixture("other.xml").c_str(), &document_), 1);
  Load("<SymbolTable name='MathML'><symbol name='+'><signature>(Q, Q) -> Q</signature></symbol></SymbolTable>");
  const char* protocol = "<SymbolTable name='MathML'><symbol name='+'><protocol>p</protocol></symbol></SymbolTable>";
  LoadLiveSymbolTableText("other", protocol, int(std::strlen(protocol)), &other);
  SetCurrentMarkupTable("Mine", &document_);

  CLiveSymbol* mine = GetLiveSymbol("+", "MathML", &document_);
  EXPECT_EQ(mine->m_signature.str(), "(Q, Q) -> Q");
  EXPECT_EQ(GetSymbolLbp("+", "MathML", &document_), 50);
  // The other document's copy of the process's symbol keeps the process's
  // fields and adds its own.
  CLiveSymbol* theirs = GetLiveSymbol("+", "MathML", &other);
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirs->m_signature.str(), processSignature);
  EXPECT_EQ(theirs->m_protocol.str(), "p");
  EXPECT_EQ(FindLiveSymbol("fixtureonly", "MathML", &other), nullptr);

  CLiveSymbol* process = FindLiveSymbol("+", "MathML");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->m_signature.str(), processSignature);
  EXPECT_TRUE(process->m_protocol.IsEmpty());
  EXPECT_EQ(FindLiveSymbol("fixtureonly", "MathML"), nullptr);

  EXPECT_STREQ(GetCurrentMarkupTable(&document_), "Mine");
  EXPECT_STREQ(GetCurrentMarkupTable(&other), "MathML");
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");

  // The document's walk of the table: the process's symbols in their order,
  // its own in place of theirs, then its own new ones.
  std::vector<CLiveSymbol*> walk = GetLiveSymbolsOfTable("MathML", &document_);
  std::vector<CLiveSymbol*> processWalk = GetLiveSymbolsOfTable("MathML");
  ASSERT_EQ(walk.size(), processWalk.size() + 1);
  for (size_t i = 0; i < processWalk.size(); ++i) {
    EXPECT_STREQ(walk[i]->GetName(), processWalk[i]->GetName());
    EXPECT_EQ(walk[i] == processWalk[i], std::string(walk[i]->GetName()) != "+");
  }
  EXPECT_STREQ(walk.back()->GetName(), "fixtureonly");
}

// A lookup remembers the scope it found last. A document made where an
// earlier one was (the same address, as one input after another makes it)
// must find none of the earlier document's symbols or choices, and the
// process's scope must be found again after a start that made it anew.
TEST(LiveSymbolScopes, AreNotFoundPastTheirDocument) {
  const char* text = "<SymbolTable name='MathML'><symbol name='qvGoneWithItsDocument'/></SymbolTable>";
  std::optional<TFmtDocumentScope> document;
  const void* address = nullptr;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    document.emplace();
    if (round == 0) address = &*document;
    ASSERT_EQ(&*document, address) << "the test needs the same address each round";
    EXPECT_STREQ(GetCurrentMarkupTable(&*document), GetCurrentMarkupTable());
    EXPECT_EQ(FindLiveSymbol("qvGoneWithItsDocument", "MathML", &*document), nullptr);
    EXPECT_TRUE(GetLiveSymbolsOfTable("qvMine", &*document).empty());
    LoadLiveSymbolTableText("test", text, int(std::strlen(text)), &*document);
    SetCurrentMarkupTable("qvMine", &*document);
    GetLiveSymbol("x", nullptr, &*document);
    ASSERT_NE(FindLiveSymbol("qvGoneWithItsDocument", "MathML", &*document), nullptr);
    EXPECT_STREQ(GetCurrentMarkupTable(&*document), "qvMine");
    EXPECT_EQ(GetLiveSymbolsOfTable("qvMine", &*document).size(), 1u);
    document.reset();
  }
  EXPECT_EQ(FindLiveSymbol("qvGoneWithItsDocument", "MathML"), nullptr);
}

// Start-up makes "MathML" current and loads the installed table, or the
// file the setting names; a second start in the process does it again.
class LiveMathStartUp : public ::testing::Test {
 protected:
  void TearDown() override {
    WriteProfileString("Settings", "MathML Markup Table", nullptr);
    // The next test starts afresh with the installed table.
    qv::AppExit();
  }
  static void Restart() {
    qv::AppExit();
    qv::AppStartUp();
  }
};

TEST_F(LiveSymbols, TheInstalledTableLoadsWithoutAnError) {
  RecordingParseErrorUi ui;
  ClearCollectedParseErrors();
  ASSERT_EQ(LoadLiveSymbolTable(GetInstalledMarkupTablePath(), &document_), 1);
  EXPECT_TRUE(ui.lists.empty());
  EXPECT_TRUE(ui.shownErrors.empty());
}

TEST_F(LiveMathStartUp, TheInstalledTableGivesTheOperators) {
  Restart();
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");
  const struct {
    const char* name;
    const char* domain;
    int arity;
    int lbp;
    int rbp;  // one more than lbp where the operator does not associate
  } operators[] = {{"+", "Tuple R", -1, 28, 28},      {"-", "Tuple R", -1, 28, 29},   {"=", "Tuple R", -1, 26, 26},
                   {"<", "(R, R)", 2, 26, 26},         {">", "(R, R)", 2, 26, 26},     {"\\times ", "Tuple R", -1, 39, 39},
                   {"\\cdot ", "Tuple R", -1, 39, 39}, {"/", "(R, R)", 2, 66, 67},     {"\\sin ", "R", 1, 85, 85},
                   {"\\cos ", "R", 1, 85, 85},         {"\\log ", "R", 1, 85, 85},     {"\\exp ", "R", 1, 85, 85}};
  for (const auto& op : operators) {
    SCOPED_TRACE(op.name);
    CLiveSymbol* symbol = FindLiveSymbol(op.name, nullptr);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetDomain().str(), op.domain);
    EXPECT_EQ(symbol->GetArity(), op.arity);
    EXPECT_EQ(GetSymbolLbp(op.name, nullptr), op.lbp);
    EXPECT_EQ(GetSymbolRbp(op.name, nullptr), op.rbp);
    EXPECT_FALSE(symbol->m_markup.IsEmpty());
    CLiveSymbol* linear = FindLiveSymbol(op.name, "String");
    ASSERT_NE(linear, nullptr);
    EXPECT_FALSE(linear->m_markup.IsEmpty());
  }
  EXPECT_EQ(Str(GetAdditiveOp("+", nullptr)), " +");
  EXPECT_EQ(Str(GetAdditiveInverse("-", nullptr)), " +");
  const char* fallback = "\\Arg[0]\\Paren{\\Infix{,}{\\Arg[*]}}";
  EXPECT_EQ(FindLiveSymbol("default", "MathML")->m_markup.str(), fallback);
  EXPECT_EQ(FindLiveSymbol("default", "String")->m_markup.str(), fallback);
  // No menu entry ships.
  EXPECT_EQ(GetLiveSymbolsOfTable("UseProtocol").size(), 0u);
}

// Start-up only names the table: it is read when live mathematics first
// asks for a symbol, and only then.
TEST_F(LiveMathStartUp, TheTableIsReadWhenASymbolIsFirstAskedFor) {
  const int before = LiveSymbolTableReadCount();
  Restart();
  EXPECT_EQ(LiveSymbolTableReadCount(), before);
  EXPECT_NE(FindLiveSymbol("+", nullptr), nullptr);
  EXPECT_EQ(LiveSymbolTableReadCount(), before + 1);
  EXPECT_EQ(GetSymbolLbp("-", nullptr), 28);
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");
  EXPECT_EQ(LiveSymbolTableReadCount(), before + 1);
}

TEST_F(LiveMathStartUp, TheSettingNamesAnotherTable) {
  WriteProfileString("Settings", "MathML Markup Table", Fixture("other.xml").c_str());
  Restart();
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");
  EXPECT_EQ(FindLiveSymbol("+", nullptr)->m_signature.str(), "(Z, Z) -> Z");
  EXPECT_NE(FindLiveSymbol("fixtureonly", nullptr), nullptr);
  EXPECT_EQ(FindLiveSymbol("\\sin ", nullptr), nullptr);
}

// The process's scope is remembered too. Made after a mark of the global
// names (as a fuzz input may make it), it goes with them; a start after an
// exit makes it anew. Each time the next lookup finds the scope that is.
TEST_F(LiveMathStartUp, TheProcessScopeIsFoundAgainAfterItWent) {
  qv::AppExit();
  const TGlobalSymbolMark mark = MarkGlobalSymbols();
  SetCurrentMarkupTable("qvAfterTheMark");
  EXPECT_STREQ(GetCurrentMarkupTable(), "qvAfterTheMark");
  ASSERT_TRUE(ForgetGlobalSymbolsSince(mark)) << "the scope's names must go for the test to hold";
  EXPECT_STREQ(GetCurrentMarkupTable(), "Display") << "a new scope without a current table";
  EXPECT_EQ(FindLiveSymbol("+", nullptr), nullptr);
  Restart();
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");
  EXPECT_NE(FindLiveSymbol("+", nullptr), nullptr);
}

// The walks keep the pattern variable's interned name between calls. Once
// the names entered since a mark are forgotten (that name among them), they
// find the variable again by a name that is alive.
TEST_F(LiveMathStartUp, TheVariableIsFoundAgainAfterItsNameWent) {
  qv::AppExit();
  const TGlobalSymbolMark mark = MarkGlobalSymbols();
  {
    TFmtDocumentScope document;
    std::string_view text("List T");
    EXPECT_TRUE(ParseLiveTerm(text, &document)->ContainsVariable(&document));
  }
  ASSERT_TRUE(ForgetGlobalSymbolsSince(mark)) << "the variable's name must go for the test to hold";
  const struct {
    const char* pattern;
    const char* value;
    bool contains;
    const char* substituted;
  } rows[] = {
      {"List T", "List R", true, "List R"},
      {"Map(R, T)", "Map(R, Set Z)", true, "Map(R, Set Z)"},
      {"List R", "List R", false, "List R"},
  };
  for (const auto& row : rows) {
    TFmtDocumentScope document;
    std::string_view patternText(row.pattern), valueText(row.value);
    std::unique_ptr<TLiveTerm> pattern = ParseLiveTerm(patternText, &document);
    std::unique_ptr<TLiveTerm> value = ParseLiveTerm(valueText, &document);
    EXPECT_EQ(pattern->ContainsVariable(&document), row.contains) << row.pattern;
    TLiveBindings bindings(&document);
    EXPECT_TRUE(bindings.Match(*pattern, *value)) << row.pattern;
    EXPECT_EQ(bindings.GetCount(), row.contains ? 1 : 0) << row.pattern;
    CString printed;
    bindings.Substitute(*pattern)->Print(printed);
    EXPECT_EQ(printed.str(), row.substituted) << row.pattern;
  }
}

}  // namespace
}  // namespace qvtest
