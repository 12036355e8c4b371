// The scopes of the format context's state: a routine that throws in the
// middle of drawing leaves the pass in the group, font, colour, size, case
// and math style it had before, whatever encloses it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/SymbolTable.h"
#include "format/FmtColors.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFontFamily.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

void FixedExtent(TFmtNode* node, int, TFmtContext*) { node->GetExtent().Set(10, 2, 30); }

// Changes every piece of the group state it can reach, then fails.
void ThrowingDraw(TFmtNode*, int, TFmtContext* context) {
  SetCurrentTextColor(context, RGB(0, 200, 0));
  context->SetMathStyle(kStyleScriptScript);
  context->SetCaseMode(kCaseUpper);
  SetCurrentSizeIndex(0);
  if (TFontFamily* table = GetFontTable())
    if (TFontFamily* sans = table->GetSansSerifFamily()) sans->MakeCurrent(context);
  throw std::runtime_error("draw failed");
}

struct ContextState {
  int groups;
  COLORREF colour;
  int mathStyle;
  int caseMode;
  int sizeIndex;
  TFontFamily* family;

  static ContextState Of(TFmtContext* context) {
    TFontFamily* table = GetFontTable();
    return {context->GetGroupDepth(),  GetCurrentTextColor(context), GetCurrentMathStyle(),
            context->GetCaseMode(),    GetCurrentSizeIndex(),         table ? table->GetCurrentFamily() : nullptr};
  }
};

TEST(ContextScopes, AThrowingDrawLeavesTheStateAsItWas) {
  RegisterExtentAndDraw("qvthrowingdraw", FixedExtent, ThrowingDraw);
  // Each encloses the failing node in other routines and nodes that open a
  // group or a math style around what they draw.
  const char* const documents[] = {
      "\\colorbox{red}{a \\qvthrowingdraw}",     // a coloured box's group
      "\\fbox{\\qvthrowingdraw}",               // a frame's group
      "\\mathbf{\\qvthrowingdraw}",             // a family argument's group
      "\\uppercase{\\qvthrowingdraw}",          // a case change's group
      "$\\frac{\\qvthrowingdraw}{b}$",          // a formula, a fraction's style
      "$\\sqrt[\\qvthrowingdraw]{x}$",          // a root's index style
      "$x^{\\qvthrowingdraw}$",                 // the script style
      "$\\stackrel{\\qvthrowingdraw}{=}$",      // a stacked relation's style
      "$\\overline{\\mathrm{\\qvthrowingdraw}}$"  // nested groups
  };
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    FormatPass pass;
    TFmtContext* context = &pass.Context();
    pass.Begin(nullptr);
    TFmtNode* root = tree.root.get();
    root->SetPosition(20, -60);
    root->ComputeExtent(context);
    const ContextState before = ContextState::Of(context);
    EXPECT_THROW(root->Draw(context), std::runtime_error);
    const ContextState after = ContextState::Of(context);
    EXPECT_EQ(after.groups, before.groups);
    EXPECT_EQ(after.colour, before.colour);
    EXPECT_EQ(after.mathStyle, before.mathStyle);
    EXPECT_EQ(after.caseMode, before.caseMode);
    EXPECT_EQ(after.sizeIndex, before.sizeIndex);
    EXPECT_EQ(after.family, before.family);
  }
}

}  // namespace
}  // namespace qvtest
