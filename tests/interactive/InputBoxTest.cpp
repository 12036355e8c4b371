// The input box of \inputbox: the run-time value it publishes, its
// write-back, its reading without a name group, its size, its attributes
// and copies, and the input-area link that ends in one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "format/FmtColors.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "interactive/CInputBoxEdit.h"
#include "interactive/TFmtEditNode.h"
#include "interactive/TFmtInputAreaLinkNode.h"
#include "platform/COleDropTarget.h"
#include "platform/Clipboard.h"
#include "platform/WindowLayer.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/FindNodes.h"

namespace qvtest {
namespace {

template <class Base>
class InputBoxTest : public Base {
 protected:
  using Base::dom_;
  using Base::node_;
  TFmtEditNode* Box() {
    auto boxes = All<TFmtEditNode>(node_);
    return boxes.size() == 1 ? boxes[0] : nullptr;
  }
  TFmtEditNode* Create() {
    QVDomNode* made = dom_->createElement("edit-control");
    TFmtNode* node = made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr;
    return dynamic_cast<TFmtEditNode*>(node);
  }
  std::string Value(const char* name) {
    TFmtNode* value = GetRuntimeValue(node_, InternSymbol(name));
    return value ? PlainTextOf(value) : "(none)";
  }
  static std::string Verbatim(const char* text) {
    CString out;
    int column = 0;
    WriteVerbatim(text, out, column, FALSE);
    return std::string(out);
  }
};

using InputBox = InputBoxTest<DocumentTest>;

// Every \x after the box shows its text; an empty text is one blank.
TEST_F(InputBox, TheTextBecomesTheVariablesValue) {
  const struct {
    const char* source;
    const char* shown;
  } rows[] = {
      {"\\inputbox{\\x}{hello} [\\x]", "[hello]"},
      {"\\inputbox{\\x}{} [\\x]", "[ ]"},
      {"\\inputbox[3cm]{ \\x }{two words} [\\x]", "[two words]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    Load(row.source);
    EXPECT_TRUE(errors_.empty());
    EXPECT_NE(Text().find(row.shown), std::string::npos) << Text();
  }
  EXPECT_EQ(Value("x"), "two words");
}

TEST_F(InputBox, WritesItselfBackAndReadsBackToItself) {
  Load("\\inputbox[2in]{\\x}{abc}");
  EXPECT_NE(LaTeX().find("\\inputbox[2in]{\\x}{" + Verbatim("abc") + "}"), std::string::npos) << LaTeX();
  Load("\\inputbox{\\x}{}");
  EXPECT_NE(LaTeX().find("\\inputbox[1in]{\\x}{}"), std::string::npos) << LaTeX();
  // Trailing blanks are not written.
  Load("\\inputbox{\\y}{a b   }");
  EXPECT_NE(LaTeX().find("\\inputbox[1in]{\\y}{" + Verbatim("a b") + "}"), std::string::npos) << LaTeX();
  for (const char* source : {"\\inputbox[2in]{\\x}{abc} tail", "\\inputbox{}{t} z", "\\inputbox{x}{t} z",
                             "{\\inputbox{x}{t} z} w"}) {
    SCOPED_TRACE(source);
    Load(source);
    // A line's end read back is a blank before it.
    auto trimmed = [](std::string text) {
      for (size_t at; (at = text.find(" \n")) != std::string::npos;) text.erase(at, 1);
      return text;
    };
    const std::string once = LaTeX();
    Load(once);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(trimmed(LaTeX()), trimmed(once));
  }
}

// Without its name group the box gives back what it read: the group that
// follows is its text, and the closing brace of an enclosing group still
// closes that group.
TEST_F(InputBox, WithoutANameGroupNothingReadIsLost) {
  Load("{\\bf \\inputbox{x}{t} z} w");
  EXPECT_TRUE(errors_.empty());
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(std::string(Box()->GetEditText()), "x");
  EXPECT_NE(Text().find("t z"), std::string::npos) << Text();
  EXPECT_NE(LaTeX().find("{\\bf"), std::string::npos) << LaTeX();
  // {} is the group of a box without variable.
  Load("\\inputbox{}{t}");
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(std::string(Box()->GetEditText()), "t");
  // A name not closed by its brace: everything comes back.
  Load("\\inputbox{\\x y}{t}");
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(Value("x"), "(none)");
}

// Line count x H high (H: the monospace font at size index 5), the
// baseline a point and the descent above the first line's bottom, the
// width given.
TEST_F(InputBox, IsAsManyMonospaceLinesHighAsItsText) {
  Load("\\inputbox[2in]{\\x}{a}");
  TFmtEditNode* box = Box();
  ASSERT_NE(box, nullptr);
  Show();
  TFmtContext* context = &pass_.Context();
  TSizedFont* font = GetFontTable()->GetMonospaceFamily()->GetFontAtSizeIndex(context, 5);
  ASSERT_NE(font, nullptr);
  const int k = GetFontPreferences()->GetUnitsPerPoint();
  const TFmtExtent& one = box->GetExtent();
  EXPECT_EQ(one.height + one.depth, font->GetHeight());
  EXPECT_EQ(one.depth, k + font->GetDescent());
  TFmtUnitNode twoInches(2, 1, TFmtUnitNode::kIn);
  EXPECT_EQ(one.width, TFmtUnitNode::DeviceValue(&twoInches, context));
  box->SetAttributeValue("edit-text", "a\r\nb");
  box->CommitInputBox(node_);
  EXPECT_EQ(Value("x"), "a\r\nb");
  Show();
  EXPECT_EQ(box->GetExtent().height + box->GetExtent().depth, 2 * font->GetHeight());
  // Drawn, the box is the document's input box.
  ASSERT_EQ(node_->GetInputBoxNodes().size(), 1u);
  EXPECT_EQ(node_->GetInputBoxNodes()[0], box);
}

TEST_F(InputBox, MadeByElementNameWithItsAttributesAndCopies) {
  Load("");
  TFmtEditNode* box = Create();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(node_->GetContentList(), nullptr);
  CString text;
  EXPECT_EQ(std::string(box->GetDescription(text)), "edit input area");
  EXPECT_STREQ(box->GetAttributeValue("visible"), "true");
  EXPECT_STREQ(box->GetAttributeValue("grab-focus"), "false");
  EXPECT_EQ(box->GetAttributeValue("variable"), nullptr);
  EXPECT_TRUE(box->IsEmpty());
  box->SetAttributeValue("variable", "answer");
  box->SetAttributeValue("edit-text", "42");
  box->SetAttributeValue("grab-focus", "true");
  box->SetAttributeValue("visible", "false");
  EXPECT_EQ(std::string(box->GetDescription(text)), "edit input area for \\answer");
  EXPECT_STREQ(box->GetAttributeValue("variable"), "answer");
  EXPECT_STREQ(box->GetAttributeValue("edit-text"), "42");
  EXPECT_STREQ(box->GetAttributeValue("grab-focus"), "true");
  EXPECT_STREQ(box->GetAttributeValue("visible"), "false");
  // Nothing is published before a commit; a hidden box commits when drawn.
  node_->GetContentList()->AppendItem(box);
  EXPECT_EQ(Value("answer"), "(none)");
  Show();
  EXPECT_EQ(Value("answer"), "42");
  EXPECT_TRUE(node_->GetInputBoxNodes().empty());
  // The width is the only child; a copy keeps the box's own fields.
  EXPECT_EQ(box->NextChild(nullptr), box->GetWidth());
  EXPECT_EQ(box->NextChild(box->GetWidth()), nullptr);
  TFmtNodePtr<TFmtEditNode> copy(box->Duplicate());
  EXPECT_EQ(copy->GetVariable(), box->GetVariable());
  EXPECT_EQ(std::string(copy->GetEditText()), "42");
  EXPECT_FALSE(copy->IsVisible());
  EXPECT_NE(copy->GetWidth(), box->GetWidth());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(box));
}

// The input-area link's input box is the edit node that ends its display.
TEST_F(InputBox, EndsTheDisplayOfAnInputAreaLink) {
  QVDomNode* made = dom_->createElement("input-area-link");
  auto* link = dynamic_cast<TFmtInputAreaLinkNode*>(made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr);
  ASSERT_NE(link, nullptr);
  auto* display = new TFmtCompoundNode;
  display->AppendItem(link->BuildButton());
  TFmtEditNode* box = Create();
  ASSERT_NE(box, nullptr);
  display->AppendItem(box);
  link->SetDisplayAndTarget(display, nullptr);
  EXPECT_EQ(link->GetEditNode(), box);
  link->SetFocus(nullptr);
}

// Boxes drawn into a view on the screen.
class InputBoxWindow : public InputBoxTest<ViewDocumentTest> {
 protected:
  // Lays out and draws, then lets the windows paint.
  void Draw() {
    Show();
    qv::PumpMessages();
  }
  CInputBoxEdit* Edit() { return Box() ? Box()->GetEditWindow() : nullptr; }
  HWND Frame() { return Edit() && Edit()->GetFrame() ? Edit()->GetFrame()->m_hWnd : nullptr; }
  std::string WindowText() {
    CString text;
    if (Edit()) Edit()->GetWindowText(text);
    return std::string(text);
  }
  void Key(UINT key, UINT modifiers = 0) {
    qv::PostKey(key, modifiers);
    qv::PumpMessages();
  }
  void Type(const char* text) {
    qv::PostChars(text);
    qv::PumpMessages();
  }
  // The colour of a point of the view as the screen shows it.
  uint32_t PixelAt(int x, int y) {
    const std::string dir = MakeTempDir("qvtest-inputbox-");
    const std::string path = dir + "/view.png";
    uint32_t colour = 0xFFFFFFFF;
    if (qv::SaveWindowAreaAsPng(view_.m_hWnd, path.c_str())) {
      HBITMAP bitmap = qv::LoadBitmapFromPng(path.c_str());
      int width = 0, height = 0, stride = 0;
      const BYTE* bits = bitmap ? qv::BitmapBits(bitmap, &width, &height, &stride) : nullptr;
      if (bits && x < width && y < height) {
        const BYTE* p = bits + y * stride + x * 4;
        colour = RGB(p[2], p[1], p[0]);
      }
      if (bitmap) DeleteObject(bitmap);
    }
    RemoveTree(dir);
    return colour;
  }
};

// The frame over the box's rectangle, the edit filling it with the box's
// text and the edit-control font; both go with the node.
TEST_F(InputBoxWindow, ADrawnBoxIsAnEditInAFrameOverItsPlace) {
  Load("Before \\inputbox[2in]{\\x}{hello} after.");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  HWND frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetParent(frame), view_.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(frame), 4000);
  EXPECT_EQ(GetDlgCtrlID(Edit()->m_hWnd), 4002);
  EXPECT_EQ(DWORD(GetWindowLongPtr(Edit()->m_hWnd, GWL_STYLE)), DWORD(0x500011C4));
  char text[32] = {};
  GetWindowText(frame, text, sizeof text);
  EXPECT_STREQ(text, "EDIT FRAME");
  EXPECT_EQ(WindowText(), "hello");
  EXPECT_EQ(CEditFrameWnd::Count(), 1);
  EXPECT_TRUE(IsWindowVisible(frame));
  // The frame covers the box: its corners from the box's place and size.
  TFmtEditNode* box = Box();
  POINT at{box->GetX(), box->GetY()};
  pass_.Context().LPtoDP(&at, 1);
  RECT placed{};
  GetWindowRect(frame, &placed);
  POINT origin{0, 0};
  ClientToScreen(view_.m_hWnd, &origin);
  EXPECT_EQ(placed.left - origin.x, at.x);
  SIZE size{box->GetExtent().width, box->GetExtent().height + box->GetExtent().depth};
  pass_.Context().LPtoDPSize(&size);
  EXPECT_EQ(placed.right - placed.left, size.cx);
  EXPECT_NEAR(placed.bottom - placed.top, size.cy, 1);
  EXPECT_EQ(SendMessage(Edit()->m_hWnd, WM_GETFONT, 0, 0),
            reinterpret_cast<LRESULT>(static_cast<HFONT>(*GetEditControlFont(&pass_.Context()))));
  // Drawn again, the box keeps its windows.
  CInputBoxEdit* first = Edit();
  Draw();
  EXPECT_EQ(Edit(), first);
  EXPECT_EQ(CEditFrameWnd::Count(), 1);
  // Off the screen (a printed page, qv_tree) nothing is made.
  TFmtNodePtr<TFmtEditNode> copy(box->Duplicate());
  EXPECT_EQ(copy->GetEditWindow(), nullptr);
  Load("\\inputbox{\\y}{t}");
  EXPECT_EQ(CEditFrameWnd::Count(), 0);
  EXPECT_FALSE(IsWindow(frame));
  pass_.Context().m_view = nullptr;
  Draw();
  EXPECT_EQ(Edit(), nullptr);
  EXPECT_EQ(Value("y"), "t");
}

// What the reader types becomes the box's text at Ctrl+Return; Ctrl+A and
// Tab type nothing; the box grows at the next layout.
TEST_F(InputBoxWindow, TypingCommitsAtCtrlReturnAndTheBoxGrows) {
  Load("\\inputbox{\\x}{} [\\x]");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  const TFmtExtent oneLine = Box()->GetExtent();
  Box()->SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), Edit()->m_hWnd);
  Type("a");
  Key('A', MK_CONTROL);
  Key(VK_TAB);
  EXPECT_EQ(WindowText(), "a");
  // The attribute and the variable keep the last commit while typing.
  EXPECT_STREQ(Box()->GetAttributeValue("edit-text"), "");
  EXPECT_EQ(Value("x"), " ");
  Key(VK_RETURN);
  Type("b");
  Key(VK_RETURN, MK_CONTROL);
  EXPECT_EQ(WindowText(), "a\r\nb");
  EXPECT_STREQ(Box()->GetAttributeValue("edit-text"), "a\r\nb");
  EXPECT_EQ(Value("x"), "a\r\nb");
  Draw();
  EXPECT_EQ(Box()->GetExtent().height + Box()->GetExtent().depth, 2 * (oneLine.height + oneLine.depth));
  // Losing the focus commits too.
  Type("c");
  SetFocus(view_.m_hWnd);
  qv::PumpMessages();
  EXPECT_EQ(Value("x"), "a\r\nbc");
}

