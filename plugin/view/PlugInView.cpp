#include "plugin/view/PlugInView.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <new>

#include "format/ContextMenuInfo.h"
#include "format/Selection.h"
#include "format/TFmtContext.h"
#include "format/TFmtNode.h"
#include "format/TFontPreferences.h"
#include "plugin/java/JavaEvents.h"
#include "format/NodePath.h"
#include "core/XObject.h"
#include "core/XNodeList.h"
#include "core/XDocument.h"
#include "core/HandleRegistry.h"
#include "core/HostServices.h"
#include "core/TUrl.h"
#include "platform/CMenu.h"
#include "plugin/dialogs/AboutSheet.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/dialogs/OptionsSheet.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"

namespace {

// The Edit popup of the document's menu, where Copy is.
constexpr int kEditPopupPosition = 4;

void ShowPrintFailure() {
  CString text, address;
  if (!text.LoadString(32791))
    text =
        "A problem was encountered when trying to print your document. You might try using another printer or "
        "upgrading your Windows printer driver. If this fails, send email to ";
  address.LoadString(32792);
  AfxMessageBox(text + address, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CQuorvexPlugInView::BusyCursor::BusyCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

CQuorvexPlugInView::BusyCursor::~BusyCursor() { SetCursor(previous_); }

CQuorvexPlugInView::~CQuorvexPlugInView() {
  ReleaseAcquiredDC();
  FreeEventLists();
  if (document_ && document_->GetView() == this) document_ = nullptr;
}

void CQuorvexPlugInView::SetDocument(CQuorvexPlugInDocument* document) {
  ReleaseAcquiredDC();
  document_ = document;
  ForgetBodyPointers();
}

IDocumentTree* CQuorvexPlugInView::GetDocumentTree() { return document_ ? document_->GetTree() : nullptr; }

TFmtContext_Win* CQuorvexPlugInView::GetFormatContext() {
  return document_ ? document_->GetFormatContext() : nullptr;
}

int CQuorvexPlugInView::SubclassBrowserWindow(HWND window) {
  if (!SubclassWindow(window)) {
    m_windowDocument.AnswerFor(nullptr);
    return 0;
  }
  m_windowDocument.AnswerFor(window);
  // The view sets the cursor itself.
  SetClassLongPtr(window, GCL_HCURSOR, 0);
  // A tooltip made for an earlier window of another top-level window goes:
  // the new one belongs to this window's.
  if (m_toolTip.m_hWnd && ::GetWindow(m_toolTip.m_hWnd, GW_OWNER) != ::GetAncestor(window, GA_ROOT))
    m_toolTip.DestroyWindow();
  return CreateToolTip() ? 1 : 0;
}

void CQuorvexPlugInView::PostNcDestroy() {
  // The browser destroyed its window while the view still had it: the view
  // stays with its document, which deletes it.
}

void CQuorvexPlugInView::SetStatusText(const char* text) {
  if (document_ && document_->GetInstance()) NPN_Status(document_->GetInstance(), text);
}

void CQuorvexPlugInView::UpdateScrollSizes(CDC* dc) {
  if (!document_) return;
  IDocumentTree* tree = document_->GetTree();
  TFmtContext_Win* context = document_->GetFormatContext();
  if (dc && dc->IsPrinting()) {
    if (tree && context) {
      BusyCursor busy;
      tree->Layout(*context);
    }
    return;
  }
  if (m_bInsideUpdate || !m_hWnd) return;
  KeepFormatContextDC kept(context);
  CClientDC own(this);
  if (!dc) {
    OnPrepareDC(&own);
    dc = &own;
  }
  SIZE client, bars;
  GetTrueClientSize(client, bars);
  const int usableW = client.cx - bars.cx, usableH = client.cy - 2 * bars.cy;
  const int margin = GetFontPreferences() ? GetFontPreferences()->GetPageMargin() : 18;
  TFmtExtent extent;
  if (tree && context) {
    BusyCursor busy;
    extent = tree->Layout(*context);
  }
  // A document may lay out as wide or tall as the int range (a glue of
  // 10^20 points): the sums run in 64 bits and stand at the range's edge.
  const int64_t margins = 2 * int64_t(margin);
  POINT total[2] = {{0, 0},
                    {SaturatedToInt(margins + extent.width),
                     SaturatedToInt(margins + int64_t(extent.height) + extent.depth)}};
  dc->LPtoDP(total, 2);
  const SIZE device{std::abs(total[1].x - total[0].x), std::abs(total[1].y - total[0].y)};
  SetScrollSizes(MM_TEXT, device, SIZE{MulDiv(usableW, 9, 10), MulDiv(usableH, 9, 10)},
                 SIZE{MulDiv(usableW, 1, 10), MulDiv(usableH, 1, 10)});
}

SIZE CQuorvexPlugInView::LogicalToDeviceSize(SIZE size) {
  // The format context keeps its own context: this one is for the sum only.
  KeepFormatContextDC kept(GetFormatContext());
  CClientDC dc(this);
  OnPrepareDC(&dc);
  // Two corners, not the size itself: y grows upwards in logical units,
  // and a size converted on its own would lose the sign of the scale.
  POINT corner[2] = {{0, 0}, {size.cx, size.cy}};
  dc.LPtoDP(corner, 2);
  return SIZE{std::abs(corner[1].x - corner[0].x), std::abs(corner[1].y - corner[0].y)};
}

void CQuorvexPlugInView::OnPaint() {
  CPaintDC dc(this);
  if (!document_) return;
  if (!document_->IsLoaded()) {
    // A read ends by painting the window itself (it invalidates and
    // updates); drawing again here would draw the same text twice over,
    // which antialiased glyphs show as darker ink.
    const unsigned paintsBefore = m_paints;
    ++m_paints;
    if (!document_->LoadDocument() || m_paints != paintsBefore + 1) return;
  } else {
    ++m_paints;
  }
  if (document_->CheckPendingRequests()) {
    Invalidate(TRUE);
    return;
  }
  // The paint context is the format context's for this pass only.
  KeepFormatContextDC kept(GetFormatContext());
  OnPrepareDC(&dc);
  if (document_->GetTree() && document_->GetTree()->GetRecomposeMode() != 0) UpdateScrollSizes(&dc);
  // A document opened by following a link to one of its labels shows
  // that label once it is laid out.
  if (!document_->GetBookmarkLabel().IsEmpty() && document_->GetTree()) {
    if (TFmtNode* node = document_->GetTree()->FindLabel(document_->GetBookmarkLabel()))
      SetScrollTarget(node, TRUE);
    document_->SetBookmarkLabel(nullptr);
  }
  OnDraw(&dc);
  if (m_scrollTarget) {
    ScrollToTarget(&dc);
    Invalidate(TRUE);
  }
}

void CQuorvexPlugInView::OnDraw(CDC* dc) {
  if (!document_ || !document_->GetTree() || !document_->GetFormatContext()) return;
  TFmtContext_Win* context = document_->GetFormatContext();
  context->SetDC(dc);
  document_->GetTree()->Draw(*context);
}

BOOL CQuorvexPlugInView::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_PLUGIN_PRINT:
    case ID_FILE_PRINT:
      PrintCommand(FALSE);
      return TRUE;
    case ID_FILE_PRINT_DIRECT:
      PrintCommand(TRUE);
      return TRUE;
    case ID_FILE_PRINT_PREVIEW:
      PreviewCommand();
      return TRUE;
    case ID_DOCUMENT_OPTIONS:
      ShowOptionsSheet();
      return TRUE;
    case ID_DOCUMENT_PROPERTIES:
      ShowDocumentPropertiesSheet(this);
      return TRUE;
    case ID_DOCUMENT_ABOUT:
      ShowAboutSheet();
      return TRUE;
    case ID_TOPIC_ABOVE:
    case ID_TOPIC_NEXT:
    case ID_TOPIC_PREVIOUS: {
      IDocumentTree* tree = GetDocumentTree();
      const auto topic = LOWORD(wParam) == ID_TOPIC_ABOVE  ? IDocumentTree::Topic::kAbove
                         : LOWORD(wParam) == ID_TOPIC_NEXT ? IDocumentTree::Topic::kNext
                                                           : IDocumentTree::Topic::kPrevious;
      if (!tree || !NavigateToLink(tree->GetTopicUrl(topic), nullptr, "_self")) ::MessageBeep(MB_ICONEXCLAMATION);
      return TRUE;
    }
  }
  return CQuorvexGenericView::OnCommand(wParam, lParam);
}

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) {
  return ::strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Only addresses a browser opens as documents leave the plug-in: web pages
// and local files, and mail addresses, which the browser hands to the
// reader's mail program to write a message. Other schemes may start
// programs of the machine or run script (vbscript:, data: pages); script
// addresses have a rule of their own (Navigate).
bool IsMailScheme(const CString& scheme) { return scheme.CompareNoCase("mailto") == 0; }

bool AllowedScheme(const CString& scheme) {
  return scheme.CompareNoCase("http") == 0 || scheme.CompareNoCase("https") == 0 ||
         scheme.CompareNoCase("file") == 0 || IsMailScheme(scheme);
}

// The scheme the text names itself (letters, digits, "+", "-", "." before
// the first ":"), empty for a relative reference.
CString SchemeOf(const char* text) {
  const char* c = text;
  if (!std::isalpha(static_cast<unsigned char>(*c))) return CString();
  while (std::isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '-' || *c == '.') ++c;
  return *c == ':' ? CString(std::string(text, c).c_str()) : CString();
}

bool HasControlCharacters(const char* text) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return true;
  return false;
}

