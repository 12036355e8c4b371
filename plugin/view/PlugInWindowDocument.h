// What the plug-in view answers the host about the document its window
// shows (platform/WindowDocument.h): the links in tree order, activating
// one as a click does, and the document's plain text or LaTeX write-back.
// The view registers it for the browser's window it takes over.
#pragma once

#include "platform/WindowDocument.h"

class CQuorvexPlugInView;
class TFmtNode;

class CPlugInWindowDocument final : public qv::IWindowDocument {
 public:
  explicit CPlugInWindowDocument(CQuorvexPlugInView* view) : view_(view) {}
  ~CPlugInWindowDocument() override;
  CPlugInWindowDocument(const CPlugInWindowDocument&) = delete;
  CPlugInWindowDocument& operator=(const CPlugInWindowDocument&) = delete;

  // Answers for the window from now on; null answers for none.
  void AnswerFor(HWND window);

  int CountLinks() override;
  bool ActivateLink(int number, int* result) override;
  std::string DocumentText(TextForm form) override;

 private:
  // The document read and laid out as a paint would have it; its document
  // node, or null when there is nothing to show yet.
  TFmtNode* ShownRoot();
  // The link numbered from 1 in tree order, or null; the links counted go
  // to count.
  TFmtNode* FindLink(int number, int* count);

  CQuorvexPlugInView* view_;
};
