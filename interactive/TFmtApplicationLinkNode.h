// The application link: activation runs a local program. The target's
// plain text is the command line; it runs only under the reader's
// "ExecutionPermission" (never by default), only from a document that is
// itself a local file, never through a shell, and, unless the reader chose
// to run without asking, only after a prompt that shows what will run.
#pragma once

#include "format/TFmtLinkNode.h"

class TFmtApplicationLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtApplicationLinkNode)
 public:
  TFmtApplicationLinkNode() = default;
  // The link takes both over (null: an empty list).
  TFmtApplicationLinkNode(TFmtNode* display, TFmtNode* command) : TFmtLinkNode(display, command) {}
  TFmtApplicationLinkNode(const TFmtApplicationLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtApplicationLinkNode* Duplicate() override;

  CString GetCommand();

  // RunApplicationLink: handled when the program started; not handled when
  // the permission or the document forbids it, the command does not name
  // an executable program, or the reader answers No.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  // "Application link: ", "[disabled] " when it would not run from its
  // document, and the command; the tooltip is the same.
  CString& GetDescription(CString& text) override;
  // \appLink, the command verbatim in braces, the display in braces.
  void WriteLaTeX(CString& text, int& column) override;
};

// The permission that applies to material of a document, read from the
// source given (RightsUrl, core/HostServices.h; null or empty: the
// document's own): the reader's setting for material of a local file, else
// never.
int ExecutionPermissionFor(IFmtDocument* document, const char* sourceUrl = nullptr);

void RegisterApplicationLinkClasses();
void RegisterAppLinkPrimitive();
