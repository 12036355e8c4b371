/*
 * Checks the constant symbol table, which gives each name a Greek flag and a slot and code for
 * sets 0 to 4, and the state derived from it. Detection asks for faces by name, marks each set as
 * available or not and chooses one; building the index then attaches the chosen set's slot and
 * code to the symbols as a property, which the tests read back by name. Set 5 draws on a second
 * table, and set 6 stands for having no symbol fonts, with text characters only. Availability,
 * selection and index are shared by the process, so tests that change them use a fixture that
 * saves and restores them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFontIndexProperty.h"
#include "platform/Profile.h"
#include "plugin/AppStartUp.h"

namespace {

const char* const kSymbolAfm = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm";

// The Symbol-encoding glyph each set-0 symbol of slot 6 must draw, by the
// glyph names of the font's metrics file.
const std::map<std::string, std::string> kSlot6Glyphs = {
    {"aleph", "aleph"},
    {"alpha", "alpha"},
    {"angle", "angle"},
    {"approx", "approxequal"},
    {"ast", "asteriskmath"},
    {"beta", "beta"},
    {"bigcap", "intersection"},
    {"bigcup", "union"},
    {"bigoplus", "circleplus"},
    {"bigotimes", "circlemultiply"},
    {"bigvee", "logicalor"},
    {"bigwedge", "logicaland"},
    {"bot", "perpendicular"},
    {"bullet", "bullet"},
    {"cap", "intersection"},
    {"cdot", "dotmath"},
    {"chi", "chi"},
    {"clubsuit", "club"},
    {"cong", "congruent"},
    {"cup", "union"},
    {"Delta", "Delta"},
    {"delta", "delta"},
    {"Diamond", "lozenge"},
    {"diamondsuit", "diamond"},
    {"div", "divide"},
    {"dots", "ellipsis"},
    {"Downarrow", "arrowdbldown"},
    {"downarrow", "arrowdown"},
    {"emptyset", "emptyset"},
    {"epsilon", "epsilon"},
    {"_EQUALS", "equal"},
    {"equiv", "equivalence"},
    {"eta", "eta"},
    {"exists", "existential"},
    {"forall", "universal"},
    {"Gamma", "Gamma"},
    {"gamma", "gamma"},
    {"ge", "greaterequal"},
    {"geq", "greaterequal"},
    {"heartsuit", "heart"},
    {"Im", "Ifraktur"},
    {"in", "element"},
    {"infty", "infinity"},
    {"int", "integral"},
    {"iota", "iota"},
    {"kappa", "kappa"},
    {"Lambda", "Lambda"},
    {"land", "logicaland"},
    {"langle", "angleleft"},
    {"lceil", "bracketlefttp"},
    {"le", "lessequal"},
    {"Leftarrow", "arrowdblleft"},
    {"leftarrow", "arrowleft"},
    {"Leftrightarrow", "arrowdblboth"},
    {"leftrightarrow", "arrowboth"},
    {"leq", "lessequal"},
    {"lfloor", "bracketleftbt"},
    {"Longleftarrow", "arrowdblleft"},
    {"longleftarrow", "arrowleft"},
    {"Longleftrightarrow", "arrowdblboth"},
    {"longleftrightarrow", "arrowboth"},
    {"Longrightarrow", "arrowdblright"},
    {"longrightarrow", "arrowright"},
    {"lor", "logicalor"},
    {"mid", "bar"},
    {"_MINUS", "minus"},
    {"mu", "mu"},
    {"nabla", "gradient"},
    {"ne", "notequal"},
    {"neg", "logicalnot"},
    {"neq", "notequal"},
    {"ni", "suchthat"},
    {"nu", "nu"},
    {"Omega", "Omega"},
    {"omega", "omega"},
    {"oplus", "circleplus"},
    {"otimes", "circlemultiply"},
    {"partial", "partialdiff"},
    {"perp", "perpendicular"},
    {"Phi", "Phi"},
    {"phi", "phi1"},
    {"Pi", "Pi"},
    {"pi", "pi"},
    {"_PLUS", "plus"},
    {"pm", "plusminus"},
    {"prime", "minute"},
    {"prod", "product"},
    {"propto", "proportional"},
    {"Psi", "Psi"},
    {"psi", "psi"},
    {"rangle", "angleright"},
    {"rceil", "bracketrighttp"},
    {"Re", "Rfraktur"},
    {"rfloor", "bracketrightbt"},
    {"rho", "rho"},
    {"Rightarrow", "arrowdblright"},
    {"rightarrow", "arrowright"},
    {"Sigma", "Sigma"},
    {"sigma", "sigma"},
    {"sim", "similar"},
    {"spadesuit", "spade"},
    {"subset", "propersubset"},
    {"subseteq", "reflexsubset"},
    {"sum", "summation"},
    {"supset", "propersuperset"},
    {"supseteq", "reflexsuperset"},
    {"surd", "radical"},
    {"tau", "tau"},
    {"Theta", "Theta"},
    {"theta", "theta"},
    {"times", "multiply"},
    {"to", "arrowright"},
    {"Uparrow", "arrowdblup"},
    {"uparrow", "arrowup"},
    {"Upsilon", "Upsilon"},
    {"upsilon", "upsilon"},
    {"varepsilon", "epsilon"},
    {"varnothing", "emptyset"},
    {"varphi", "phi"},
    {"varpi", "omega1"},
    {"varsigma", "sigma1"},
    {"vartheta", "theta1"},
    {"vee", "logicalor"},
    {"vert", "bar"},
    {"wedge", "logicaland"},
    {"wp", "weierstrass"},
    {"Xi", "Xi"},
    {"xi", "xi"},
    {"zeta", "zeta"},
};

// Takes encoded glyph lines such as "C 97 ; WX 631 ; N alpha ;" and maps 97 to "alpha"; glyphs
// with code -1 do not match the digits and are skipped. A missing file gives an empty map, which
// the test using it reports through its minimum size.
std::map<int, std::string> SymbolGlyphNamesByCode() {
  std::map<int, std::string> names;
  std::ifstream in(kSymbolAfm);
  std::regex line(R"(^C (\d+) ; WX \S+ ; N (\S+) ;)");
  for (std::string s; std::getline(in, s);) {
    std::smatch m;
    if (std::regex_search(s, m, line)) names[std::stoi(m[1])] = m[2];
  }
  return names;
}

// Scans up to the row whose name is null and keeps table order, which matters for names with two
// rows. The comparison is case-sensitive, as Delta and delta are separate symbols.
std::vector<const TSymbolTableARow*> RowsNamed(const char* name) {
  std::vector<const TSymbolTableARow*> rows;
  for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r)
    if (std::string(r->name) == name) rows.push_back(r);
  return rows;
}

TEST(SymbolTableA, ShapeOfTheTable) {
  int rows = 0, greek = 0;
  std::set<std::string> names;
  std::vector<std::string> repeated;
  const std::set<int> slots = {0, 4, 6, 7, 8, 9, 11};
  for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r, ++rows) {
    // A name is added here at its second row, so the row count must equal the distinct names plus
    // the repeats: 354 + 5 = 359.
    if (!names.insert(r->name).second) repeated.push_back(r->name);
    greek += r->greek;
    for (int set = 0; set < 5; ++set) {
      const TSymbolFontCode& c = r->sets[set];
      EXPECT_TRUE(c.code >= 0 && c.code <= 255) << r->name << " set " << set;
      // Code 0 means the set has no glyph for the symbol, and its slot is then not checked.
      if (c.code) {
        EXPECT_TRUE(slots.count(c.slot)) << r->name << " set " << set;
      }
    }
  }
  EXPECT_EQ(rows, kSymbolTableARows);
  EXPECT_EQ(g_symbolTableA[kSymbolTableARows].name, nullptr);
  EXPECT_EQ(greek, 40);
  EXPECT_EQ(names.size(), 354u);
  EXPECT_EQ(repeated, (std::vector<std::string>{"cdot", "div", "neg", "pm", "times"}));
  for (const std::string& name : repeated) {
    // First the Windows-1252 character in text roman, then the symbol glyph.
    auto r = RowsNamed(name.c_str());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->sets[0].slot, 11) << name;
    EXPECT_EQ(r[1]->sets[0].slot, 6) << name;
  }
}

TEST(SymbolTableA, TellingRows) {
  // The pairs are (slot, code) for sets 0 to 4: alpha is code 97 of slot 6 in set 0, and code 44
  // of the same slot in set 1. For amalg a single pair is written and the language fills the
  // others with zero.
  struct Row {
    const char* name;
    int greek;
    TSymbolFontCode sets[5];
  };
  const Row telling[] = {
      {"alpha", 1, {{6, 97}, {6, 44}, {8, 34}, {7, 97}, {7, 97}}},
      {"aleph", 0, {{6, 192}, {7, 99}, {0, 0}, {9, 177}, {7, 192}}},
      {"sum", 0, {{6, 229}, {7, 170}, {6, 51}, {7, 83}, {7, 229}}},
      {"_MINUS", 0, {{6, 45}, {7, 35}, {7, 38}, {6, 45}, {7, 45}}},
      {"ell", 0, {{4, 108}, {6, 131}, {6, 82}, {9, 181}, {8, 108}}},
      {"copyright", 0, {{11, 169}, {11, 169}, {11, 169}, {11, 169}, {11, 169}}},
      {"_LBRACE", 0, {{0, 123}, {0, 123}, {0, 123}, {0, 123}, {0, 123}}},
      {"oint", 0, {{0, 0}, {6, 237}, {6, 138}, {8, 220}, {0, 0}}},
      {"amalg", 0, {{0, 0}}},
  };
  for (const Row& t : telling) {
    auto rows = RowsNamed(t.name);
    ASSERT_EQ(rows.size(), 1u) << t.name;
    EXPECT_EQ(rows[0]->greek, t.greek) << t.name;
    for (int set = 0; set < 5; ++set) {
      EXPECT_EQ(rows[0]->sets[set].code, t.sets[set].code) << t.name << " set " << set;
      if (t.sets[set].code) {
        EXPECT_EQ(rows[0]->sets[set].slot, t.sets[set].slot) << t.name << " set " << set;
      }
    }
  }
}

// Standard Symbols PS has the codes of the Windows Symbol font, so its
// metrics file checks every set-0 glyph of slot 6.
TEST(SymbolTableA, SetZeroSymbolCodesFollowTheSymbolEncoding) {
  const std::map<int, std::string> glyphs = SymbolGlyphNamesByCode();
  ASSERT_GT(glyphs.size(), 180u);
  int checked = 0;
  for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r) {
    if (r->sets[0].slot != 6 || !r->sets[0].code) continue;
    auto want = kSlot6Glyphs.find(r->name);
    ASSERT_NE(want, kSlot6Glyphs.end()) << r->name;
    auto got = glyphs.find(r->sets[0].code);
    ASSERT_NE(got, glyphs.end()) << r->name;
    EXPECT_EQ(got->second, want->second) << r->name;
    ++checked;
  }
  // Each row checked above had an entry in the map; the equal count shows the reverse, that no
  // entry names a symbol without a set-0 code in slot 6.
  EXPECT_EQ(checked, int(kSlot6Glyphs.size()));
}

// Tests change the process-wide sets; each gets back what start-up made.
class SymbolSetSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    selected_ = GetSelectedSymbolSet();
    // Availability is held for sets 0 to 5; 6 is the choice left when none of them is available.
    for (int set = 0; set < 6; ++set) available_[set] = GetSymbolSetAvailable(set);
  }
  void TearDown() override {
    SetSelectedSymbolSet(selected_);
    for (int set = 0; set < 6; ++set) SetSymbolSetAvailable(set, available_[set]);
    // The index is built from the selected set, so this comes after the selection is back.
    BuildSymbolFontIndex();
  }

 private:
  int selected_ = 0;
  int available_[6] = {};
};

TEST_F(SymbolSetSelection, ExitResetsToSetZeroAvailableAndSetThreeSelected) {
  // Values other than the defaults are set first, so that the reset can be seen. Start-up runs
  // again at the end because later tests expect the started state; TearDown then puts back the
  // saved sets.
  SetSymbolSetAvailable(5, 1);
  SetSelectedSymbolSet(5);
  qv::AppExit();
  EXPECT_EQ(GetSymbolSetAvailable(0), 1);
  for (int set = 1; set < 6; ++set) EXPECT_EQ(GetSymbolSetAvailable(set), 0) << set;
  EXPECT_EQ(GetSelectedSymbolSet(), 3);
  qv::AppStartUp();
}

TEST_F(SymbolSetSelection, StoredSetFallsBackToTheFirstAvailable) {
  struct Case {
    int stored;
    std::set<int> available;
    int selected;
  };
  // A stored set that is available wins. Otherwise the order is not numerical: the rows show 5
  // before 0, 1 and 3, then 1 before 0 and 2, 2 before 0 and 4, and 4 before 0. With nothing
  // available the result is 6, and stored values such as 7 and -1 are handled like a missing set.
  const Case cases[] = {
      {0, {3}, 3},          {6, {1}, 1},       {4, {}, 6},          {3, {3, 5}, 3},
      {0, {0, 1, 2, 4}, 0}, {6, {0, 1, 2}, 1}, {6, {0, 2, 4}, 2},  {7, {0, 4}, 4},
      {-1, {0}, 0},         {2, {0, 5}, 5},    {6, {0, 1, 3, 5}, 5},
  };
  for (const Case& c : cases) {
    for (int set = 0; set < 6; ++set) SetSymbolSetAvailable(set, c.available.count(set) ? 1 : 0);
    EXPECT_EQ(ChooseSymbolFontSet(c.stored), c.selected) << "stored " << c.stored;
  }
}

TEST_F(SymbolSetSelection, DetectionTestsEachSetUntilItsFirstMissingFace) {
  std::vector<std::string> asked;
  // Refuses each face and logs the question. A set is given up at its first refusal, so six sets
  // give six questions. The list shows "Math A" and "MT Symbol" as the first faces of sets 3 and
  // 4, ahead of the "Symbol" they also need.
  auto none = [&](const char* face) {
    asked.push_back(face);
    return FALSE;
  };
  SetSelectedSymbolSet(0);
  DetectSymbolFontSets(none);
  EXPECT_EQ(asked, (std::vector<std::string>{"Symbol", "Lucida Bright Math Italic", "WP MathA", "Math A",
                                             "MT Symbol", "Zorvik Quorvex Symbol A"}));
  for (int set = 0; set < 6; ++set) EXPECT_EQ(GetSymbolSetAvailable(set), 0) << set;
  EXPECT_EQ(GetSelectedSymbolSet(), 6);
}

TEST_F(SymbolSetSelection, DetectionFromInstalledFaces) {
  struct Case {
    int stored;
    std::set<std::string> faces;
    std::vector<int> available;
    int selected;
  };
  // The third column holds one flag per set, 0 to 5. In the fifth case sets 0 and 4 are both
  // complete and the stored 0 stays; in the sixth the stored 3 lacks its Math faces and gives way
  // to 5.
  const Case cases[] = {
      // No "Wingdings": set 0 is missing; set 3 takes over a stored 0.
      {0, {"Symbol", "Math A", "Math B", "Math C"}, {0, 0, 0, 1, 0, 0}, 3},
      {6, {"Lucida Bright Math Italic", "Lucida Bright Math Symbol", "Lucida Bright Math Extension"},
       {0, 1, 0, 0, 0, 0}, 1},
      {0, {}, {0, 0, 0, 0, 0, 0}, 6},
      // Set 3 needs "Symbol" too; set 4 likewise.
      {3, {"Math A", "Math B", "Math C", "MT Symbol", "MT Extra"}, {0, 0, 0, 0, 0, 0}, 6},
      {0, {"Symbol", "Wingdings", "MT Symbol", "MT Extra"}, {1, 0, 0, 0, 1, 0}, 0},
      {3,
       {"Symbol", "Zorvik Quorvex Symbol A", "Zorvik Quorvex Symbol B", "Zorvik Quorvex Symbol C",
        "Zorvik Quorvex Symbol D"},
       {0, 0, 0, 0, 0, 1}, 5},
      {2, {"WP MathA", "WP MathB", "WP Greek Century", "WP IconicSymbolsA"}, {0, 0, 1, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SetSelectedSymbolSet(c.stored);
    DetectSymbolFontSets([&](const char* face) { return c.faces.count(face) ? TRUE : FALSE; });
    std::vector<int> flags;
    for (int set = 0; set < 6; ++set) flags.push_back(GetSymbolSetAvailable(set));
    EXPECT_EQ(flags, c.available) << "stored " << c.stored << ", " << c.faces.size() << " faces";
    EXPECT_EQ(GetSelectedSymbolSet(), c.selected) << "stored " << c.stored << ", " << c.faces.size() << " faces";
  }
}

// The index of a name after building: (slot, code), or (0, 0) without one.
TSymbolFontCode IndexOf(const char* name) {
  // The cast is unchecked and relies on this key holding only TFontIndexProperty objects. A symbol
  // without the property comes out as (0, 0), which fits the table, where code 0 means no glyph.
  auto* p = static_cast<TFontIndexProperty*>(GetSymbolProperty(name, g_symTEXFONTINDEX));
  return p ? TSymbolFontCode{p->m_slot, p->m_code} : TSymbolFontCode{0, 0};
}

bool IsGreek(const char* name) { return GetSymbolProperty(name, g_symGREEK) != nullptr; }

// Each case selects a set directly (after the previous case's set, so that
// no index of an earlier set may survive) and reads indices.
TEST_F(SymbolSetSelection, IndexFollowsTheSelectedSet) {
  struct Case {
    int set;
    const char* name;
    TSymbolFontCode index;
  };
  // The order of the cases matters: aleph has (7, 99) in set 1, and the next case expects nothing
  // for it in set 2, so a leftover index would show. times has two rows; set 0 uses the symbol
  // glyph (6, 180), while set 6 is left with the text character (11, 215).
  const Case cases[] = {
      {5, "alpha", {7, 44}},     {5, "diagup", {7, 233}}, {5, "O", {0, 216}},       {5, "oint", {9, 33}},
      {5, "copyright", {11, 169}}, {0, "oint", {0, 0}},     {0, "alpha", {6, 97}},    {0, "amalg", {0, 0}},
      {0, "times", {6, 180}},    {0, "ell", {4, 108}},    {0, "diagup", {0, 0}},    {1, "alpha", {6, 44}},
      {1, "amalg", {0, 0}},      {1, "aleph", {7, 99}},   {2, "aleph", {0, 0}},     {3, "_MINUS", {6, 45}},
      {4, "oint", {0, 0}},       {6, "copyright", {11, 169}}, {6, "alpha", {0, 0}}, {6, "_LBRACE", {0, 123}},
      {6, "times", {11, 215}},   {6, "_MINUS", {0, 0}},   {6, "ell", {0, 0}},       {0, "Bbbk", {0, 0}},
  };
  for (const Case& c : cases) {
    SetSelectedSymbolSet(c.set);
    RefreshSymbolFontIndex();
    TSymbolFontCode got = IndexOf(c.name);
    EXPECT_EQ(got.slot, c.index.slot) << "set " << c.set << " " << c.name;
    EXPECT_EQ(got.code, c.index.code) << "set " << c.set << " " << c.name;
  }
  SetSelectedSymbolSet(5);
  BuildSymbolFontIndex();
  // Makes sure that Bbbk has an index under set 5; without that, its absence under set 0 would
  // prove nothing.
  ASSERT_NE(IndexOf("Bbbk").code, 0);
  SetSelectedSymbolSet(0);
  BuildSymbolFontIndex();
  EXPECT_EQ(IndexOf("Bbbk").code, 0);  // a table-B-only name loses its set-5 index
}

TEST_F(SymbolSetSelection, GreekFlagIsSetAndNeverRemoved) {
  SetSelectedSymbolSet(0);
  BuildSymbolFontIndex();
  EXPECT_TRUE(IsGreek("alpha"));
  EXPECT_TRUE(IsGreek("varsigma"));
  EXPECT_FALSE(IsGreek("aleph"));
  // Set 6 drops alpha's index, yet the Greek flag from the earlier build stays: the flag describes
  // the symbol, not the selected font.
  SetSelectedSymbolSet(6);
  BuildSymbolFontIndex();
  EXPECT_EQ(IndexOf("alpha").code, 0);
  EXPECT_TRUE(IsGreek("alpha"));
}

TEST(SymbolNames, RowNamesOfEitherTable) {
  struct Case {
    const char* name;
    BOOL symbol;
  };
  const Case cases[] = {{"aleph", TRUE}, {"hbox", FALSE}, {"Bbbk", TRUE}, {"'e", TRUE},
                        {"---", TRUE},   {"Alpha", FALSE}, {"", FALSE},   {nullptr, FALSE}};
  // The null name is replaced for the message, as a null char pointer must not be streamed.
  for (const Case& c : cases) EXPECT_EQ(IsSymbolName(c.name), c.symbol) << (c.name ? c.name : "(null)");
}

TEST(FontIndexProperty, ClonesSlotAndCodeAndOwnsNoNode) {
  TFontIndexProperty p(7, 44);
  std::unique_ptr<TProperty> copy(p.Clone());
  auto* q = dynamic_cast<TFontIndexProperty*>(copy.get());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->m_slot, 7);
  EXPECT_EQ(q->m_code, 44);
  EXPECT_FALSE(q->IsOwned());
  EXPECT_STREQ(q->GetRuntimeClass()->m_lpszClassName, "TFontIndexProperty");
  // An object made by class starts with code 0, the same value that means no glyph.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(TFontIndexProperty)->CreateObject());
  auto* empty = dynamic_cast<TFontIndexProperty*>(made.get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->m_code, 0);
  EXPECT_TRUE(empty->IsKindOf(RUNTIME_CLASS(TProperty)));
}

TEST_F(SymbolSetSelection, SettingIsFontsSymbolFontSet) {
  // Writing a null value removes the key, so the load that follows finds no setting.
  WriteProfileString("Fonts", "SymbolFontSet", nullptr);
  LoadSymbolFontSetting();
  EXPECT_EQ(GetSelectedSymbolSet(), 3);  // absent: the default
  SetSelectedSymbolSet(1);
  SaveSymbolFontSetting();
  // The default of -1 differs from the saved 1, so a key that was not written cannot pass.
  EXPECT_EQ(GetProfileInt("Fonts", "SymbolFontSet", -1), 1u);
  WriteProfileInt("Fonts", "SymbolFontSet", 6);
  LoadSymbolFontSetting();
  EXPECT_EQ(GetSelectedSymbolSet(), 6);
}

TEST(SymbolSetFaces, SetsWithoutFontsHaveNoFaces) {
  EXPECT_STREQ(GetSymbolSetSlotFaces(5)[3].face, "Zorvik Quorvex Symbol D");
  // 6 and the out-of-range 7 and -1 must still yield arrays that can be read: four slots with null
  // faces, and a detection list whose first entry is null.
  for (int set : {6, 7, -1}) {
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(GetSymbolSetSlotFaces(set)[slot].face, nullptr) << set;
    EXPECT_EQ(*GetSymbolSetDetectionFaces(set), nullptr) << set;
  }
}

}  // namespace