bool MayOpen(const CString& url) {
  return !HasControlCharacters(url) && AllowedScheme(TUrl(url).GetScheme()) && AllowedScheme(SchemeOf(url));
}

// Whether the address names a file of this machine, however it spells the
// scheme ("file:/x" too).
bool NamesLocalFile(const CString& url) {
  return IsFileUrl(url) || TUrl(url).GetScheme().CompareNoCase("file") == 0 || SchemeOf(url).CompareNoCase("file") == 0;
}

}  // namespace

BOOL CQuorvexPlugInView::NavigateToLink(const char* target, const char* label, const char* frame) {
  return Navigate(target, label, frame, false);
}

BOOL CQuorvexPlugInView::Navigate(const char* target, const char* label, const char* frame, bool expanded) {
  if (!frame || !*frame) frame = "_self";
  if (!target || !*target || !document_ || !document_->GetTree()) return FALSE;
  IDocumentTree* tree = document_->GetTree();
  // A topic address names the topic the document gives; it is expanded
  // once, so a topic that is itself a topic address ends here.
  static const struct {
    const char* prefix;
    IDocumentTree::Topic topic;
  } topics[] = {{"pseudo:aboveTopic", IDocumentTree::Topic::kAbove},
                {"pseudo:nextTopic", IDocumentTree::Topic::kNext},
                {"pseudo:previousTopic", IDocumentTree::Topic::kPrevious}};
  for (const auto& t : topics)
    if (StartsWithNoCase(target, t.prefix)) {
      if (expanded) return FALSE;
      const CString topic = tree->GetTopicUrl(t.topic);
      return Navigate(topic, label, frame, true);
    }
  // A script address runs in the page that shows the document, so it is
  // handed on only when the document has the page's own origin (a full
  // page, or inline text the page wrote): the script then does no more
  // than the page itself may. It goes unresolved to the page's own frame;
  // a document that may come from elsewhere gets none to the page.
  if (StartsWithNoCase(target, "javascript:")) {
    if (!document_->SharesOriginWithPage() || HasControlCharacters(target)) return FALSE;
    NPP instance = document_->GetInstance();
    // A script opens no document to show a label in: no bookmark.
    return instance && NPN_GetURL(instance, target, "_self") == NPERR_NO_ERROR;
  }
  // The document's address is the base; the working directory is never
  // touched.
  const CString scheme = SchemeOf(target);
  if (!scheme.IsEmpty() && !AllowedScheme(scheme)) return FALSE;
  const CString url = ResolveDocumentUrl(tree->GetDocument(), target);
  if (!MayOpen(url)) return FALSE;
  // A document that may not read the files of this machine (one from the
  // network, inline data, a pop-up) may not have the browser open them
  // either: the browser is asked nothing and no bookmark is written.
  if ((NamesLocalFile(url) || NamesLocalFile(target)) && !LocalFilesPermitted(tree->GetDocument())) return FALSE;
  NPP instance = document_->GetInstance();
  if (!instance) return FALSE;
  if (NPN_GetURL(instance, url, frame) != NPERR_NO_ERROR) return FALSE;
  // The label is shown when the new document arrives; a mail address
  // brings no document.
  if (!IsMailScheme(SchemeOf(url))) GetPlugInApp().SetBookmark(url, label);
  return TRUE;
}

