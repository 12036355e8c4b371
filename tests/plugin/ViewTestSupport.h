// The plug-in's view on a window of its own, headless, over a document
// whose tree is the test tree (tests/support/TestDocumentTree.h): a row of
// 20-pixel boxes from pixel (12, 12), leaf i centred at (22 + 20 i, 22).
// Input is posted as a person gives it and delivered before the helpers
// return; the test clock moves a second after each press, so that two
// clicks never make a double click unless a test asks for one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "format/Selection.h"
#include "platform/WindowLayer.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/TestDocumentTree.h"

namespace qvtest {

class PlugInViewTest : public ::testing::Test {
 protected:
  // The document's tree: the test tree (the default), or the plug-in's own
  // tree of a document node, read from TeX (tree_ stays null).
  virtual bool UsesTestTree() const { return true; }

  void SetUp() override;
  void TearDown() override;

  // Reads the text into the document (as its inline TeX) and paints.
  void Load(const char* text);
  void Settle() { qv::PumpMessages(); }

  // The client point of leaf i (0 first) of the row.
  static POINT At(int i) { return POINT{22 + 20 * i, 22}; }
  POINT Screen(POINT client) const;
  void Click(POINT client, UINT modifiers = 0);
  void DoubleClick(POINT client);
  void RightClick(POINT client);
  // Down at the first point, moves through the others with the button
  // held; the release only when asked.
  void Press(POINT client, UINT modifiers = 0);
  void MoveHeld(POINT client);
  void Release(POINT client);

  TTestDocumentTree& Tree() { return *tree_; }
  CSelection& Selection() { return *tree_->GetSelection(); }
  // The letters (groups by name) of the selected nodes among the body's
  // items and their items, in order; highlighted ones likewise.
  std::string Selected();
  std::string Highlighted();
  // The items of every range, a range a word.
  std::string Ranges();

  std::unique_ptr<TestDocumentTreeFactory> factory_;
  HWND frame_ = nullptr;
  HWND host_ = nullptr;
  std::unique_ptr<CQuorvexPlugInDocument> document_;
  CQuorvexPlugInView* view_ = nullptr;
  TTestDocumentTree* tree_ = nullptr;
};

}  // namespace qvtest
