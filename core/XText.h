// The concrete character-data nodes: text and CDATA sections (text nodes
// that span parts, with the Text interface) and comments (plain character
// data, with the CharacterData interface).
#pragma once

#include "core/XCharacterData.h"
#include "core/XTextData.h"

class XText : public XTextData {
  DECLARE_XTYPE(XText)
 public:
  XText();
  explicit XText(const char* text);
  XText(const XText& source);

  XObject* Clone() const override;
  QVDomNode* GetInterface() { return &m_interface; }

 private:
  XDomInterface m_interface;
};

class XCDataSection : public XTextData {
  DECLARE_XTYPE(XCDataSection)
 public:
  XCDataSection();
  explicit XCDataSection(const char* text);
  XCDataSection(const XCDataSection& source);

  XObject* Clone() const override;
  QVDomNode* GetInterface() { return &m_interface; }

 private:
  XDomInterface m_interface;
};

class XComment : public XCharacterData {
  DECLARE_XTYPE(XComment)
 public:
  XComment();
  explicit XComment(const char* text);
  XComment(const XComment& source);

  XObject* Clone() const override;
  QVDomNode* GetInterface() { return &m_interface; }

 private:
  XDomInterface m_interface;
};