int CQuorvexPlugInView::ActivateNode(TFmtNode* node, UINT extra) {
  CQuorvexPlugInDocument* document = document_;
  if (!document) return CQuorvexGenericView::ActivateNode(node, extra);
  document->BeginActivation();
  int result = kActivationNotHandled;
  try {
    result = CQuorvexGenericView::ActivateNode(node, extra);
  } catch (...) {
    if (document->EndActivation()) delete document;
    throw;
  }
  if (document->EndActivation()) delete document;
  return result;
}

bool CQuorvexPlugInView::WhilePrinting(const std::function<void()>& step) {
  CQuorvexPlugInDocument* document = document_;
  if (!document) return false;
  // The browser may destroy the instance while a dialog waits: the
  // document (and this view with it) is then deleted when the step ends.
  document->BeginPrinting();
  bool failed = false;
  try {
    // What prints is what the window shows: a document not read yet (no
    // paint came) is read first.
    if (!document->IsLoaded()) document->LoadDocument();
    step();
  } catch (CException* e) {
    e->Delete();
    failed = true;
  } catch (...) {
    failed = true;
  }
  if (document->EndPrinting()) {
    delete document;
    return false;
  }
  if (failed) ShowPrintFailure();
  if (m_hWnd) Invalidate(TRUE);
  return !failed;
}

