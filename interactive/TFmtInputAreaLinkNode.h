// The input-area link: a block of its own whose display is a button, then
// other material, ending in an input box; it keeps two further lists of
// nodes. No command makes one; the class registry does (the DOM element
// "input-area-link") and copies do. It says "Input area link", stands apart
// from the text by half a font height above and below, and an activation
// is the base's (handled when enabled).
//
// The button is an item of the display, not a child of its own: a walk
// over the link meets it once, inside the display.
#pragma once

#include "format/TFmtLinkNode.h"

class TFmtCompoundNode;
class TFmtGenericArgumentedNode;

class TFmtInputAreaLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtInputAreaLinkNode)
 public:
  TFmtInputAreaLinkNode();
  // The flag, copies of both lists, and the copy's own button (its
  // display's first item when that is a generic argumented node).
  TFmtInputAreaLinkNode(const TFmtInputAreaLinkNode& source);
  ~TFmtInputAreaLinkNode() override;

  XObject* Clone() const override;
  TFmtInputAreaLinkNode* Duplicate() override;

  // A new button (\buttonbox{\phantom{g}}), recorded as the button; the
  // caller places it in the display.
  virtual TFmtGenericArgumentedNode* BuildButton();
  TFmtGenericArgumentedNode* GetButton() const { return m_button; }
  // The two lists; the link owns them.
  TFmtCompoundNode* GetFirstList() const { return m_first; }
  TFmtCompoundNode* GetSecondList() const { return m_second; }
  // The display's last item when it is an input box, else null.
  TFmtNode* GetEditNode() const;

  int GetSpaceAbove() override;
  int GetSpaceBelow() override;
  CString& GetDescription(CString& text) override;
  BOOL IsBlockLevel() override { return TRUE; }
  void SetFocus(CWnd* window) override;
  // Display and target, then the two lists, each when there and not empty.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;

 private:
  BYTE m_flag = 0;
  TFmtGenericArgumentedNode* m_button = nullptr;  // an item of the display
  TFmtCompoundNode* m_first = nullptr;
  TFmtCompoundNode* m_second = nullptr;
};
