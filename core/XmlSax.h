// The SAX 1.0 interfaces of the XML reader, the do-nothing handler base
// that applications derive from, and the attribute-list records.
//
// Texts are 8-bit UTF-8; an absent identifier is a null pointer.
#pragma once

#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"

class TXmlInputSource;
class Locator;
class SAXParseException;

class DocumentHandler;
class DTDHandler;
class EntityResolver;
class ErrorHandler;

class AttributeList {
 public:
  virtual ~AttributeList() = default;
  virtual int getLength() = 0;
  // Null for an index out of range or a name not present.
  virtual const char* getName(int index) = 0;
  virtual const char* getType(int index) = 0;
  virtual const char* getValue(int index) = 0;
  virtual const char* getType(const char* name) = 0;
  virtual const char* getValue(const char* name) = 0;
};

class DocumentHandler {
 public:
  virtual void setDocumentLocator(Locator* locator) = 0;  // never called by the parser
  virtual void startDocument() = 0;
  virtual void endDocument() = 0;
  // The list is valid only during the call.
  virtual void startElement(const char* name, AttributeList* atts) = 0;
  virtual void endElement(const char* name) = 0;
  // Texts are not always zero-terminated: use the length (in bytes).
  virtual void characters(const char* ch, int start, int length) = 0;
  virtual void ignorableWhitespace(const char* ch, int start, int length) = 0;  // never called
  virtual void processingInstruction(const char* target, const char* data) = 0;
  virtual ~DocumentHandler() = default;
};

class DTDHandler {
 public:
  virtual void notationDecl(const char* name, const char* publicId, const char* systemId) = 0;
  virtual void unparsedEntityDecl(const char* name, const char* publicId, const char* systemId,
                                  const char* notationName) = 0;

 protected:
  ~DTDHandler() = default;
};

class EntityResolver {
 public:
  // Never called by the parser: external entities are not read.
  virtual TXmlInputSource* resolveEntity(const char* publicId, const char* systemId) = 0;

 protected:
  ~EntityResolver() = default;
};

class ErrorHandler {
 public:
  // Never called by the parser: errors go to the parse-error reporter.
  virtual void warning(SAXParseException* exception) = 0;
  virtual void error(SAXParseException* exception) = 0;
  virtual void fatalError(SAXParseException* exception) = 0;

 protected:
  ~ErrorHandler() = default;
};

class Parser {
 public:
  virtual ~Parser() = default;
  virtual void setLocale(const char* locale) = 0;
  virtual void setDocumentHandler(DocumentHandler* handler) = 0;
  virtual void setDTDHandler(DTDHandler* handler) = 0;
  virtual void setEntityResolver(EntityResolver* resolver) = 0;
  virtual void setErrorHandler(ErrorHandler* handler) = 0;
  virtual void parse(const char* systemId) = 0;
  virtual void parse(TXmlInputSource* source) = 0;
};

// Every operation does nothing; an application overrides what it needs.
class THandlerBase : public DocumentHandler, public DTDHandler, public EntityResolver, public ErrorHandler {
 public:
  void setDocumentLocator(Locator*) override {}
  void startDocument() override {}
  void endDocument() override {}
  void startElement(const char*, AttributeList*) override {}
  void endElement(const char*) override {}
  void characters(const char*, int, int) override {}
  void ignorableWhitespace(const char*, int, int) override {}
  void processingInstruction(const char*, const char*) override {}
  void notationDecl(const char*, const char*, const char*) override {}
  void unparsedEntityDecl(const char*, const char*, const char*, const char*) override {}
  TXmlInputSource* resolveEntity(const char*, const char*) override { return nullptr; }
  void warning(SAXParseException*) override {}
  void error(SAXParseException*) override {}
  void fatalError(SAXParseException*) override {}
};

struct TSaxAttribute {
  CString name;
  CString type;
  CString value;
};

class TAttributeListImpl : public AttributeList {
 public:
  // Null texts give empty strings.
  void AddAttribute(const char* name, const char* type, const char* value);
  void Clear() { m_attributes.clear(); }

  int getLength() override { return int(m_attributes.size()); }
  const char* getName(int index) override;
  const char* getType(int index) override;
  const char* getValue(int index) override;
  // The first attribute of that name, compared byte for byte.
  const char* getType(const char* name) override;
  const char* getValue(const char* name) override;

 private:
  const TSaxAttribute* At(int index) const;
  const TSaxAttribute* Named(const char* name) const;

  std::vector<std::unique_ptr<TSaxAttribute>> m_attributes;
};

// An attribute record (name, type, value) and an owning list of them that
// copies deeply.
class TAttribute : public CObject {
  DECLARE_DYNCREATE(TAttribute)

 public:
  TAttribute() = default;
  TAttribute(const char* name, const char* type, const char* value) : m_name(name), m_type(type), m_value(value) {}
  TAttribute(const TAttribute& other) = default;
  std::unique_ptr<TAttribute> Clone() const { return std::make_unique<TAttribute>(*this); }

  CString m_name;
  CString m_type;
  CString m_value;
};

class TAttList : public CObject {
  DECLARE_DYNCREATE(TAttList)

 public:
  TAttList() = default;
  TAttList(const TAttList& other);
  TAttList& operator=(const TAttList& other);
  std::unique_ptr<TAttList> Clone() const { return std::make_unique<TAttList>(*this); }

  void Add(std::unique_ptr<TAttribute> attribute) { m_items.push_back(std::move(attribute)); }
  int GetCount() const { return int(m_items.size()); }
  const TAttribute* GetAt(int index) const { return m_items[size_t(index)].get(); }

 private:
  std::vector<std::unique_ptr<TAttribute>> m_items;
};