void CQuorvexPlugInView::PrintCommand(BOOL direct) {
  CQuorvexPlugInDocument* document = document_;
  WhilePrinting([this, document, direct] {
    CDocument* savedDocument = m_pDocument;
    m_pDocument = document;
    CQuorvexPlugInApp& app = GetPlugInApp();
    const bool becameMain = app.m_pMainWnd == nullptr;
    if (becameMain) app.m_pMainWnd = this;
    // The document and the main window are put back however the job ends.
    struct Restore {
      CQuorvexPlugInView* view;
      CDocument* document;
      bool main;
      ~Restore() {
        CQuorvexPlugInApp& app = GetPlugInApp();
        if (main && app.m_pMainWnd == view) app.m_pMainWnd = nullptr;
        view->m_pDocument = document;
      }
    } restore{this, savedDocument, becameMain};
    OnFilePrint(direct);
  });
}

void CQuorvexPlugInView::PreviewCommand() {
  bool print = false;
  if (WhilePrinting([this, &print] { print = DoPrintPreview() != FALSE; }) && print) PrintCommand(FALSE);
}

int CQuorvexPlugInView::TrackContextMenu(CContextMenuInfo* menu) {
  TFmtNode* node = GetContextNode();
  if (!menu || !node) return 0;
  if (IsFmtNodeOfClass(node, "TFmtMenuNode")) return 1;
  IDocumentTree* tree = GetDocumentTree();
  CMenu* popup = menu->GetPopup();
  if (!tree || node != tree->GetRootNode() || !popup) return 0;
  const struct {
    UINT command;
    IDocumentTree::Topic topic;
  } topics[] = {{ID_TOPIC_ABOVE, IDocumentTree::Topic::kAbove},
                {ID_TOPIC_NEXT, IDocumentTree::Topic::kNext},
                {ID_TOPIC_PREVIOUS, IDocumentTree::Topic::kPrevious}};
  for (const auto& t : topics)
    if (tree->GetTopicUrl(t.topic).IsEmpty()) popup->EnableMenuItem(t.command, MF_BYCOMMAND | MF_GRAYED);
  CSelection* selection = GetSelection();
  if (CMenu* edit = popup->GetSubMenu(kEditPopupPosition); edit && (!selection || selection->IsEmpty()))
    edit->EnableMenuItem(ID_EDIT_COPY_SELECTION, MF_BYCOMMAND | MF_GRAYED);
  return 0;
}

// ----- Events: the view's own handling runs while its switch is on. -----

void CQuorvexPlugInView::OnLButtonDown(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) CQuorvexGenericView::OnLButtonDown(flags, point);
  SendJavaMouse(java::kMousePressed, flags, point, int(java::TButton::kLeft), 1, true, false);
}