// A redraw before a commit (a scroll, another window uncovering the view)
// keeps what was typed; a text set through the DOM replaces it.
TEST_F(InputBoxWindow, ARedrawKeepsWhatWasTypedAndNotCommitted) {
  Load("\\inputbox{\\x}{old}");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  Box()->SetFocus(nullptr);
  Key(VK_END);
  Type("er");
  Draw();
  EXPECT_EQ(WindowText(), "older");
  Box()->SetAttributeValue("edit-text", "new");
  EXPECT_EQ(WindowText(), "older");
  Draw();
  EXPECT_EQ(WindowText(), "new");
  // A text set through the DOM and not drawn yet is not overwritten by the
  // window's older one when the box commits.
  Box()->SetAttributeValue("edit-text", "newer");
  Box()->CommitInputBox();
  EXPECT_EQ(Value("x"), "newer");
}

// Ctrl+C, Ctrl+X and Ctrl+V act on the clipboard once each.
TEST_F(InputBoxWindow, ClipboardKeysActOnce) {
  Load("\\inputbox{\\x}{}");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  Box()->SetFocus(nullptr);
  Type("ab");
  Edit()->SetSel(0, -1);
  Key('C', MK_CONTROL);
  Edit()->SetSel(2, 2);
  Key('V', MK_CONTROL);
  EXPECT_EQ(WindowText(), "abab");
  Edit()->SetSel(0, 1);
  Key('X', MK_CONTROL);
  EXPECT_EQ(WindowText(), "bab");
  Key('V', MK_CONTROL);
  EXPECT_EQ(WindowText(), "abab");
}

