#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XObject.h"
#include "format/FmtColors.h"
#include "format/IFmtDocument.h"
#include "format/ReservedNames.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/DialogDriver.h"
#include "platform/winuser.h"
#include "tests/support/RecordingDC.h"

namespace {

// A length as the unit node will hold it: a value copied with Clone.
struct Length : XObject {
  explicit Length(int v) : value(v) {}
  XObject* Clone() const override { return new Length(*this); }
  int value;
};

int LengthOf(TFmtContext& ctx, const char* name) {
  auto* p = dynamic_cast<TNodeProperty*>(ctx.GetProperty(name, g_symLENGTH));
  auto* l = p ? dynamic_cast<Length*>(p->m_node) : nullptr;
  return l ? l->value : -1;
}

// A document that records what the context tells it.
struct FakeDocument : IFmtDocument {
  TProperty* GetSymbolProperty(const char* text, const char* key) override {
    return ::GetSymbolProperty(text, key);
  }
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override {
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
    SetCurrentSizeIndex(kNormalSizeIndex);
    SetBaseSizeIndex(kNormalSizeIndex);
    SetCurrentMathStyle(kStyleDisplay);
    PrepareFormatMapping(&dc, 2);
    ctx.SetDC(&dc);
    GetFontTable()->ReleaseFontTable();
    GetFontTable()->CreateSymbolFontSet(&dc);
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    GetFontTable()->ReleaseFontTable();
    RemoveSymbolProperty("qvtestlength", g_symLENGTH);
    RemoveSymbolProperty("qvtestnolength", g_symLENGTH);
  }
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
  EXPECT_EQ(fresh.GetGroupDepth(), 1);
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

TEST_F(FmtContextTest, PopGroupRestoresTheScopedStateAndUndoesLengths) {
  SetSymbolProperty("qvtestlength", g_symLENGTH, new TNodeProperty(new Length(10), TRUE));
  SetCurrentTextColor(&ctx, RGB(1, 2, 3));
  ctx.SetPenWidth(4);
  int size = GetCurrentSizeIndex();
  TFontFamily* family = GetFontTable()->GetCurrentFamily();

  ctx.PushGroup();
  ctx.SetCaseMode(kCaseSmallCaps);
  ctx.SetAlignment(kAlignCentred);
  ctx.SetMathStyle(kStyleScript);
  ctx.SetPenWidth(9);
  ctx.SetBackgroundSet(1);
  ctx.SetColorLocked(1);
  SetCurrentTextColor(&ctx, RGB(200, 0, 0));
  GetFontTable()->GetBoldFamily()->MakeCurrent(&ctx);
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
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(GetFontTable()->GetCurrentFamily(), family);
  // Newest undo record first: the value before the group comes back.
  EXPECT_EQ(LengthOf(ctx, "qvtestlength"), 10);
  EXPECT_EQ(ctx.GetGroupDepth(), 1);
}

TEST_F(FmtContextTest, SetLengthGivesNoLengthToANameWithout) {
  ctx.PushGroup();
  Length five(5);
  ctx.SetLength("qvtestnolength", &five);
  EXPECT_EQ(ctx.GetProperty("qvtestnolength", g_symLENGTH), nullptr);
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetProperty("qvtestnolength", g_symLENGTH), nullptr);
}

TEST_F(FmtContextTest, ADocumentsTableReceivesPropertiesAndLabels) {
  FakeDocument doc;
  ctx.SetDocument(&doc);
  ctx.SetProperty("qvtestnolength", g_symLENGTH, new TNodeProperty(new Length(1), TRUE));
  EXPECT_EQ(doc.sets, 1);
  EXPECT_EQ(LengthOf(ctx, "qvtestnolength"), 1);
  auto* target = reinterpret_cast<TFmtNode*>(&doc);  // compared, never used
  ctx.SetLabelTarget(target);
  ctx.DefineLabel(nullptr);
  EXPECT_EQ(doc.target, target);
  ctx.SetPageColor(RGB(9, 8, 7));
  EXPECT_EQ(doc.pageColor, RGB(9, 8, 7));
  EXPECT_TRUE(doc.pageColorSet);
  EXPECT_EQ(dc.GetBkColor(), RGB(9, 8, 7));
  ctx.SetDocument(nullptr);
}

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
    int base, style, size;
  } rows[] = {{5, 2, 2}, {8, 2, 6}, {5, 3, 5}, {8, 3, 8}};
  for (const Row& r : rows) {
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

TEST_F(FmtContextTest, MathUnitsAreEighteenthsOfTheRomanM) {
  TSizedFont* roman = GetFontTable()->GetRomanFamily()->GetFontAtCurrentSize(&ctx);
  ASSERT_NE(roman, nullptr);
  int m = roman->GetCharWidth('M', &ctx);
  ASSERT_GT(m, 0);
  EXPECT_EQ(ctx.MuSpace(18), m);
  EXPECT_EQ(ctx.ThinMathSpace(), MulDiv(m, 5, 18));
  EXPECT_EQ(ctx.MediumMathSpace(), MulDiv(m, 7, 18));
  EXPECT_EQ(ctx.TabbingSeparation(), MulDiv(m, 9, 18));
  EXPECT_EQ(MulDiv(26, 5, 18), 7);
  EXPECT_EQ(ctx.Quads(3), 3 * dc.GetTextExtent("M", 1).cx);
}

TEST_F(FmtContextTest, CaseModes) {
  int converted = -1;
  const char* text = "MiXed 1";
  EXPECT_EQ(ctx.ApplyCaseToText(text, &converted), text);
  EXPECT_EQ(converted, 0);
  struct Row {
    int mode;
    const char* out;
    int c;
  } rows[] = {{kCaseLower, "mixed 1", 'a'}, {kCaseUpper, "MIXED 1", 'A'}, {kCaseSmallCaps, "MIXED 1", 'A'}};
  for (const Row& r : rows) {
    ctx.SetCaseMode(r.mode);
    std::unique_ptr<const char[]> out(ctx.ApplyCaseToText(text, &converted));
    EXPECT_STREQ(out.get(), r.out) << r.mode;
    EXPECT_NE(out.get(), text);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(ctx.ApplyCaseToChar(r.c == 'a' ? 'A' : 'a'), r.c) << r.mode;
  }
}

TEST_F(FmtContextTest, ListsMoveTheMarginsAndCountItems) {
  ctx.SetLeftMargin(100);
  ctx.SetRightMargin(500);
  Length label(7);
  ctx.PushListEnvironment(kListEnumerate, 0, 40, 0, 0, nullptr);
  EXPECT_EQ(ctx.GetLeftMargin(), 140);
  EXPECT_EQ(ctx.NextItemNumber(), 1);
  EXPECT_EQ(ctx.NextItemNumber(), 2);
  ctx.PushListEnvironment(kListItemize, 5, 10, 15, 20, &label);
  EXPECT_EQ(ctx.GetLeftMargin(), 170);
  EXPECT_EQ(ctx.GetRightMargin(), 480);
  EXPECT_EQ(ctx.GetItemizeDepth(), 1);
  EXPECT_EQ(ctx.GetListLabelWidth(), 10);
  EXPECT_EQ(ctx.GetListLabelSeparation(), 5);
  auto* copy = dynamic_cast<Length*>(ctx.GetListLabelNode());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &label);  // the list keeps its own copy
  EXPECT_EQ(copy->value, 7);
  ctx.PopListEnvironment(kListItemize, 1);
  EXPECT_EQ(ctx.GetItemizeDepth(), 0);
  EXPECT_EQ(ctx.GetLeftMargin(), 140);
  EXPECT_EQ(ctx.GetRightMargin(), 500);
  ctx.PopListEnvironment(kListEnumerate, 1);
  EXPECT_EQ(ctx.GetLeftMargin(), 100);
  EXPECT_EQ(ctx.GetEnumerateDepth(), 0);
  EXPECT_TRUE(ShownMessages().empty());

  ctx.SetEnumerateDepthFromCounter("enumiii");
  EXPECT_EQ(ctx.GetEnumerateDepth(), 3);
  ctx.SetEnumerateDepthFromCounter("page");
  EXPECT_EQ(ctx.GetEnumerateDepth(), 3);
}

