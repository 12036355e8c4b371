// A formatted node that is a DOM element. Its companion is an XElement,
// which keeps the serial number and the attribute map. The node takes its
// serial when it is made and makes the XElement only when it is first asked
// for it (a document has an element for every list, group and command, and
// few are ever reached through the DOM); until then the node keeps its
// parent link itself (TFmtNode). The node carries
// the Element interface and answers one attribute of its own,
// "is-selected", which reads and sets the selection of its subtree. Node
// classes answer further attributes by overriding GetAttributeValue and
// SetAttributeValue and passing other names on.
#pragma once

#include <memory>

#include "core/XElement.h"
#include "format/TFmtNode.h"

class TFmtEltNode : public TFmtNode {
  DECLARE_XTYPE(TFmtEltNode)
 public:
  TFmtEltNode();
  // A copy gets a new serial, and a new XElement (attribute map made
  // afresh) when first asked.
  TFmtEltNode(const TFmtEltNode& source);

  XObject* Clone() const override;
  TFmtEltNode* Duplicate() override;

  // The W3C Element operations (interface entries 18 to 26). Names and
  // values are interned on the way in.
  const char* getTagName();
  const char* getAttribute(const char* name);
  void setAttribute(const char* name, const char* value);
  void removeAttribute(const char* name);
  QVDomNode* getAttributeNode(const char* name);
  QVDomNode* setAttributeNode(QVDomNode* attribute);
  QVDomNode* removeAttributeNode(QVDomNode* attribute);
  XNodeList* getElementsByTagName(const char* name);
  void normalize();

  // The element hooks behind them.
  virtual const char* TagNameImpl();
  virtual const char* GetAttributeImpl(const char* name);
  virtual void SetAttributeImpl(const char* name, const char* value);
  virtual void RemoveAttributeImpl(const char* name);
  virtual QVDomNode* GetAttributeNodeImpl(const char* name);
  virtual QVDomNode* SetAttributeNodeImpl(QVDomNode* attribute);
  virtual QVDomNode* RemoveAttributeNodeImpl(QVDomNode* attribute);
  virtual XNodeList* GetElementsByTagNameImpl(const char* name, XNodeList* list);
  virtual void NormalizeImpl();
  XElement* GetElementImplementation() const { return static_cast<XElement*>(GetImplementation()); }
  // "is-selected", then the companion's ("serial", "mod-type" "read-only").
  virtual const char* GetAttributeValue(const char* name);
  // "is-selected" selects the subtree for "true" and deselects it for any
  // other value; any other name raises -7.
  virtual void SetAttributeValue(const char* name, const char* value);
  virtual BOOL EnsureAttributeList();
  // The companion's "serial" and "mod-type", then "is-selected".
  virtual void FillAttributeList();
  virtual void AddAttributeNode(QVDomNode* attribute);

  XNamedNodeMap* AttributesImpl() override;

  // Run by the interface's insertBefore, replaceChild and appendChild before
  // the edit starts: a class that cannot take the child raises here, so a
  // refused child stays where it was. Nothing for null, for fragments and
  // for text, which is judged once it has been rebuilt.
  void CheckNewChild(QVDomNode* newChild);
  virtual void CheckNewChildNode(XDomNode* child) {}

  // Element companions that nodes made on first use since the process
  // started.
  static long long CompanionsMadeLate() { return s_companionsMadeLate; }

 protected:
  XObject* MakeImplementation() override;

 private:
  void SetUpElement();

  static inline long long s_companionsMadeLate = 0;
  // The serial the XElement takes when it is made.
  int m_serial;
};