// "visible" hides and shows both windows at once; a hidden box's draw
// only commits. A repaint of the edit that its node did not ask for hides
// the box until the node draws it again; the reader's own touches do not.
TEST_F(InputBoxWindow, VisibilityAndPaintsTheNodeDidNotAskFor) {
  Load("\\inputbox{\\x}{v}");
  Draw();
  ASSERT_NE(Frame(), nullptr);
  HWND edit = Edit()->m_hWnd;
  Box()->SetAttributeValue("visible", "false");
  EXPECT_FALSE(IsWindowVisible(Frame()));
  EXPECT_FALSE(IsWindowVisible(edit));
  Draw();
  EXPECT_FALSE(IsWindowVisible(Frame()));
  Box()->SetAttributeValue("visible", "true");
  qv::PumpMessages();
  EXPECT_TRUE(IsWindowVisible(Frame()));
  EXPECT_TRUE(IsWindowVisible(edit));
  // A click in the box and the focus it takes keep it shown.
  qv::PostClick(edit, POINT{3, 3});
  qv::PumpMessages();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_TRUE(IsWindowVisible(edit));
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_FALSE(IsWindowVisible(Frame()));
  Draw();
  EXPECT_TRUE(IsWindowVisible(edit));
  // The grab-focus request of a box with windows is met at once.
  SetFocus(view_.m_hWnd);
  Box()->SetAttributeValue("grab-focus", "true");
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_STREQ(Box()->GetAttributeValue("grab-focus"), "false");
}

