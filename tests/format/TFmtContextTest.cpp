/*
 * Exercises the layout context, the shared stack under it, the colour tables and the text written
 * for PostScript images. Most tests use a fixture whose context draws on a RecordingDC, and they
 * check the getters, the recorded calls or the pixels. Much of the state is global (size indexes,
 * math style, font table, symbol properties, shown dialogs), so the fixture sets it before each
 * test and takes its own properties away afterwards. Groups, lists and math styles are pushed and
 * popped in pairs, and a snapshot must bring all three back together. FakeDocument stands on the
 * other side where the context reports to a document.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XObject.h"
#include "format/FmtColors.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFmtSharedStack.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/DialogDriver.h"
#include "platform/ResetRegistry.h"
#include "platform/winuser.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/RecordingDC.h"

namespace {

// A length as the unit node will hold it: a value copied with Clone.
struct Length : XObject {
  explicit Length(int v) : value(v) {}
  XObject* Clone() const override { return new Length(*this); }
  int value;
};

// Gives -1 when the name has no length property or the property holds something other than a
// Length, so the tests use positive lengths. Both casts accept null, which lets a missing property
// fall through to that answer.
int LengthOf(TFmtContext& ctx, const char* name) {
  auto* p = dynamic_cast<TNodeProperty*>(ctx.GetProperty(name, g_symLENGTH));
  auto* l = p ? dynamic_cast<Length*>(p->m_node) : nullptr;
  return l ? l->value : -1;
}

// A document that records what the context tells it.
struct FakeDocument : IFmtDocument {
  // Passes on to the global table, so values set with or without a document are found alike. The
  // leading :: is needed: without it the member would call itself.
  TProperty* GetSymbolProperty(const char* text, const char* key) override {
    return ::GetSymbolProperty(text, key);
  }
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override {
    // The count shows that a property went through the document and not straight to the global
    // table.
    ++sets;
    return ::SetSymbolProperty(text, key, value);
  }
  void DefineLabel(TFmtSequenceNode* label, TFmtNode* t, TFmtNode* n) override {
    labelNode = label, target = t, number = n;
  }
  TFmtNode* FindLabel(const char*) override { return nullptr; }
  void AddPageStart(TFmtNode*) override {}
  int GetPageCount() override { return 0; }
  TFmtNode* GetPageStartNode(int) override { return nullptr; }
  void SetPageSize(int w, int h) override { width = w, height = h; }
  // The caller may pass null when it does not care whether a colour was ever set.
  COLORREF GetPageColor(BOOL* isSet) override {
    if (isSet) *isSet = pageColorSet;
    return pageColor;
  }
  void SetPageColor(COLORREF c) override { pageColor = c, pageColorSet = TRUE; }
  int GetRecomposeMode() override { return 0; }
  int SetRecomposeMode(int) override { return 0; }
  CString GetBaseUrl() override { return CString(); }

  int sets = 0;
  TFmtSequenceNode* labelNode = nullptr;
  TFmtNode* target = nullptr;
  TFmtNode* number = nullptr;
  int width = 0, height = 0;
  COLORREF pageColor = 0;
  BOOL pageColorSet = FALSE;
};

// Texts of the message boxes shown since the last ClearShownDialogs.
std::vector<std::string> ShownMessages() {
  std::vector<std::string> out;
  for (const qv::ShownDialog& d : qv::ShownDialogs())
    for (const qv::ShownControl& c : d.controls)
      if (c.text.find("environment") != std::string::npos || c.text.find("Environment") != std::string::npos)
        out.push_back(c.text);
  return out;
}

class FmtContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These three are globals that an earlier test may have left changed; the tests count on
    // normal size and display style.
    SetCurrentSizeIndex(kNormalSizeIndex);
    SetBaseSizeIndex(kNormalSizeIndex);
    SetCurrentMathStyle(kStyleDisplay);
    // The mapping comes before the fonts, which are then made for this device context as it will
    // be used.
    PrepareFormatMapping(&dc, 2);
    ctx.SetDC(&dc);
    // Fonts made for another test's device context are dropped before the new set is built on this
    // one.
    GetFontTable()->ReleaseFontTable();
    GetFontTable()->CreateSymbolFontSet(&dc);
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    // A stock font is selected first, so that no font of the table is still in use by the device
    // context when the table is released.
    dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    GetFontTable()->ReleaseFontTable();
    // The symbol table outlives the test, so a length left here would be seen by tests that expect
    // the name to have none.
    RemoveSymbolProperty("qvtestlength", g_symLENGTH);
    RemoveSymbolProperty("qvtestnolength", g_symLENGTH);
  }
  // Declared before the context that points to it, so it is destroyed after it.
  qvtest::RecordingDC dc;
  TFmtContext_Win ctx;
};

TEST_F(FmtContextTest, NewContextHasTheDocumentedState) {
  TFmtContext_Win fresh;
  EXPECT_EQ(fresh.GetPunctuation(), 1);
  EXPECT_EQ(fresh.GetAlignment(), kAlignLeft);
  EXPECT_EQ(fresh.GetCurrentPage(), 1);
  EXPECT_EQ(fresh.GetPageCount(), 1);
  EXPECT_EQ(fresh.GetBoxed() + fresh.GetInScript() + fresh.GetColorLocked() + fresh.GetBackgroundSet(), 0);
  EXPECT_EQ(fresh.GetCaseMode(), kCaseNone);
  // A new context already has its bottom group, so the depth counts from 1.
  EXPECT_EQ(fresh.GetGroupDepth(), 1);
  // -2 is the answer when no list is open; the item number is then 0 and there is no label.
  EXPECT_EQ(fresh.GetListKind(), -2);
  EXPECT_EQ(fresh.NextItemNumber(), 0);
  EXPECT_EQ(fresh.GetListLabelNode(), nullptr);
  EXPECT_EQ(fresh.IsPostScript(), FALSE);
  EXPECT_EQ(fresh.GetDC(), nullptr);
  // Without a device context nothing is drawn and nothing breaks.
  RECT r{0, 10, 20, 0};
  fresh.FillRect(r, nullptr);
  fresh.DrawSelectionFrame(r);
  EXPECT_EQ(fresh.IntersectsClipBox(&r), FALSE);
  EXPECT_EQ(fresh.GetTextExtent("M", 1).cx, 0);
}

// Sets an outer value for each piece of state, changes it inside a group and expects the outer
// value after PopGroup. Size, style, colour and font live outside the context object, so they are
// read back from the globals as well.
TEST_F(FmtContextTest, PopGroupRestoresTheScopedStateAndUndoesLengths) {
  SetSymbolProperty("qvtestlength", g_symLENGTH, new TNodeProperty(new Length(10), TRUE));
  SetCurrentTextColor(&ctx, RGB(1, 2, 3));
  ctx.SetPenWidth(4);
  int size = GetCurrentSizeIndex();
  TFontFamily* family = GetFontTable()->GetCurrentFamily();

  ctx.PushGroup();
  ctx.SetCaseMode(kCaseSmallCaps);
  ctx.SetAlignment(kAlignCentred);
  // Script style changes the current size index too, which is checked before the pop so that the
  // later comparison means something.
  ctx.SetMathStyle(kStyleScript);
  ctx.SetPenWidth(9);
  ctx.SetBackgroundSet(1);
  ctx.SetColorLocked(1);
  SetCurrentTextColor(&ctx, RGB(200, 0, 0));
  GetFontTable()->GetBoldFamily()->MakeCurrent(&ctx);
  // Two changes of one length in one group: the first replaces 10 and the second replaces 20.
  // Undoing them newest first gives 20 and then 10; the other order would end at 20.
  Length twenty(20), thirty(30);
  ctx.SetLength("qvtestlength", &twenty);
  ctx.SetLength("qvtestlength", &thirty);
  EXPECT_EQ(LengthOf(ctx, "qvtestlength"), 30);
  EXPECT_NE(GetCurrentSizeIndex(), size);
  ctx.PopGroup(0);

  EXPECT_EQ(ctx.GetCaseMode(), kCaseNone);
  EXPECT_EQ(ctx.GetAlignment(), kAlignLeft);
  EXPECT_EQ(GetCurrentMathStyle(), kStyleDisplay);
  EXPECT_EQ(GetCurrentSizeIndex(), size);
  EXPECT_EQ(GetBaseSizeIndex(), kNormalSizeIndex);
  EXPECT_EQ(ctx.GetPenWidth(), 4);
  EXPECT_EQ(ctx.GetBackgroundSet(), 0);
  EXPECT_EQ(ctx.GetColorLocked(), 0);
  EXPECT_EQ(GetCurrentTextColor(&ctx), RGB(1, 2, 3));
  // The device's colour must follow as well, or text after the group would still be drawn in the
  // group's colour.
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(GetFontTable()->GetCurrentFamily(), family);
  // Newest undo record first: the value before the group comes back.
  EXPECT_EQ(LengthOf(ctx, "qvtestlength"), 10);
  EXPECT_EQ(ctx.GetGroupDepth(), 1);
}

// SetLength changes an existing length but does not create one, and the end of the group does not
// create one either.
TEST_F(FmtContextTest, SetLengthGivesNoLengthToANameWithout) {
  ctx.PushGroup();
  Length five(5);
  ctx.SetLength("qvtestnolength", &five);
  EXPECT_EQ(ctx.GetProperty("qvtestnolength", g_symLENGTH), nullptr);
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetProperty("qvtestnolength", g_symLENGTH), nullptr);
}

// The caller's text of the name lives only for the call (a buffer reused
// for the next name); the group end must still set back the right length.
TEST_F(FmtContextTest, UndoRecordKeepsItsOwnName) {
  SetSymbolProperty("qvtestlength", g_symLENGTH, new TNodeProperty(new Length(10), TRUE));
  char name[32] = "qvtestlength";
  ctx.PushGroup();
  Length twenty(20);
  ctx.SetLength(name, &twenty);
  // If the undo record held only the caller's pointer, the pop would now write to the second name
  // and leave the first at 20.
  std::strcpy(name, "qvtestnolength");
  ctx.PopGroup(0);
  EXPECT_EQ(LengthOf(ctx, "qvtestlength"), 10);
  EXPECT_EQ(ctx.GetProperty("qvtestnolength", g_symLENGTH), nullptr);
}

TEST_F(FmtContextTest, ADocumentsTableReceivesPropertiesAndLabels) {
  FakeDocument doc;
  ctx.SetDocument(&doc);
  ctx.SetProperty("qvtestnolength", g_symLENGTH, new TNodeProperty(new Length(1), TRUE));
  // The one set shows that the context used the document; LengthOf then finds the value because
  // the document passes it on to the global table.
  EXPECT_EQ(doc.sets, 1);
  EXPECT_EQ(LengthOf(ctx, "qvtestnolength"), 1);
  auto* target = reinterpret_cast<TFmtNode*>(&doc);  // compared, never used
  ctx.SetLabelTarget(target);
  ctx.DefineLabel(nullptr);
  EXPECT_EQ(doc.target, target);
  // The page colour goes two ways: to the document, which remembers it, and to the device as
  // background colour.
  ctx.SetPageColor(RGB(9, 8, 7));
  EXPECT_EQ(doc.pageColor, RGB(9, 8, 7));
  EXPECT_TRUE(doc.pageColorSet);
  EXPECT_EQ(dc.GetBkColor(), RGB(9, 8, 7));
  // The document is a local that dies before the fixture's context, so the context must let go of
  // it here.
  ctx.SetDocument(nullptr);
}

// PopGroup(0) stops at the bottom group, so an extra closing brace cannot empty the stack.
// PopGroup(1) takes the bottom group too, does nothing on an empty stack, and leaves it to Reset
// to make a new one.
TEST_F(FmtContextTest, BottomGroupGoesOnlyWhenAllIsAsked) {
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetGroupDepth(), 1);
  ctx.PopGroup(1);
  EXPECT_EQ(ctx.GetGroupDepth(), 0);
  ctx.PopGroup(1);
  EXPECT_EQ(ctx.GetGroupDepth(), 0);
  ctx.Reset();
  EXPECT_EQ(ctx.GetGroupDepth(), 1);
}

TEST_F(FmtContextTest, MathStyleSetsTheScriptSizes) {
  struct Row {
    // The style together with the base size index gives the current size index: style 2 turns base
    // 5 into 2 and base 8 into 6, while style 3 keeps the base.
    int base, style, size;
  } rows[] = {{5, 2, 2}, {8, 2, 6}, {5, 3, 5}, {8, 3, 8}};
  for (const Row& r : rows) {
    // Back to display style first, so that no row starts in the style of the row before it.
    SetCurrentMathStyle(kStyleDisplay);
    SetBaseSizeIndex(r.base);
    ctx.SetMathStyle(r.style);
    EXPECT_EQ(GetCurrentSizeIndex(), r.size) << r.base << " " << r.style;
  }
  // Pushing a style and popping it gives back the size and the style.
  SetBaseSizeIndex(5);
  SetCurrentMathStyle(kStyleText);
  SetCurrentSizeIndex(5);
  ctx.PushMathStyle(kStyleScriptScript);
  EXPECT_EQ(GetCurrentMathStyle(), kStyleScriptScript);
  ctx.PopMathStyle();
  EXPECT_EQ(GetCurrentMathStyle(), kStyleText);
  EXPECT_EQ(GetCurrentSizeIndex(), 5);
  ctx.PopMathStyle();  // empty: nothing
  EXPECT_EQ(GetCurrentMathStyle(), kStyleText);
}

// The width of the roman M at the current size is 18 math units, and the fixed spaces are 5, 7 and
// 9 of them. Each space is worked out from the full width with one MulDiv, so rounding happens
// once.
TEST_F(FmtContextTest, MathUnitsAreEighteenthsOfTheRomanM) {
  TSizedFont* roman = GetFontTable()->GetRomanFamily()->GetFontAtCurrentSize(&ctx);
  ASSERT_NE(roman, nullptr);
  int m = roman->GetCharWidth('M', &ctx);
  ASSERT_GT(m, 0);
  EXPECT_EQ(ctx.MuSpace(18), m);
  EXPECT_EQ(ctx.ThinMathSpace(), MulDiv(m, 5, 18));
  EXPECT_EQ(ctx.MediumMathSpace(), MulDiv(m, 7, 18));
  EXPECT_EQ(ctx.TabbingSeparation(), MulDiv(m, 9, 18));
  // 26 * 5 / 18 is 7.2, which MulDiv rounds to the nearest whole number.
  EXPECT_EQ(MulDiv(26, 5, 18), 7);
  // Quads go by the M of the font now selected in the device context, not by the roman family.
  EXPECT_EQ(ctx.Quads(3), 3 * dc.GetTextExtent("M", 1).cx);
}

TEST_F(FmtContextTest, CaseModes) {
  int converted = -1;
  const char* text = "MiXed 1";
  // With no case mode the caller's own pointer comes back and converted is 0, so the result must
  // not be freed.
  EXPECT_EQ(ctx.ApplyCaseToText(text, &converted), text);
  EXPECT_EQ(converted, 0);
  struct Row {
    int mode;
    const char* out;
    int c;
  } rows[] = {{kCaseLower, "mixed 1", 'a'}, {kCaseUpper, "MIXED 1", 'A'}, {kCaseSmallCaps, "MIXED 1", 'A'}};
  for (const Row& r : rows) {
    ctx.SetCaseMode(r.mode);
    // With a mode set the result is a new array that the caller owns and frees with delete[];
    // converted is 1 to tell the two cases apart. Blanks and digits pass through unchanged.
    std::unique_ptr<const char[]> out(ctx.ApplyCaseToText(text, &converted));
    EXPECT_STREQ(out.get(), r.out) << r.mode;
    EXPECT_NE(out.get(), text);
    EXPECT_EQ(converted, 1);
    // Feeds the letter in the opposite case, so that an unchanged letter would fail.
    EXPECT_EQ(ctx.ApplyCaseToChar(r.c == 'a' ? 'A' : 'a'), r.c) << r.mode;
  }
}

TEST_F(FmtContextTest, ListsMoveTheMarginsAndCountItems) {
  ctx.SetLeftMargin(100);
  ctx.SetRightMargin(500);
  qvtest::TTestLeaf label('q');
  // After the kind come the label separation, the label width, a further left indent and the right
  // indent. The left margin moves by the first three together: 100 + 0 + 40 + 0 = 140.
  ctx.PushListEnvironment(kListEnumerate, 0, 40, 0, 0, nullptr);
  EXPECT_EQ(ctx.GetLeftMargin(), 140);
  EXPECT_EQ(ctx.NextItemNumber(), 1);
  EXPECT_EQ(ctx.NextItemNumber(), 2);
  // Nested, the margins add up from the outer list: 140 + 5 + 10 + 15 = 170 on the left and 500 -
  // 20 = 480 on the right.
  ctx.PushListEnvironment(kListItemize, 5, 10, 15, 20, &label);
  EXPECT_EQ(ctx.GetLeftMargin(), 170);
  EXPECT_EQ(ctx.GetRightMargin(), 480);
  EXPECT_EQ(ctx.GetItemizeDepth(), 1);
  EXPECT_EQ(ctx.GetListLabelWidth(), 10);
  EXPECT_EQ(ctx.GetListLabelSeparation(), 5);
  auto* copy = dynamic_cast<qvtest::TTestLeaf*>(ctx.GetListLabelNode());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &label);  // the list keeps its own copy
  EXPECT_EQ(copy->Letter(), 'q');
  // Counted with the list's copy alive, so the steps below show who holds it: the snapshot adds no
  // node, closing the list frees none, and dropping the snapshot frees exactly one.
  int live = qvtest::TTestLeaf::LiveCount();
  // A snapshot shares the list's copy: it is never changed, only duplicated.
  std::unique_ptr<TFmtSnapshot> snapshot = ctx.TakeSnapshot();
  EXPECT_EQ(qvtest::TTestLeaf::LiveCount(), live);
  ctx.PopListEnvironment(kListItemize, 1);
  EXPECT_EQ(qvtest::TTestLeaf::LiveCount(), live);  // the snapshot holds it
  snapshot.reset();
  EXPECT_EQ(qvtest::TTestLeaf::LiveCount(), live - 1);
  // Closing the inner list brings back the margins of the outer one, and its depth counter goes
  // down with it.
  EXPECT_EQ(ctx.GetItemizeDepth(), 0);
  EXPECT_EQ(ctx.GetLeftMargin(), 140);
  EXPECT_EQ(ctx.GetRightMargin(), 500);
  ctx.PopListEnvironment(kListEnumerate, 1);
  EXPECT_EQ(ctx.GetLeftMargin(), 100);
  EXPECT_EQ(ctx.GetEnumerateDepth(), 0);
  EXPECT_TRUE(ShownMessages().empty());

  // The third enumerate counter sets depth 3 directly; a counter that belongs to no enumerate
  // level leaves the depth as it was.
  ctx.SetEnumerateDepthFromCounter("enumiii");
  EXPECT_EQ(ctx.GetEnumerateDepth(), 3);
  ctx.SetEnumerateDepthFromCounter("page");
  EXPECT_EQ(ctx.GetEnumerateDepth(), 3);
}

// Every layout pass reads the list commands again; a complaint about the
// document is shown once until new content is set, and never while drawing.
TEST_F(FmtContextTest, ListMessagesAreShownOncePerContent) {
  // Forgets which messages have been shown, so the result does not depend on earlier tests.
  ctx.OnNewContent();
  for (int pass = 0; pass < 3; ++pass) {
    ctx.PopListEnvironment(kListItemize, 1);  // nothing open
    ctx.PushListEnvironment(kListEnumerate, 0, 0, 0, 0, nullptr);
    // The list is closed although the kinds differ; leaving it open would let depth and margins
    // drift with each pass.
    ctx.PopListEnvironment(kListItemize, 1);  // mismatch: still closed
    EXPECT_EQ(ctx.GetEnumerateDepth(), 0);
    EXPECT_EQ(ctx.GetListKind(), -2);
    // The second argument 0 keeps the call silent, so this pop with nothing open adds no message.
    ctx.PopListEnvironment(-1, 0);  // drawing
    ctx.Reset();
  }
  std::vector<std::string> shown = ShownMessages();
  // Three passes over two faults would give six messages; each is shown in the first pass only.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Extra \\end environment found (and ignored).");
  EXPECT_EQ(shown[1], "Environment in \\end does not match corresponding \\begin.");
  ctx.OnNewContent();
  ctx.PopListEnvironment(kListItemize, 1);
  // The earlier dialogs are still recorded, so one more message makes 3.
  EXPECT_EQ(ShownMessages().size(), 3u);
}

// The layout's stacks against plain vectors: random pushes, drops, changes
// of the top, copies kept aside and copies assigned back. Every stack,
// copies included, reads as its model after every step, so a copy never
// sees a later change of the stack it came from, nor the stack a change of
// the copy.
TEST(FmtSharedStack, ReadsAsItsModelThroughCopiesAndChanges) {
  struct Held {
    TFmtSharedStack<int> stack;
    std::vector<int> model;
  };
  // A fixed seed gives the same steps in each run, so the round and step printed by a failure can
  // be reached again.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<Held> held(4);
    for (int step = 0; step < 400; ++step) {
      Held& h = held[random() % held.size()];
      switch (random() % 6) {
        // Two of the six choices push, against one that drops, so the stacks get some depth before
        // a clear empties them.
        case 0:
        case 1:
          h.stack.Push(step);
          h.model.push_back(step);
          break;
        case 2:
          // Drop and MutableTop are called only when the model has an element; an empty stack is
          // outside what this test asks of them.
          if (!h.model.empty()) {
            h.stack.Drop();
            h.model.pop_back();
          }
          break;
        case 3:
          if (!h.model.empty()) {
            // Pushed values are never negative, so a changed top that leaks into another copy
            // shows up as a wrong sign (step 0 aside).
            h.stack.MutableTop() = -step;
            h.model.back() = -step;
          }
          break;
        case 4: {
          // This may be the same stack as h, which also tries assigning a stack a copy of itself.
          Held& other = held[random() % held.size()];
          // The extra copy dies at the end of the case, so the assigned stack must stay valid
          // without it.
          TFmtSharedStack<int> copy(h.stack);
          other.stack = copy;
          other.model = h.model;
          break;
        }
        default:
          h.stack.Clear();
          h.model.clear();
          break;
      }
      // All four stacks are compared, not just the one changed, because a fault in sharing shows
      // in the stacks that were left alone.
      for (const Held& each : held) {
        ASSERT_EQ(each.stack.Size(), each.model.size());
        ASSERT_EQ(each.stack.Empty(), each.model.empty());
        if (!each.model.empty()) ASSERT_EQ(each.stack.Top(), each.model.back());
        std::vector<int> read;
        each.stack.ForEachOldestFirst([&read](const int& value) { read.push_back(value); });
        ASSERT_EQ(read, each.model) << "round " << round << " step " << step;
      }
    }
  }
}

// Builds three groups and a list, takes a snapshot, unwinds everything and restores. The snapshot
// must bring back the current values and also the saved states below them, so that later pops
// still work.
TEST_F(FmtContextTest, SnapshotRestoresThePageStartState) {
  ctx.SetLeftMargin(10);
  ctx.SetRightMargin(900);
  ctx.SetTop(-5);
  ctx.PushGroup();
  ctx.SetCaseMode(kCaseUpper);
  ctx.PushGroup();
  ctx.SetAlignment(kAlignRight);
  ctx.SetMathStyle(kStyleScript);
  SetCurrentTextColor(&ctx, RGB(0, 0, 99));
  ctx.PushListEnvironment(kListEnumerate, 3, 4, 5, 6, nullptr);
  // Uses up item 1, so a restored list must go on with 2.
  ctx.NextItemNumber();
  std::unique_ptr<TFmtSnapshot> snapshot = ctx.TakeSnapshot();
  EXPECT_EQ(ctx.GetGroupDepth(), 3);
  int size = GetCurrentSizeIndex();

  // Undoes the state before restoring, so that the values checked below can only come from the
  // snapshot.
  ctx.PopListEnvironment(kListEnumerate, 0);
  ctx.PopGroup(0);
  ctx.PopGroup(0);
  ctx.SetLeftMargin(0);
  ASSERT_EQ(ctx.GetCaseMode(), kCaseNone);
  ASSERT_EQ(GetCurrentMathStyle(), kStyleDisplay);

  ctx.RestoreSnapshot(snapshot.get());
  EXPECT_EQ(ctx.GetGroupDepth(), 3);
  // 10 + 3 + 4 + 5 = 22 on the left, and 900 - 6 = 894 on the right.
  EXPECT_EQ(ctx.GetLeftMargin(), 22);
  EXPECT_EQ(ctx.GetRightMargin(), 894);
  EXPECT_EQ(ctx.GetTop(), -5);
  EXPECT_EQ(ctx.GetEnumerateDepth(), 1);
  EXPECT_EQ(ctx.GetCaseMode(), kCaseUpper);
  EXPECT_EQ(ctx.GetAlignment(), kAlignRight);
  EXPECT_EQ(GetCurrentMathStyle(), kStyleScript);
  EXPECT_EQ(GetCurrentSizeIndex(), size);
  EXPECT_EQ(GetCurrentTextColor(&ctx), RGB(0, 0, 99));
  EXPECT_EQ(ctx.NextItemNumber(), 2);
  // Counting on changes the context's list, not the snapshot's.
  EXPECT_EQ(ctx.NextItemNumber(), 3);
  // One snapshot can be restored more than once: the count starts at 2 again although the context
  // had gone on to 3.
  ctx.RestoreSnapshot(snapshot.get());
  EXPECT_EQ(ctx.NextItemNumber(), 2);
  EXPECT_EQ(ctx.GetGroupDepth(), 3);
  EXPECT_EQ(ctx.GetLeftMargin(), 22);
  // The groups below unwind to the states they saved.
  ctx.PopListEnvironment(kListEnumerate, 0);
  ctx.PopGroup(0);
  // The middle group had upper case but no alignment of its own, so only the alignment falls back
  // here.
  EXPECT_EQ(ctx.GetCaseMode(), kCaseUpper);
  EXPECT_EQ(ctx.GetAlignment(), kAlignLeft);
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetCaseMode(), kCaseNone);
  EXPECT_EQ(GetCurrentMathStyle(), kStyleDisplay);
}

TEST_F(FmtContextTest, LinePens) {
  int t = GetFontPreferences()->GetLineThickness();
  ctx.SetPenWidth(1);
  // Both calls return the width they replace, so a caller can put it back. Thick is one and a half
  // times the preferred thickness: 4 would give 6.
  EXPECT_EQ(ctx.UseThickLines(), 1);
  EXPECT_EQ(ctx.GetPenWidth(), MulDiv(3, t, 2));
  EXPECT_EQ(ctx.UseThinLines(), MulDiv(3, t, 2));
  EXPECT_EQ(ctx.GetPenWidth(), t);
  std::unique_ptr<CPen> pen;
  // The new pen is handed over in the unique_ptr, and the pen selected before is returned. The old
  // pen must be selected again before the new one is destroyed, as the last check does.
  CPen* previous = ctx.SelectLinePen(&pen);
  ASSERT_NE(pen, nullptr);
  LOGPEN lp{};
  ASSERT_NE(pen->GetObject(sizeof lp, &lp), 0);
  EXPECT_EQ(lp.lopnWidth.x, t);
  EXPECT_EQ(lp.lopnColor, RGB(0, 0, 0));
  EXPECT_EQ(ctx.SelectPen(previous), pen.get());
}

// --- The drawing context over the device context -------------------------

std::vector<COLORREF> Pixels(CDC& dc, int size) {
  std::vector<COLORREF> out;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.push_back(::GetPixel(dc.m_hDC, x, y));
  return out;
}

// Device pixels, not logical units: the mapping is set aside for a moment.
COLORREF DevicePixel(CDC& dc, int x, int y) { return ::GetPixel(dc.m_hDC, x, y); }

TEST_F(FmtContextTest, FillsGrowOneUnitRightAndDown) {
  CBrush brush(RGB(0, 0, 255));
  dc.ClearCalls();
  // The y axis points up here, so one unit further down turns bottom 0 into -1, and right 20
  // becomes 21. A null brush is passed on and not skipped.
  ctx.FillRect(RECT{0, 10, 20, 0}, &brush);
  ctx.FillRect(RECT{0, 10, 20, 0}, nullptr);
  std::vector<std::string> fills = dc.CallsNamed("FillRect");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0], "FillRect(0,10,21,-1,brush)");
  EXPECT_EQ(fills[1], "FillRect(0,10,21,-1,null)");
}

TEST_F(FmtContextTest, SelectionFrameDrawnTwiceLeavesThePicture) {
  qvtest::RecordingDC small(64, 64);
  PrepareFormatMapping(&small, 2);
  small.SetViewportOrg(0, 64);  // y up from the bottom edge
  TFmtContext_Win c(&small);
  CBrush grey(RGB(90, 140, 200));
  // On a plain white surface, a frame that was wiped out with white could pass for one that was
  // undone.
  c.FillRect(RECT{0, 90, 90, 0}, &grey);  // a picture that is not all white
  std::vector<COLORREF> before = Pixels(small, 64);
  RECT box{15, 60, 60, 20};
  c.DrawSelectionFrame(box);
  std::vector<COLORREF> once = Pixels(small, 64);
  int changed = 0;
  for (size_t i = 0; i < once.size(); ++i) changed += once[i] != before[i];
  EXPECT_GT(changed, 0);
  // The upper bound separates an outline from a filled rectangle, which would change far more
  // pixels.
  EXPECT_LT(changed, 4 * 40);  // a thin ring, not the filled box
  // Inside the rectangle nothing changes.
  POINT inside{37, 40};
  small.LPtoDP(&inside);
  EXPECT_EQ(DevicePixel(small, inside.x, inside.y), before[inside.y * 64 + inside.x]);
  // The frame is its own undo: the same call again must give back every pixel, so the caller needs
  // no saved picture.
  c.DrawSelectionFrame(box);
  EXPECT_EQ(Pixels(small, 64), before);
  // The clip region is gone again: a fill reaches the whole surface.
  CBrush black(RGB(0, 0, 0));
  c.FillRect(RECT{0, 90, 90, 0}, &black);
  EXPECT_EQ(DevicePixel(small, 1, 1), RGB(0, 0, 0));
}

TEST_F(FmtContextTest, ClipTests) {
  // Moves the origin to the bottom edge, so that positive y values fall on the surface.
  dc.SetViewportOrg(0, 256);
  RECT inside{10, 10, 50, 50};
  EXPECT_EQ(ctx.IntersectsClipBox(&inside), TRUE);
  EXPECT_LE(inside.top, inside.bottom);  // normalised in place
  RECT far{1000, 2000, 1100, 1900};
  EXPECT_EQ(ctx.IntersectsClipBox(&far), FALSE);
  EXPECT_EQ(ctx.PtVisible(20, 20), TRUE);
  EXPECT_EQ(ctx.PtVisibleAt(POINT{-20, 20}), FALSE);
  EXPECT_EQ(ctx.RectVisible(RECT{10, 50, 50, 10}), TRUE);
  // With an empty clip region even a rectangle on the surface counts as not visible, which lets
  // callers skip the drawing.
  dc.IntersectClipRect(0, 0, 0, 0);  // nothing visible
  RECT again{10, 10, 50, 50};
  EXPECT_EQ(ctx.IntersectsClipBox(&again), FALSE);
}

TEST_F(FmtContextTest, DrawCharacterKeepsTheCurrentFont) {
  TSizedFont* current = GetCurrentSizedFont();
  TSizedFont* bold = GetFontTable()->GetBoldFamily()->GetFontAtSizeIndex(&ctx, 8);
  ASSERT_NE(bold, nullptr);
  // The font must differ from the current one, or the check that the current font is kept would
  // prove nothing.
  ASSERT_NE(bold, current);
  dc.ClearCalls();
  ctx.DrawCharacter('A', 5, 6, bold);
  // With no font given the character is still drawn, and again the current font stays.
  ctx.DrawCharacter('B', 7, 8, nullptr);
  EXPECT_EQ(GetCurrentSizedFont(), current);
  std::vector<std::string> texts = dc.CallsNamed("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "TextOut(5,6,A)");
  EXPECT_EQ(texts[1], "TextOut(7,8,B)");
}

TEST(FmtContextPrinting, MarginsOfTheSixHundredDpiPage) {
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, "PDF", nullptr, nullptr));
  // The sums below hold for these figures only, so a different printer setup stops the test here.
  ASSERT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
  ASSERT_EQ(printer.GetDeviceCaps(HORZRES), 4800);
  ASSERT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETX), 150);
  FakeDocument doc;
  TFmtContext_Win ctx(&printer);
  ctx.SetDocument(&doc);
  // Logical units are 144 to the inch: 4800 pixels at 600 to the inch are 8 inches, or 1152 units,
  // and the offset of 150 pixels is 36. Besides the margins, the call reports the page size to the
  // document.
  ctx.ComputePrintMargins();
  // width 1152, offset 36, inset 72 = 54 points from the paper's edge.
  EXPECT_EQ(ctx.GetLeftMargin(), 72);
  // 1152 - 108: the printable area already starts 36 units in on the left, so the right side needs
  // 72 + 36.
  EXPECT_EQ(ctx.GetRightMargin(), 1044);
  EXPECT_EQ(ctx.GetTop(), -72);
  EXPECT_EQ(doc.width, 1152 - 72 - 108);
  // 6300 pixels are 756 points, or 1512 units, which leaves 1332 after both margins.
  EXPECT_EQ(doc.height, 2 * (6300 * 72 / 600) - 72 - 108);

  POINT p{96, 48};
  printer.m_bPrinting = FALSE;
  ctx.ScreenToDevice(&p);  // not printing: screen pixels stay
  EXPECT_EQ(p.x, 96);
  printer.m_bPrinting = TRUE;
  // 96 screen pixels are one inch, so 600 printer pixels; 48 are half an inch, so 300.
  ctx.ScreenToDevice(&p);
  EXPECT_EQ(p.x, 600);
  EXPECT_EQ(p.y, 300);
  EXPECT_EQ(ctx.IsPrinting(), TRUE);
  ctx.SetDocument(nullptr);
}

TEST(FmtColors, DefaultTableAndColourFrames) {
  struct Row {
    const char* name;
    COLORREF background, foreground;
  } styles[] = {{"Standard", RGB(255, 255, 255), RGB(0, 0, 0)},    {"Selection", RGB(0, 0, 128), RGB(255, 255, 255)},
                {"StandardMath", RGB(255, 255, 255), RGB(0, 0, 0)}, {"EditBox", RGB(192, 192, 192), RGB(0, 0, 0)},
                {"Highlight", RGB(255, 255, 0), RGB(0, 0, 128)},    {"ActiveMath", RGB(255, 255, 255), RGB(0, 64, 0)}};
  // The order of the rows is the order of the style numbers, so the tables here and in the program
  // must be changed together. The number just past the end has no name and gives null.
  for (int i = 0; i < kColorStyleCount; ++i) {
    EXPECT_STREQ(GetColorStyleName(i), styles[i].name);
    EXPECT_EQ(GetStyleBackground(i), styles[i].background) << i;
    EXPECT_EQ(GetStyleForeground(i), styles[i].foreground) << i;
  }
  EXPECT_EQ(GetColorStyleName(kColorStyleCount), nullptr);
  struct Auto {
    const char* name;
    COLORREF colour;
  } autos[] = {{"Links", RGB(0, 0, 255)}, {"LiveLink", RGB(255, 0, 0)},         {"BinaryOps", RGB(0, 0, 255)},
               {"Delimiters", 0},         {"Lines", 0},                         {"LoglikeFunctions", RGB(255, 0, 0)},
               {"Numbers", RGB(0, 128, 128)}, {"Relations", RGB(0, 128, 0)}};
  for (int i = 0; i < kAutoColorCount; ++i) {
    EXPECT_STREQ(GetAutoColorName(i), autos[i].name);
    EXPECT_EQ(GetAutoColor(i), autos[i].colour) << autos[i].name;
  }

  // Automatic colouring needs both the switch and the colouring state.
  EXPECT_EQ(GetColorSwitch(), TRUE);
  EXPECT_EQ(IsAutoColoring(nullptr), FALSE);
  SetColorizeExpressions(TRUE);
  EXPECT_EQ(IsAutoColoring(nullptr), TRUE);
  SetColorSwitch(FALSE);
  EXPECT_EQ(IsAutoColoring(nullptr), FALSE);
  SetColorSwitch(TRUE);

  // Inside a frame, colour changes land in the frame, not on the device.
  qvtest::RecordingDC dc;
  TFmtContext_Win ctx(&dc);
  SetCurrentTextColor(&ctx, RGB(1, 1, 1));
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
  // The frame starts with the present state and colour, so nothing changes until something is set
  // inside it.
  PushColorFrame(GetAutoColorState(&ctx), GetCurrentTextColor(&ctx));
  SetColorizeExpressions(FALSE);
  SetCurrentTextColor(&ctx, RGB(2, 2, 2));
  SetAutoColorState(&ctx, 0);
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
  EXPECT_EQ(GetCurrentTextColor(&ctx), RGB(2, 2, 2));
  int state = -1;
  COLORREF colour = 0;
  // Popping hands the frame's last state and colour to the caller without applying them: the
  // current colour is again the one from before the frame.
  ASSERT_TRUE(PopColorFrame(&state, &colour));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(colour, RGB(2, 2, 2));
  // With no frame left the pop answers false.
  EXPECT_FALSE(PopColorFrame(&state, &colour));
  EXPECT_EQ(GetCurrentTextColor(&ctx), RGB(1, 1, 1));
  // Brings the colour globals back to their start-up values, so later tests do not see what was
  // set here.
  qv::RunAllResets();
  EXPECT_EQ(GetColorizeExpressions(), FALSE);
  EXPECT_EQ(GetCurrentTextColor(nullptr), RGB(0, 0, 0));
}

TEST(WritePostScriptImage, OneRedPixel) {
  // The bytes of a pixel are blue, green, red and one unused, so this is pure red and must be
  // written as FF0000.
  const BYTE red[4] = {0, 0, 255, 0};
  CString text("%start\n");
  // The image is drawn 4 by 8 units at (10, 20). The text is appended to what the string holds,
  // and its last line undoes the placing in reverse order: scale by 1/4 and 1/8, then move back by
  // -10 and -20.
  WritePostScriptImage(&text, red, 1, 1, 1, 4, 8, 10, 20);
  EXPECT_EQ(std::string(text),
            "%start\n/DeviceRGB setcolorspace\n10 20 translate 4 8 scale\n"
            "<< /ImageType 1 /Width 1 /Height 1\n"
            "/BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [1 0 0 1 0 0]\n"
            "/DataSource currentfile /ASCIIHexDecode filter >> image\nFF0000>\n"
            "0.25 0.125 scale -10 -20 translate\n");
  CString none;
  // A width of 0 has no inverse scale, so nothing at all is written.
  WritePostScriptImage(&none, red, 1, 1, 1, 0, 8, 10, 20);
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
