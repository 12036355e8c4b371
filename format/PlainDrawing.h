// A printed page and its preview show the document as it is written: the
// selection, the highlight of found text and the focus frame of a note
// belong to the screen. While a TFmtPlainDrawing that is on lives, nodes
// draw without them; the states themselves stay as they are.
#pragma once

class TFmtPlainDrawing {
 public:
  explicit TFmtPlainDrawing(bool on);
  ~TFmtPlainDrawing();
  TFmtPlainDrawing(const TFmtPlainDrawing&) = delete;
  TFmtPlainDrawing& operator=(const TFmtPlainDrawing&) = delete;

  // True while drawing leaves the screen's states out.
  static bool Active();

 private:
  bool m_on;
};