// The edit shows the EditBox colours through one shared brush, made again
// with the current colour after ResetInputBoxBrush.
TEST_F(InputBoxWindow, TheEditShowsTheEditBoxColours) {
  const COLORREF saved = GetStyleBackground(kColorEditBox);
  Load("\\inputbox[2in]{\\x}{}\\inputbox[2in]{\\y}{}");
  Draw();
  ASSERT_EQ(All<TFmtEditNode>(node_).size(), 2u);
  EXPECT_EQ(CEditFrameWnd::Count(), 2);
  TFmtEditNode* box = All<TFmtEditNode>(node_)[0];
  RECT placed{};
  GetWindowRect(box->GetEditWindow()->GetFrame()->m_hWnd, &placed);
  POINT inside{placed.left + 20, placed.top + 2};
  ScreenToClient(view_.m_hWnd, &inside);
  EXPECT_EQ(PixelAt(inside.x, inside.y), saved & 0xFFFFFF);
  SetStyleBackground(kColorEditBox, RGB(10, 200, 30));
  Draw();
  EXPECT_EQ(PixelAt(inside.x, inside.y), saved & 0xFFFFFF);
  ResetInputBoxBrush();
  Draw();
  EXPECT_EQ(PixelAt(inside.x, inside.y), RGB(10, 200, 30));
  SetStyleBackground(kColorEditBox, saved);
  ResetInputBoxBrush();
}

