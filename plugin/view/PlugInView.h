// The view of a plug-in document. It takes over the window the browser
// gives the instance (subclassing it), reads the document at the first
// paint, lays it out and draws it, sends status texts to the browser's
// status line, greys the document menu's commands that cannot run, and
// prints the document (the print command, also for the browser's
// NPP_Print).
// Four event switches decide whether its own handling of focus, key,
// mouse-button and mouse-move events runs; Java listeners hear of the
// events either way.
#pragma once

#include <functional>

#include "plugin/view/GenericView.h"
#include "plugin/java/JavaNatives.h"
#include "plugin/view/PlugInWindowDocument.h"

class CQuorvexPlugInDocument;

// The print command and its two platform twins.
constexpr UINT ID_PLUGIN_PRINT = 32790;
// The topic commands of the document's context menu.
constexpr UINT ID_TOPIC_ABOVE = 32775;
constexpr UINT ID_TOPIC_NEXT = 32777;
constexpr UINT ID_TOPIC_PREVIOUS = 32779;
// The Options, Document properties and About commands of the document's
// context menu.
constexpr UINT ID_DOCUMENT_OPTIONS = 32778;
constexpr UINT ID_DOCUMENT_PROPERTIES = 32789;
constexpr UINT ID_DOCUMENT_ABOUT = 57664;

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

  enum EventSwitch { kFocusEvents, kKeyEvents, kMouseButtonEvents, kMouseMoveEvents, kEventSwitchCount };

  CQuorvexPlugInView() = default;
  ~CQuorvexPlugInView() override;

  // Binds the document; the caret path of the one before goes.
  void SetDocument(CQuorvexPlugInDocument* document);
  CQuorvexPlugInDocument* GetPlugInDocument() const { return document_; }

  IDocumentTree* GetDocumentTree() override;
  TFmtContext_Win* GetFormatContext() override;
  // The activation counts as the document's: a read asked for while it
  // runs waits until it returns, and an instance the browser ended
  // meanwhile goes then, with this view.
  int ActivateNode(TFmtNode* node, UINT extra) override;

  // 1 (the start) lets the view's own handling of those events run; at 0
  // only the Java listeners hear of them.
  int GetEventSwitch(EventSwitch which) const { return which < kEventSwitchCount ? switches_[which] : 0; }
  void SetEventSwitch(EventSwitch which, int on) {
    if (which < kEventSwitchCount) switches_[which] = on ? 1 : 0;
  }

  // Takes over the browser's window and makes the tooltip; 1 on success
  // (0 when the window could not be taken or the tooltip not made). The
  // view answers the host's questions about the window's document
  // (platform/WindowDocument.h) while it has the window.
  int SubclassBrowserWindow(HWND window);

  // The Java listeners' counts and the add-in instances made from Java.
  java::TJavaListeners& JavaListeners() { return javaListeners_; }
  // Node lists for Java, as ids, made by the document for the current
  // event: the nodes from the top down to the one under the device point
  // (the caret moves there); the items of every range of the selection (0
  // when it is empty). Both end when the view's next event is sent.
  uint32_t NodeListAtPoint(POINT device);
  uint32_t SelectionNodeList();
  // Ends the lists made for the last event.
  void FreeEventLists();
  // The body is about to be replaced: what the view keeps of it goes, and
  // the last event's lists are emptied (a listener that reloads the
  // document and then reads them finds no node).
  void ForgetBodyPointers() override;

  // The browser's status line (through the instance), when there is one.
  void SetStatusText(const char* text) override;
  // Lays the document out (when it asks for it) and sets the scroll sizes;
  // a null context means a window context prepared for the purpose. A
  // printer's context lays the document out for the page and leaves the
  // window's scroll bars alone.
  void UpdateScrollSizes(CDC* dc) override;

  // The print command: the platform's print command with the bound document
  // as the view's document and the view as the main window while it runs;
  // a failure is told in a message box. Direct printing uses the default
  // printer without asking when there is one.
  void PrintCommand(BOOL direct = FALSE);
  // The print preview, with the bound document kept as for printing; Print
  // pressed in it runs the print command once the preview has closed.
  void PreviewCommand();

  // The document's menu (menu 119): the topic commands are greyed when the
  // document names no such topic, Copy when the selection is empty; 0. A
  // menu node's own menu is left as it is (1); any other node's: 0.
  int TrackContextMenu(CContextMenuInfo* menu) override;

  void OnDraw(CDC* dc) override;

  // A size in the document's logical units as device pixels (both values
  // made positive) on the view's window context prepared for drawing; the
  // measuring calls and the document's properties give sizes this way.
  SIZE LogicalToDeviceSize(SIZE size);

  // Follows a link to another document through the browser: a topic
  // address ("pseudo:nextTopic" and kin) stands for the document's topic,
  // expanded once; the rest is resolved against the document's address.
  // Only http, https and file addresses are opened; the label waits in the
  // bookmark for the new document. A script address (javascript:) goes to
  // the browser unresolved, for the page's own frame, only from a document
  // of the page's own origin (a full page or inline text). TRUE when the
  // browser was asked.
  BOOL NavigateToLink(const char* target, const char* label, const char* frame) override;

 protected:
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnRButtonDown(UINT flags, POINT point) override;
  void OnRButtonUp(UINT flags, POINT point) override;
  void OnRButtonDblClk(UINT flags, POINT point) override;
  void OnMButtonDown(UINT flags, POINT point) override;
  void OnMButtonUp(UINT flags, POINT point) override;
  void OnMButtonDblClk(UINT flags, POINT point) override;
  void OnContextMenu(CWnd* wnd, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnSetFocus(CWnd* oldFocus) override;
  void OnKillFocus(CWnd* newFocus) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void PostNcDestroy() override;

 private:
  BOOL Navigate(const char* target, const char* label, const char* frame, bool expanded);
  // Runs a printing step (the print command, the preview) with the bound
  // document read and kept alive: an instance the browser destroys while a
  // dialog waits is deleted, with this view, once the step ends. A failure
  // is told. True when the step ran through and the view lives on.
  bool WhilePrinting(const std::function<void()>& step);
  bool On(EventSwitch which) const { return switches_[which] != 0; }
  // The Java events of the handlers.
  void SendJavaMouse(int event, UINT flags, POINT point, int button, int clicks, bool nodes, bool selection);
  void SendJavaKey(int event, int modifiers, int code);
  void SendJavaPlain(int event);
  // Clears the pointer-inside flag, releases the capture and sends
  // mouseExited at the client point; nothing when the pointer was outside.
  void PointerLeft(POINT client);

  CQuorvexPlugInDocument* document_ = nullptr;
  int switches_[kEventSwitchCount] = {1, 1, 1, 1};
  java::TJavaListeners javaListeners_;
  unsigned m_paints = 0;  // paints begun, nested ones included
  CPlugInWindowDocument m_windowDocument{this};
};