void CQuorvexPlugInView::OnLButtonUp(UINT flags, POINT point) {
  // The click may activate a link whose dialog outlived the instance: the
  // view is gone then, and nothing is sent.
  const std::weak_ptr<const int> life = Life();
  if (On(kMouseButtonEvents)) CQuorvexGenericView::OnLButtonUp(flags, point);
  if (life.expired()) return;
  SendJavaMouse(java::kMouseRelease, flags, point, int(java::TButton::kLeft), 1, true, true);
}

void CQuorvexPlugInView::OnLButtonDblClk(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) CQuorvexGenericView::OnLButtonDblClk(flags, point);
  SendJavaMouse(java::kMouseClicked, flags, point, int(java::TButton::kLeft), 2, true, false);
}

// The right and middle buttons get default processing, which turns the
// right button's release into the context-menu message.
void CQuorvexPlugInView::OnRButtonDown(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMousePressed, flags, point, int(java::TButton::kRight), 1, false, false);
}

void CQuorvexPlugInView::OnRButtonUp(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMouseRelease, flags, point, int(java::TButton::kRight), 1, false, false);
}

void CQuorvexPlugInView::OnRButtonDblClk(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMouseClicked, flags, point, int(java::TButton::kRight), 2, false, false);
}

void CQuorvexPlugInView::OnMButtonDown(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMousePressed, flags, point, int(java::TButton::kMiddle), 1, false, false);
}

void CQuorvexPlugInView::OnMButtonUp(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMouseRelease, flags, point, int(java::TButton::kMiddle), 1, false, false);
}

void CQuorvexPlugInView::OnMButtonDblClk(UINT flags, POINT point) {
  if (On(kMouseButtonEvents)) Default();
  SendJavaMouse(java::kMouseClicked, flags, point, int(java::TButton::kMiddle), 2, false, false);
}

// The pointer leaves for the menu once it has been shown and answered: a
// listener hears mouseExited after the menu, as it would hear the pointer
// leave the window for it.
void CQuorvexPlugInView::OnContextMenu(CWnd* wnd, POINT point) {
  // Window handles are never reused: a view destroyed while its menu was
  // up leaves a handle that names no window.
  const HWND self = m_hWnd;
  if (On(kMouseButtonEvents)) CQuorvexGenericView::OnContextMenu(wnd, point);
  if (!self || !::IsWindow(self) || CWnd::FromHandlePermanent(self) != this) return;
  POINT client = point;
  ::ScreenToClient(self, &client);
  PointerLeft(client);
}

void CQuorvexPlugInView::PointerLeft(POINT client) {
  if (!javaListeners_.pointerInside) return;
  javaListeners_.pointerInside = false;
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  SendJavaMouse(java::kMouseExited, 0, client, int(java::TButton::kMotion), 0, false, false);
}

void CQuorvexPlugInView::OnMouseMove(UINT flags, POINT point) {
  if (On(kMouseMoveEvents)) CQuorvexGenericView::OnMouseMove(flags, point);
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
  const int motion = int(java::TButton::kMotion);
  if (!inside) {
    if (javaListeners_.pointerInside) SendJavaMouse(java::kMouseExited, flags, point, motion, 0, false, false);
    javaListeners_.pointerInside = false;
    return;
  }
  if (!javaListeners_.pointerInside) {
    javaListeners_.pointerInside = true;
    SendJavaMouse(java::kMouseEntered, flags, point, motion, 0, false, false);
  }
  if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
    SendJavaMouse(java::kMouseDragged, flags, point, motion, 0, false, false);
  else
    SendJavaMouse(java::kMouseMoved, flags, point, motion, 0, true, false);
}

void CQuorvexPlugInView::OnSetFocus(CWnd* oldFocus) {
  if (On(kFocusEvents)) CQuorvexGenericView::OnSetFocus(oldFocus);
  SendJavaPlain(java::kFocusGained);
}

// A listener hears focusLost first, then the pointer leave.
void CQuorvexPlugInView::OnKillFocus(CWnd*) {
  if (On(kFocusEvents)) Default();
  SendJavaPlain(java::kFocusLost);
  PointerLeft(POINT{0, 0});
}

void CQuorvexPlugInView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (On(kKeyEvents)) CQuorvexGenericView::OnKeyDown(key, repeat, flags);
  SendJavaKey(java::kKeyPressed, java::KeyModifiers(flags), java::VirtualKeyToJavaKey(key));
}

