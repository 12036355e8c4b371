// The view of a plug-in document. It takes over the window the browser
// gives the instance (subclassing it), reads the document at the first
// paint, lays it out and draws it in logical units (one inch is 72 x k
// units, y upwards) on the page colour or the standard background colour,
// scrolls by its scroll bar and the scroll keys, and sends status texts to
// the browser's status line.
#pragma once

#include "platform/CView.h"

class CQuorvexPlugInDocument;

class CQuorvexPlugInView : public CScrollView {
 public:
  // Shows the wait cursor while it lives.
  class BusyCursor {
   public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

   private:
    HCURSOR previous_;
  };

  CQuorvexPlugInView() = default;
  ~CQuorvexPlugInView() override;

  void SetDocument(CQuorvexPlugInDocument* document) { document_ = document; }
  CQuorvexPlugInDocument* GetPlugInDocument() const { return document_; }

  // Takes over the browser's window; 1 on success.
  int SubclassBrowserWindow(HWND window);

  // The browser's status line (through the instance), when there is one.
  void SetStatusText(const char* text);
  // Lays the document out (when it asks for it) and sets the scroll sizes;
  // a null context means a window context prepared for the purpose.
  void UpdateScrollSizes(CDC* dc);
  // A read replaces the body: whatever the view keeps that points into it
  // goes first.
  void ForgetBodyPointers();

  void OnDraw(CDC* dc) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

  // The background: the document's page colour, else the standard one.
  COLORREF BackgroundColour() const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void PostNcDestroy() override;

 private:
  CQuorvexPlugInDocument* document_ = nullptr;
};
