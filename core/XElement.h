// The DOM element object behind every element node: formatted and MathML
// elements own one as their implementation. It keeps the element's serial
// number and attribute map, answers the defaults of the attributes "serial"
// and "mod-type", and through "mod-type" decides which child edits the DOM
// allows on its element.
#pragma once

#include <memory>
#include <vector>

#include "core/XNode.h"
#include "core/XNodeList.h"

class XElement : public XNode {
  DECLARE_XTYPE(XElement)
 public:
  XElement();
  // An element with the serial its outer took when it was made (an outer
  // that makes its element on first use).
  explicit XElement(int serial);
  // A copy gets a new serial and no attribute map.
  XElement(const XElement& source);
  ~XElement() override;

  XObject* Clone() const override;

  // The W3C Element operations. An element that is the implementation of
  // an outer forwards each to the outer's interface; names and values are
  // interned on the way in.
  const char* getTagName();
  const char* getAttribute(const char* name);
  void setAttribute(const char* name, const char* value);
  void removeAttribute(const char* name);
  QVDomNode* getAttributeNode(const char* name);
  QVDomNode* setAttributeNode(QVDomNode* attribute);
  QVDomNode* removeAttributeNode(QVDomNode* attribute);
  XNodeList* getElementsByTagName(const char* name);
  void normalize();

  // The hooks behind them.
  virtual const char* TagNameImpl();
  virtual const char* GetAttributeImpl(const char* name);
  virtual void SetAttributeImpl(const char* name, const char* value);
  virtual void RemoveAttributeImpl(const char* name);
  virtual QVDomNode* GetAttributeNodeImpl(const char* name);
  virtual QVDomNode* SetAttributeNodeImpl(QVDomNode* attribute);
  virtual QVDomNode* RemoveAttributeNodeImpl(QVDomNode* attribute);

  // The attribute values the element itself answers: "serial" and
  // "mod-type" ("read-only"); null for any other name. Classes above
  // answer further names and may allow setting them; here every
  // SetAttributeValue raises -7.
  virtual const char* GetAttributeValue(const char* name);
  virtual void SetAttributeValue(const char* name, const char* value);
  // Makes the attribute map when missing; TRUE when it was made now.
  virtual BOOL EnsureAttributeList();
  // Adds the nodes of the element's own attributes ("serial", "mod-type")
  // to a new map, made by the owner document.
  virtual void FillAttributeList();
  // Appends the attribute node to the map and makes this element its parent.
  virtual void AddAttributeNode(QVDomNode* attribute);

  int GetModificationType() override;
  XNamedNodeMap* AttributesImpl() override;
  XNodeList* CollectElementsByTagName(const char* name, XNodeList* list) override;
  void Normalize() override;

  int GetSerial() const { return m_serial; }
  // The next serial of the process-wide element counter, taken.
  static int TakeSerial();
  // The element list of an element without a document (its outer's too),
  // made when first needed and emptied for each call.
  XNodeList* ClearedOwnElementList();
  // Whether the attribute map has been made (EnsureAttributeList).
  bool HasAttributeList() const { return m_lists && m_lists->attributes; }

 private:
  // What most elements never need, made on first use: a document has an
  // element companion for every formatted element, and few are asked for
  // attributes or elements.
  struct Lists {
    std::unique_ptr<XNamedNodeMap> attributes;
    // The attribute nodes that AddAttributeNode made this element's (nodes
    // of the document, which outlive the element).
    std::vector<XDomNode*> adoptedAttributes;
    // The element list of an element without a document, refilled per call.
    std::unique_ptr<XNodeList> ownElementList;
  };
  Lists& GetLists();

  int m_serial;
  std::unique_ptr<Lists> m_lists;
};

// The XElement of a DOM node object: null when it is none.
XElement* AsXElement(XDomNode* node);
