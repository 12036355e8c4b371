// The windows of an input box (\inputbox): a multi-line edit control in a
// frame window, both children of the view the document is drawn in, placed
// over the box's place in the text by the node's draw.
//
// The frame ("EDIT FRAME") colours the edit with the "EditBox" colours
// through one brush shared by every frame of the process, made on first use
// and deleted with the last frame or by ResetInputBoxBrush when the colour
// changes. The edit commits its text to the node on Ctrl+Return and when it
// loses the focus.
//
// The edit paints only when its node has just drawn it or the reader has
// just touched it (a key, a click, a change of focus): a box repainted by
// anything else has been left behind by a layout that moved or dropped it,
// so it hides until its node draws it again.
#pragma once

#include <memory>

#include "platform/CControls.h"
#include "platform/COleDropTarget.h"
#include "platform/CWnd.h"

class CInputBoxEdit;
class TFmtEditNode;

// Text dropped on the edit replaces its selection. The dropped block is
// read within its size, up to its first zero: nothing past the data is
// ever read, whatever the source put there.
class CEditDropTarget : public COleDropTarget {
 public:
  explicit CEditDropTarget(CInputBoxEdit* edit) : edit_(edit) {}
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point) override;

 private:
  CInputBoxEdit* edit_;
};

class CEditFrameWnd : public CWnd {
 public:
  explicit CEditFrameWnd(CInputBoxEdit* edit);
  ~CEditFrameWnd() override;

  // The number of edit frames the process holds.
  static int Count();

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSetFocus(CWnd* oldFocus) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  void OnPaint() override;

 private:
  CInputBoxEdit* edit_;
};

class CInputBoxEdit : public CEdit {
 public:
  // Control ids of the frame and of the edit in it.
  static constexpr UINT kFrameId = 4000;
  static constexpr UINT kEditId = 4002;

  explicit CInputBoxEdit(TFmtEditNode* node);
  // Destroys both windows without committing: the node is going.
  ~CInputBoxEdit() override;

  // The frame as a visible child of the view at the device rectangle and
  // the edit filling it. False when a window could not be made.
  BOOL CreateWindows(CWnd* view, const RECT& rect);
  CEditFrameWnd* GetFrame() const { return frame_.get(); }

  // The next paint is the node's own.
  void AllowPaint() { paintAllowed_ = true; }
  // The frame at the rectangle, the edit filling it, both shown.
  void Place(const RECT& rect);
  // Shows or hides both windows at once.
  void ShowBoth(bool show);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newFocus) override;
  void OnSetFocus(CWnd* oldFocus) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnPaint() override;

 private:
  static constexpr int kNoLineCount = -1;

  int LineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  void RecordLineCount();
  // Keeps every line in view while the layout has not grown the box yet.
  void CheckLines();

  TFmtEditNode* node_;
  std::unique_ptr<CEditFrameWnd> frame_;
  bool paintAllowed_ = false;
  int recordedLines_ = kNoLineCount;
  CEditDropTarget dropTarget_{this};
};

// Deletes the shared EditBox brush, so that the next colouring of an edit
// frame makes it with the current colour.
void ResetInputBoxBrush();
