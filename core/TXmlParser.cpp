/*
 * Runs an XML parse and passes what it finds to the application's handlers. An input source owns a
 * stream and gives it up to Parse, which builds a fresh forwarding handler around it; that object
 * is both the scanner the document node reads from and the sink that hands events on. Handler
 * pointers are kept in the parser and copied into each new context, and the setters update both.
 */
#include "core/TXmlParser.h"

TXmlInputSource::TXmlInputSource(std::unique_ptr<TCharSource> characterStream)
    : m_characterStream(std::move(characterStream)) {}

TXmlInputSource::TXmlInputSource(const char* systemId) : m_systemId(systemId) {}

TXmlInputSource::~TXmlInputSource() = default;

void TXmlInputSource::SetCharacterStream(std::unique_ptr<TCharSource> stream) {
  m_characterStream = std::move(stream);
  // An encoding name already set on the source is applied to the new stream; a null stream only
  // clears the old one.
  if (m_characterStream && !m_encoding.IsEmpty()) m_characterStream->SetEncodingByName(m_encoding);
}

TCharSource* TXmlInputSource::GetStream() const {
  return m_characterStream ? m_characterStream.get() : m_byteStream.get();
}

std::unique_ptr<TCharSource> TXmlInputSource::TakeStream() {
  // Gives up ownership, the character stream first, so a stream can serve only one parse.
  return m_characterStream ? std::move(m_characterStream) : std::move(m_byteStream);
}

std::unique_ptr<TCharSource> MakeXmlInputSource(std::unique_ptr<TBufferedCharSource> bytes) {
  // The factories below pass through here, so their input is read through the decoding layer.
  return std::make_unique<TDecodingCharSource>(std::move(bytes));
}

std::unique_ptr<TXmlInputSource> CreateXmlFileInput(const char* name, FILE* file) {
  return std::make_unique<TXmlInputSource>(MakeXmlInputSource(std::make_unique<TFileCharSource>(file, name)));
}

std::unique_ptr<TXmlInputSource> CreateXmlStringInput(const char* name, const char* text) {
  return std::make_unique<TXmlInputSource>(MakeXmlInputSource(std::make_unique<TStringCharSource>(text, name)));
}

std::unique_ptr<TXmlInputSource> CreateXmlStringInput(const char* name, const char* bytes, int length) {
  return std::make_unique<TXmlInputSource>(
      MakeXmlInputSource(std::make_unique<TStringCharSource>(bytes, length, name)));
}

// ---- forwarding ----

void TXmlForwardingHandler::setDocumentLocator(Locator* locator) {
  // Each handler is optional, and an event whose handler is null is dropped.
  if (m_documentHandler) m_documentHandler->setDocumentLocator(locator);
}
void TXmlForwardingHandler::startDocument() {
  if (m_documentHandler) m_documentHandler->startDocument();
}
void TXmlForwardingHandler::endDocument() {
  if (m_documentHandler) m_documentHandler->endDocument();
}
void TXmlForwardingHandler::startElement(const char* name, AttributeList* atts) {
  if (m_documentHandler) m_documentHandler->startElement(name, atts);
}
void TXmlForwardingHandler::endElement(const char* name) {
  if (m_documentHandler) m_documentHandler->endElement(name);
}
void TXmlForwardingHandler::characters(const char* ch, int start, int length) {
  if (m_documentHandler) m_documentHandler->characters(ch, start, length);
}
void TXmlForwardingHandler::ignorableWhitespace(const char* ch, int start, int length) {
  if (m_documentHandler) m_documentHandler->ignorableWhitespace(ch, start, length);
}
void TXmlForwardingHandler::processingInstruction(const char* target, const char* data) {
  if (m_documentHandler) m_documentHandler->processingInstruction(target, data);
}
void TXmlForwardingHandler::notationDecl(const char* name, const char* publicId, const char* systemId) {
  if (m_dtdHandler) m_dtdHandler->notationDecl(name, publicId, systemId);
}
void TXmlForwardingHandler::unparsedEntityDecl(const char* name, const char* publicId, const char* systemId,
                                               const char* notationName) {
  if (m_dtdHandler) m_dtdHandler->unparsedEntityDecl(name, publicId, systemId, notationName);
}
TXmlInputSource* TXmlForwardingHandler::resolveEntity(const char* publicId, const char* systemId) {
  // Null is also how a SAX resolver asks for the default treatment, so having no resolver and
  // having one that declines look the same.
  return m_entityResolver ? m_entityResolver->resolveEntity(publicId, systemId) : nullptr;
}
void TXmlForwardingHandler::warning(SAXParseException* exception) {
  if (m_errorHandler) m_errorHandler->warning(exception);
}
void TXmlForwardingHandler::error(SAXParseException* exception) {
  if (m_errorHandler) m_errorHandler->error(exception);
}
void TXmlForwardingHandler::fatalError(SAXParseException* exception) {
  if (m_errorHandler) m_errorHandler->fatalError(exception);
}

// ---- parser ----

TXmlParser::~TXmlParser() = default;

void TXmlParser::setDocumentHandler(DocumentHandler* handler) {
  m_documentHandler = handler;
  // The context outlives its parse, and a handler changed from within a callback takes effect with
  // the next event; the parser's own copy is for later parses.
  if (m_context) m_context->m_documentHandler = handler;
}

void TXmlParser::setDTDHandler(DTDHandler* handler) {
  m_dtdHandler = handler;
  if (m_context) m_context->m_dtdHandler = handler;
}

void TXmlParser::setEntityResolver(EntityResolver* resolver) {
  m_entityResolver = resolver;
  if (m_context) m_context->m_entityResolver = resolver;
}

void TXmlParser::setErrorHandler(ErrorHandler* handler) {
  m_errorHandler = handler;
  if (m_context) m_context->m_errorHandler = handler;
}

std::unique_ptr<TXmlDocumentNode> TXmlParser::ParseXmlDocument(TXmlInputSource* source) {
  return Parse(source, true);
}

std::unique_ptr<TXmlDocumentNode> TXmlParser::Parse(TXmlInputSource* source, bool keepContent) {
  // Frees the previous context before the new one is built; assigning alone would build first and
  // free afterwards. A handler must not start another parse on this parser, since this would free
  // the scanner still in use.
  m_context.reset();
  m_context = std::make_unique<TXmlForwardingHandler>(source ? source->TakeStream() : nullptr);
  m_context->m_documentHandler = m_documentHandler;
  m_context->m_dtdHandler = m_dtdHandler;
  m_context->m_entityResolver = m_entityResolver;
  m_context->m_errorHandler = m_errorHandler;
  // The handlers and settings are in place before the document node starts to read, because events
  // begin there.
  m_context->SetKeepContent(keepContent);
  m_context->SetUncountedRoot(m_uncountedRoot);
  auto document = std::make_unique<TXmlDocumentNode>();
  document->Parse(*m_context);
  return document;
}

// The tree is dropped as soon as it is returned; the events sent on the way are the result.
void TXmlParser::parse(TXmlInputSource* source) { Parse(source, false); }

void TXmlParser::parse(const char* systemId) {
  TXmlInputSource source(systemId);
  parse(&source);
}
