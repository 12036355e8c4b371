/*
 * Sets up a frame window with a child that the plug-in's view takes over, attaches the view to a
 * document and binds an instance record to the document's tree. Content enters through Reload,
 * which only marks the document as not loaded; the paint that follows does the reading and layout.
 * Close clears the document and view pointers, so Reload, Paint, LaTeX, Height and DomDocument
 * must not be called after it.
 */
#include "tests/support/BridgeDocument.h"

#include "core/HandleRegistry.h"
#include "format/TFmtNode.h"
#include "platform/WindowLayer.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

const char kWindowClass[] = "QvBridgeDocument";

}  // namespace

BridgeDocument::BridgeDocument(const std::string& tex) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kWindowClass;
  RegisterClass(&wc);
  frame_ = CreateWindowEx(0, kWindowClass, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                          nullptr);
  host_ = CreateWindowEx(0, kWindowClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame_, nullptr, nullptr, nullptr);
  document_ = std::make_unique<CQuorvexPlugInDocument>(nullptr, NP_FULL);
  view_ = new CQuorvexPlugInView;
  view_->SubclassBrowserWindow(host_);
  document_->AttachView(view_);
  record_ = std::make_unique<TAddInInstanceRecord>(QA_INSTANCE_EVAL_LINK);
  record_->Bind(document_->GetTree()->GetDocument());
  Reload(tex);
}

BridgeDocument::~BridgeDocument() { Close(); }

void BridgeDocument::Close() {
  // The view goes with the document, so its pointer is only cleared. Destroying the frame also
  // destroys its child, the host window. A second call, as from the destructor, finds nothing left
  // to free.
  document_.reset();
  view_ = nullptr;
  if (frame_) DestroyWindow(frame_);
  frame_ = host_ = nullptr;
  qv::PumpMessages();
}

QVDomNode* BridgeDocument::DomDocument() {
  TFmtNode* root = document_->GetTree()->GetRootNode();
  QVDomNode* node = InterfaceFromNode(root);
  QVDomNode* document = node->table->getOwnerDocument(node);
  // Registered as a node handle so that the bridge can recognise the pointer when it is passed
  // back.
  RegisterHandle(document, THandleKind::kNode);
  return document;
}

void BridgeDocument::Reload(const std::string& tex) {
  document_->SetInlineTeX(tex.c_str());
  document_->SetLoaded(0);
  Paint();
}

void BridgeDocument::Paint() {
  view_->Invalidate(TRUE);
  view_->UpdateWindow();
  qv::PumpMessages();
}

std::string BridgeDocument::LaTeX() { return LaTeXOf(document_->GetTree()->GetRootNode()); }

int BridgeDocument::Height() const { return view_->GetTotalSize().cy; }

}  // namespace qvtest