void CQuorvexPlugInView::OnKeyUp(UINT key, UINT, UINT flags) {
  if (On(kKeyEvents)) Default();
  SendJavaKey(java::kKeyReleased, java::KeyModifiers(flags), java::VirtualKeyToJavaKey(key));
}

void CQuorvexPlugInView::OnChar(UINT ch, UINT, UINT flags) {
  if (On(kKeyEvents)) Default();
  SendJavaKey(java::kKeyTyped, java::KeyModifiers(flags), int(ch));
}

void CQuorvexPlugInView::SendJavaMouse(int event, UINT flags, POINT point, int button, int clicks, bool nodes,
                                       bool selection) {
  const auto method = java::TEventMethod(event);
  if (!java::Hears(this, method)) return;
  FreeEventLists();
  const int values[6] = {java::MouseModifiers(flags, java::TButton(button)), int(point.x), int(point.y), clicks,
                         nodes ? int(NodeListAtPoint(point)) : 0, selection ? int(SelectionNodeList()) : 0};
  java::SendEvent(this, method, values, 6);
}

void CQuorvexPlugInView::SendJavaKey(int event, int modifiers, int code) {
  const auto method = java::TEventMethod(event);
  if (!java::Hears(this, method)) return;
  FreeEventLists();
  const int values[2] = {modifiers, code};
  java::SendEvent(this, method, values, 2);
}

void CQuorvexPlugInView::SendJavaPlain(int event) {
  const auto method = java::TEventMethod(event);
  if (!java::Hears(this, method)) return;
  FreeEventLists();
  java::SendEvent(this, method, nullptr, 0);
}

namespace {

// The document node's owner document, which makes the lists.
XDocument* ListMaker(CQuorvexPlugInDocument* document) {
  TFmtNode* root = document && document->GetTree() ? document->GetTree()->GetRootNode() : nullptr;
  QVDomNode* handle = root ? InterfaceFromNode(root) : nullptr;
  return handle ? XDocument::FromInterface(handle->table->getOwnerDocument(handle)) : nullptr;
}

uint32_t KeepList(java::TJavaListeners& listeners, XNodeList* list) {
  const uint32_t id = RegisterHandle(list, THandleKind::kNodeList);
  if (id) listeners.eventLists.push_back(id);
  return id;
}

}  // namespace

uint32_t CQuorvexPlugInView::NodeListAtPoint(POINT device) {
  XDocument* maker = ListMaker(document_);
  if (!maker) return 0;
  XNodeList* list = maker->CreateNodeList();
  const uint32_t id = KeepList(javaListeners_, list);
  CNodePath* path = MoveCaretToPoint(PointToLogical(device));
  for (QVDomNode* node = path && path->Leaf() ? InterfaceFromNode(path->Leaf()) : nullptr; node;
       node = node->table->getParentNode(node))
    list->Prepend(node);
  return id;
}

uint32_t CQuorvexPlugInView::SelectionNodeList() {
  CSelection* selection = GetSelection();
  XDocument* maker = ListMaker(document_);
  if (!selection || !selection->GetCount() || !maker) return 0;
  XNodeList* list = maker->CreateNodeList();
  const uint32_t id = KeepList(javaListeners_, list);
  for (CNodeRange* range = selection->FirstRange(); range; range = selection->NextRange())
    for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem())
      if (QVDomNode* node = InterfaceFromNode(item)) list->Append(node);
  return id;
}

void CQuorvexPlugInView::ForgetBodyPointers() {
  CQuorvexGenericView::ForgetBodyPointers();
  for (uint32_t id : javaListeners_.eventLists)
    if (const void* list = HandleOfId(id, THandleKind::kNodeList))
      const_cast<XNodeList*>(static_cast<const XNodeList*>(static_cast<const QVDomNodeList*>(list)))->Clear();
}

void CQuorvexPlugInView::FreeEventLists() {
  for (uint32_t id : javaListeners_.eventLists) {
    // A list whose document went (a reload) went with it.
    auto* list = const_cast<XNodeList*>(static_cast<const XNodeList*>(
        static_cast<const QVDomNodeList*>(HandleOfId(id, THandleKind::kNodeList))));
    if (!list) continue;
    if (XDocument* owner = XDocument::FromInterface(list->GetOwnerDocument())) owner->DeleteNodeList(list);
  }
  javaListeners_.eventLists.clear();
}
