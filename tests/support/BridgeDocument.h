// A plug-in document for the DOM bridge's tests and qv_bridge: read from a
// TeX text (as the document's inline TeX), shown by the plug-in's view on a
// headless window of its own and painted once, with a kind-1 instance
// record bound to it, as an evaluation link's would be.
#pragma once

#include <memory>
#include <string>

#include "core/AddInInstances.h"
#include "core/AddInInterface.h"
#include "platform/winuser.h"

class CQuorvexPlugInDocument;
class CQuorvexPlugInView;

namespace qvtest {

class BridgeDocument {
 public:
  explicit BridgeDocument(const std::string& tex);
  ~BridgeDocument();
  BridgeDocument(const BridgeDocument&) = delete;
  BridgeDocument& operator=(const BridgeDocument&) = delete;

  CQuorvexPlugInDocument& Document() { return *document_; }
  CQuorvexPlugInView* View() { return view_; }
  QAInstance* Instance() { return record_->GetHeader(); }
  TAddInInstanceRecord& Record() { return *record_; }
  // The DOM document's handle, as the bridge hands it out.
  QVDomNode* DomDocument();

  // New content, read at the next paint, which follows at once (the old
  // body is freed).
  void Reload(const std::string& tex);
  // Lays out and draws what changed.
  void Paint();
  // The document's LaTeX as the document node writes it.
  std::string LaTeX();
  // The height of the laid-out document, as the view's scroll size.
  int Height() const;

  // Deletes the view and the document; the record stays, bound to the
  // document that is gone.
  void Close();

 private:
  HWND frame_ = nullptr;
  HWND host_ = nullptr;
  std::unique_ptr<CQuorvexPlugInDocument> document_;
  CQuorvexPlugInView* view_ = nullptr;
  std::unique_ptr<TAddInInstanceRecord> record_;
};

}  // namespace qvtest
