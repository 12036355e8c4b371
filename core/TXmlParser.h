// The XML reader as the rest of the system sees it: input-source records
// over files and texts, and the SAX parser that sends a document's events
// to the application's handlers.
#pragma once

#include <cstdio>
#include <memory>

#include "core/TCharSource.h"
#include "core/TXmlNode.h"
#include "core/TXmlScanner.h"
#include "core/XmlSax.h"
#include "platform/CString.h"

// The SAX input source. It keeps its streams until a parse takes them over,
// so it can be parsed once; a stream never parsed is deleted with it.
class TXmlInputSource {
 public:
  explicit TXmlInputSource(std::unique_ptr<TCharSource> characterStream);
  explicit TXmlInputSource(const char* systemId);
  ~TXmlInputSource();

  // Stores the stream and applies the encoding name when one is set.
  void SetCharacterStream(std::unique_ptr<TCharSource> stream);
  void SetByteStream(std::unique_ptr<TCharSource> stream) { m_byteStream = std::move(stream); }
  void SetEncoding(const char* name) { m_encoding = name; }
  void SetPublicId(const char* id) { m_publicId = id; }
  void SetSystemId(const char* id) { m_systemId = id; }
  const CString& GetPublicId() const { return m_publicId; }
  const CString& GetSystemId() const { return m_systemId; }
  const CString& GetEncoding() const { return m_encoding; }

  // The character stream when set, else the byte stream.
  TCharSource* GetStream() const;
  std::unique_ptr<TCharSource> TakeStream();

 private:
  CString m_publicId;
  CString m_systemId;
  CString m_encoding;
  std::unique_ptr<TCharSource> m_byteStream;
  std::unique_ptr<TCharSource> m_characterStream;
};

// A decoding source over a byte source: the XML encodings apply.
std::unique_ptr<TCharSource> MakeXmlInputSource(std::unique_ptr<TBufferedCharSource> bytes);
// An input source over an open file (closed after the parse) or over a
// copy of a text; `name` is the source name in messages.
std::unique_ptr<TXmlInputSource> CreateXmlFileInput(const char* name, FILE* file);
std::unique_ptr<TXmlInputSource> CreateXmlStringInput(const char* name, const char* text);
std::unique_ptr<TXmlInputSource> CreateXmlStringInput(const char* name, const char* bytes, int length);

// The scanner of one parse, passing every event on to the application's
// handlers (each may be null).
class TXmlForwardingHandler : public TXmlScanner {
 public:
  using TXmlScanner::TXmlScanner;

  DocumentHandler* m_documentHandler = nullptr;
  DTDHandler* m_dtdHandler = nullptr;
  EntityResolver* m_entityResolver = nullptr;
  ErrorHandler* m_errorHandler = nullptr;

  void setDocumentLocator(Locator* locator) override;
  void startDocument() override;
  void endDocument() override;
  void startElement(const char* name, AttributeList* atts) override;
  void endElement(const char* name) override;
  void characters(const char* ch, int start, int length) override;
  void ignorableWhitespace(const char* ch, int start, int length) override;
  void processingInstruction(const char* target, const char* data) override;
  void notationDecl(const char* name, const char* publicId, const char* systemId) override;
  void unparsedEntityDecl(const char* name, const char* publicId, const char* systemId,
                          const char* notationName) override;
  TXmlInputSource* resolveEntity(const char* publicId, const char* systemId) override;
  void warning(SAXParseException* exception) override;
  void error(SAXParseException* exception) override;
  void fatalError(SAXParseException* exception) override;
};

class TXmlParser : public Parser {
 public:
  TXmlParser() = default;
  ~TXmlParser() override;

  void setLocale(const char* locale) override {}
  void setDocumentHandler(DocumentHandler* handler) override;
  void setDTDHandler(DTDHandler* handler) override;
  void setEntityResolver(EntityResolver* resolver) override;
  void setErrorHandler(ErrorHandler* handler) override;
  // No stream is opened for a system identifier: the document is empty.
  void parse(const char* systemId) override;
  void parse(TXmlInputSource* source) override;

  // Parses the source's stream (taking it over) and answers the tree.
  std::unique_ptr<TXmlDocumentNode> ParseXmlDocument(TXmlInputSource* source);

  TXmlForwardingHandler* GetContext() const { return m_context.get(); }
  // The local name of a root element that the parses to come do not count
  // against the nesting bound (TXmlScanner::SetUncountedRoot).
  void SetUncountedRoot(const char* localName) { m_uncountedRoot = localName; }

 private:
  std::unique_ptr<TXmlDocumentNode> Parse(TXmlInputSource* source, bool keepContent);

  DocumentHandler* m_documentHandler = nullptr;
  DTDHandler* m_dtdHandler = nullptr;
  EntityResolver* m_entityResolver = nullptr;
  ErrorHandler* m_errorHandler = nullptr;
  std::unique_ptr<TXmlForwardingHandler> m_context;  // of the last parse
  const char* m_uncountedRoot = nullptr;
};