// The view goes first (the browser destroyed its window): the next draw
// into another view makes the windows again there.
TEST_F(InputBoxWindow, AnotherViewGetsWindowsOfItsOwn) {
  Load("\\inputbox{\\x}{kept}");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  Box()->SetFocus(nullptr);
  Key(VK_END);
  Type("!");
  view_.DestroyWindow();
  EXPECT_EQ(Value("x"), "kept!");
  MakeView();
  Draw();
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(GetParent(Frame()), view_.m_hWnd);
  EXPECT_EQ(WindowText(), "kept!");
}

// Text dropped on the box replaces its selection and takes the focus; the
// block is read within its size, up to its first zero, and no further.
TEST_F(InputBoxWindow, DroppedTextReplacesTheSelection) {
  Load("\\inputbox[2in]{\\x}{abcd}");
  Draw();
  ASSERT_NE(Edit(), nullptr);
  Edit()->SetSel(1, 3);
  POINT inside{4, 4};
  ClientToScreen(Edit()->m_hWnd, &inside);
  COleDataObject offered;
  offered.Add(CF_TEXT, std::string("XY\0hidden", 9));
  EXPECT_EQ(qv::DropData(inside, offered), DROPEFFECT_COPY);
  EXPECT_EQ(WindowText(), "aXYd");
  EXPECT_EQ(GetFocus(), Edit()->m_hWnd);
  // Ten megabytes without a zero: read to the block's end (the edit keeps
  // what its limit allows).
  Edit()->LimitText(1000);
  COleDataObject large;
  large.Add(CF_TEXT, std::string(10 << 20, 'Q'));
  EXPECT_EQ(qv::DropData(inside, large), DROPEFFECT_COPY);
  EXPECT_EQ(WindowText().size(), 1000u);
  // Data without text is refused and changes nothing.
  COleDataObject other;
  other.Add(49999, "not text");
  const std::string before = WindowText();
  EXPECT_EQ(qv::DropData(inside, other), DROPEFFECT_NONE);
  EXPECT_EQ(WindowText(), before);
  // The target goes with the box.
  HWND edit = Edit()->m_hWnd;
  Load("");
  EXPECT_EQ(qv::DropTargetOf(edit), nullptr);
}

// Boxes at the ends of their range drawn into a view: as wide as a
// dimension goes, thousands of lines high, of no width and of a negative
// width. The first two get windows; none breaks anything.
TEST_F(InputBoxWindow, BoxesAtTheEndsOfTheirRange) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "line\r\n";
  const struct {
    const char* source;
    const char* text;
    bool shown;
  } rows[] = {
      {"\\inputbox[16383pt]{\\a}{wide}", nullptr, true},
      {"\\inputbox{\\d}{tall}", lines.c_str(), true},
      {"\\inputbox[0pt]{\\b}{none}", nullptr, false},
      {"\\inputbox[-5in]{\\c}{back}", nullptr, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    Load(row.source);
    ASSERT_NE(Box(), nullptr);
    if (row.text) {
      Box()->SetAttributeValue("edit-text", row.text);
      Box()->CommitInputBox();
    }
    Draw();
    Draw();
    if (row.shown) EXPECT_NE(Edit(), nullptr);
    if (row.text) EXPECT_EQ(Box()->GetLineCount(), 5001);
  }
  Load("");
  EXPECT_EQ(CEditFrameWnd::Count(), 0);
}

}  // namespace
}  // namespace qvtest