// Every layout pass reads the list commands again; a complaint about the
// document is shown once until new content is set, and never while drawing.
TEST_F(FmtContextTest, ListMessagesAreShownOncePerContent) {
  ctx.OnNewContent();
  for (int pass = 0; pass < 3; ++pass) {
    ctx.PopListEnvironment(kListItemize, 1);  // nothing open
    ctx.PushListEnvironment(kListEnumerate, 0, 0, 0, 0, nullptr);
    ctx.PopListEnvironment(kListItemize, 1);  // mismatch: still closed
    EXPECT_EQ(ctx.GetEnumerateDepth(), 0);
    EXPECT_EQ(ctx.GetListKind(), -2);
    ctx.PopListEnvironment(-1, 0);  // drawing
    ctx.Reset();
  }
  std::vector<std::string> shown = ShownMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Extra \\end environment found (and ignored).");
  EXPECT_EQ(shown[1], "Environment in \\end does not match corresponding \\begin.");
  ctx.OnNewContent();
  ctx.PopListEnvironment(kListItemize, 1);
  EXPECT_EQ(ShownMessages().size(), 3u);
}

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
  ctx.NextItemNumber();
  std::unique_ptr<TFmtSnapshot> snapshot = ctx.TakeSnapshot();
  EXPECT_EQ(ctx.GetGroupDepth(), 3);
  int size = GetCurrentSizeIndex();

  ctx.PopListEnvironment(kListEnumerate, 0);
  ctx.PopGroup(0);
  ctx.PopGroup(0);
  ctx.SetLeftMargin(0);
  ASSERT_EQ(ctx.GetCaseMode(), kCaseNone);
  ASSERT_EQ(GetCurrentMathStyle(), kStyleDisplay);

  ctx.RestoreSnapshot(snapshot.get());
  EXPECT_EQ(ctx.GetGroupDepth(), 3);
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
  // The groups below unwind to the states they saved.
  ctx.PopListEnvironment(kListEnumerate, 0);
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetCaseMode(), kCaseUpper);
  EXPECT_EQ(ctx.GetAlignment(), kAlignLeft);
  ctx.PopGroup(0);
  EXPECT_EQ(ctx.GetCaseMode(), kCaseNone);
  EXPECT_EQ(GetCurrentMathStyle(), kStyleDisplay);
}

TEST_F(FmtContextTest, LinePens) {
  int t = GetFontPreferences()->GetLineThickness();
  ctx.SetPenWidth(1);
  EXPECT_EQ(ctx.UseThickLines(), 1);
  EXPECT_EQ(ctx.GetPenWidth(), MulDiv(3, t, 2));
  EXPECT_EQ(ctx.UseThinLines(), MulDiv(3, t, 2));
  EXPECT_EQ(ctx.GetPenWidth(), t);
  std::unique_ptr<CPen> pen;
  CPen* previous = ctx.SelectLinePen(&pen);
  ASSERT_NE(pen, nullptr);
  LOGPEN lp{};
  ASSERT_NE(pen->GetObject(sizeof lp, &lp), 0);
  EXPECT_EQ(lp.lopnWidth.x, t);
  EXPECT_EQ(lp.lopnColor, RGB(0, 0, 0));
  EXPECT_EQ(ctx.SelectPen(previous), pen.get());
}

}  // namespace
