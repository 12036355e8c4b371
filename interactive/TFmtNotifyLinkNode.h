// The notify link hands its activation to another node, its payload: the
// activation is handled when the payload's Notify answers true. No command
// makes one; the class registry's factory does (the DOM element
// "notify-link"), and its description is its DOM attribute "description".
// The payload is not owned: copies refer to the same one. Only a caller in
// the program sets it (SetPayload), and that caller keeps the payload alive
// as long as the link and its copies; no document, DOM call or builder can
// name one, so none can leave it dangling.
#pragma once

#include "format/TFmtLinkNode.h"

class TFmtNotifyLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtNotifyLinkNode)
 public:
  TFmtNotifyLinkNode() = default;
  TFmtNotifyLinkNode(const TFmtNotifyLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtNotifyLinkNode* Duplicate() override;

  const CString& GetLinkDescription() const { return m_description; }
  void SetLinkDescription(const char* text) { m_description = text ? text : ""; }
  TFmtNode* GetPayload() const { return m_payload; }
  void SetPayload(TFmtNode* payload) { m_payload = payload; }

  // Handled when the payload takes the notification; else not handled.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  // The description, or the display's plain text when it is empty (the
  // tooltip too).
  CString& GetDescription(CString& text) override;
  // "description" reads and sets the description.
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;

 private:
  CString m_description;
  TFmtNode* m_payload = nullptr;  // not owned
};
