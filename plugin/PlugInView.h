// The view of a plug-in document. It takes over the window the browser
// gives the instance (subclassing it), reads the document at the first
// paint, lays it out and draws it, sends status texts to the browser's
// status line, and prints the document (the print command, also for the
// browser's NPP_Print).
#pragma once

#include "plugin/GenericView.h"

class CQuorvexPlugInDocument;

// The print command and its two platform twins.
constexpr UINT ID_PLUGIN_PRINT = 32790;

class CQuorvexPlugInView : public CQuorvexGenericView {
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

  IDocumentTree* GetDocumentTree() override;
  TFmtContext_Win* GetFormatContext() override;

  // Takes over the browser's window and makes the tooltip; 1 on success
  // (0 when the window could not be taken or the tooltip not made).
  int SubclassBrowserWindow(HWND window);

  // The browser's status line (through the instance), when there is one.
  void SetStatusText(const char* text) override;
  // Lays the document out (when it asks for it) and sets the scroll sizes;
  // a null context means a window context prepared for the purpose. A
  // printer's context lays the document out for the page and leaves the
  // window's scroll bars alone.
  void UpdateScrollSizes(CDC* dc) override;
  // A read replaces the body: whatever the view keeps that points into it
  // goes first.
  void ForgetBodyPointers();

  // The print command: the platform's print command with the bound document
  // as the view's document and the view as the main window while it runs;
  // a failure is told in a message box. Direct printing uses the default
  // printer without asking when there is one.
  void PrintCommand(BOOL direct = FALSE);

  void OnDraw(CDC* dc) override;

 protected:
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CQuorvexPlugInDocument* document_ = nullptr;
};
