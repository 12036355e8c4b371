// The reader of live-symbol table files. The format is XML; the nesting of
// its elements is free and only the reader's state carries context:
//   SymbolTable name        the table the following symbols go into
//   symbol name type        the symbol the following elements fill
//   signature, description, explanation, protocol   texts of that symbol
//   menu label level        its menu path (the text), label and level
//   MarkupTable name attributes prec lbp rbp
//                           the table of the markup elements inside it and
//                           their defaults, until its end tag
//   markup table symbol attributes prec lbp rbp olbp orbp
//                           the template (the text) of a symbol
// Other elements and attributes are ignored.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "interactive/CLiveSymbol.h"

namespace {

class TLiveSymbolTableHandler : public THandlerBase {
 public:
  TLiveSymbolTableHandler(IFmtDocument* document, const char* sourceUrl)
      : m_document(document), m_sourceUrl(sourceUrl ? sourceUrl : "") {}

  void startDocument() override { Clear(); }

  void startElement(const char* name, AttributeList* atts) override {
    if (!name || !atts) return;
    const std::string_view element(name);
    if (element == "SymbolTable") {
      if (const char* table = atts->getValue("name")) m_table = InternSymbol(table);
    } else if (element == "symbol") {
      StartSymbol(atts);
    } else if (element == "signature") {
      StartText(&CLiveSymbol::m_signature);
    } else if (element == "description") {
      StartText(&CLiveSymbol::m_description);
    } else if (element == "explanation") {
      StartText(&CLiveSymbol::m_explanation);
    } else if (element == "protocol") {
      StartText(&CLiveSymbol::m_protocol);
    } else if (element == "menu") {
      StartMenu(atts);
    } else if (element == "MarkupTable") {
      StartMarkupTable(atts);
    } else if (element == "markup") {
      StartMarkup(atts);
    }
  }

  void endElement(const char* name) override {
    m_textTarget = nullptr;
    if (name && std::strcmp(name, "MarkupTable") == 0) {
      m_markupTable = nullptr;
      m_defaultAttributes.Empty();
      m_defaultLbp.Empty();
      m_defaultRbp.Empty();
    }
  }

  // The XML reader hands an entity reference over as its own text
  // ("&lt;"); the five predefined ones stand for their characters (a
  // template \Infix{&lt;}{\Arg[*]} shows "<").
  void characters(const char* ch, int start, int length) override {
    if (!m_textTarget || !ch || length <= 0) return;
    static constexpr struct {
      const char* reference;
      char character;
    } kPredefined[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view text(ch + start, size_t(length));
    for (const auto& entity : kPredefined)
      if (text == entity.reference) {
        m_textTarget->str().push_back(entity.character);
        return;
      }
    m_textTarget->str().append(text);
  }

 private:
  void Clear() {
    m_table = nullptr;
    m_symbolName = nullptr;
    m_symbol = nullptr;
    m_textTarget = nullptr;
    m_markupTable = nullptr;
    m_defaultAttributes.Empty();
    m_defaultLbp.Empty();
    m_defaultRbp.Empty();
  }

  // A symbol element without a name goes on filling the symbol of the one
  // before; before any named symbol there is none, and the elements that
  // fill one are ignored.
  void StartSymbol(AttributeList* atts) {
    if (const char* name = atts->getValue("name")) m_symbolName = InternSymbol(name);
    m_symbol = GetOwnLiveSymbol(m_symbolName, m_table, m_document);
    // A symbol that a table from elsewhere touches keeps its address, so
    // a later local element that fills no template never lends the
    // template local rights.
    if (m_symbol && !m_sourceUrl.IsEmpty()) m_symbol->m_sourceUrl = m_sourceUrl;
    const char* type = atts->getValue("type");
    if (m_symbol && type) m_symbol->SetType(type);
  }

  void StartText(CString CLiveSymbol::*field) {
    if (!m_symbol) return;
    CString& text = m_symbol->*field;
    text.Empty();
    m_textTarget = &text;
  }

  void StartMenu(AttributeList* atts) {
    if (!m_symbol) return;
    StartText(&CLiveSymbol::m_menuPath);
    if (const char* label = atts->getValue("label")) m_symbol->m_menuLabel = label;
    if (const char* level = atts->getValue("level")) m_symbol->m_menuLevel = level;
  }

  void StartMarkupTable(AttributeList* atts) {
    if (const char* name = atts->getValue("name")) m_markupTable = InternSymbol(name);
    if (const char* attributes = atts->getValue("attributes")) m_defaultAttributes = attributes;
    ReadPowers(atts, m_defaultLbp, m_defaultRbp);
  }

  // "prec" gives both powers; "lbp" and "rbp" override it.
  static void ReadPowers(AttributeList* atts, CString& lbp, CString& rbp) {
    if (const char* prec = atts->getValue("prec")) lbp = rbp = prec;
    if (const char* value = atts->getValue("lbp")) lbp = value;
    if (const char* value = atts->getValue("rbp")) rbp = value;
  }

  // The target: the symbol the attribute "symbol" names (in the table the
  // attribute "table", the markup table or the enclosing symbol table
  // names), the current symbol of a markup table, or the current symbol
  // itself. The reader's own state stays as it was, so the elements after
  // this one fill the same symbol as before it.
  CLiveSymbol* MarkupTarget(AttributeList* atts) const {
    const char* tableAttribute = atts->getValue("table");
    const char* table = tableAttribute ? InternSymbol(tableAttribute) : m_markupTable;
    if (const char* symbol = atts->getValue("symbol")) return GetOwnLiveSymbol(symbol, table ? table : m_table, m_document);
    if (table && m_symbolName) return GetOwnLiveSymbol(m_symbolName, table, m_document);
    return m_symbol;
  }

  void StartMarkup(AttributeList* atts) {
    CLiveSymbol* target = MarkupTarget(atts);
    if (!target) return;
    target->m_attributes = m_defaultAttributes;
    target->m_lbp = m_defaultLbp;
    target->m_rbp = m_defaultRbp;
    if (const char* attributes = atts->getValue("attributes")) target->m_attributes = attributes;
    ReadPowers(atts, target->m_lbp, target->m_rbp);
    if (const char* value = atts->getValue("olbp")) target->m_olbp = value;
    if (const char* value = atts->getValue("orbp")) target->m_orbp = value;
    target->m_markup.Empty();
    target->m_sourceUrl = m_sourceUrl;
    m_textTarget = &target->m_markup;
  }

  IFmtDocument* m_document;
  const CString m_sourceUrl;  // empty for local material
  const char* m_table = nullptr;  // null: the current markup table
  const char* m_symbolName = nullptr;
  CLiveSymbol* m_symbol = nullptr;
  // The text that character data goes to; the scope owns its symbol, which
  // lives at least as long as the load.
  CString* m_textTarget = nullptr;
  const char* m_markupTable = nullptr;
  CString m_defaultAttributes;
  CString m_defaultLbp;
  CString m_defaultRbp;
};

// One load: the errors are collected and shown once at its end, and the
// mode is then what it was (within another load, that load's rules hold).
void ParseTable(std::unique_ptr<TXmlInputSource> input, IFmtDocument* document, const char* sourceUrl) {
  CParseErrorLoad load(kParseErrorsCollect);
  TLiveSymbolTableHandler handler(document, sourceUrl);
  TXmlParser parser;
  parser.setDocumentHandler(&handler);
  parser.parse(input.get());
}

}  // namespace

namespace {
int g_tablesRead = 0;
}  // namespace

int LoadLiveSymbolTable(const char* path, IFmtDocument* document) {
  FILE* file = path && *path ? std::fopen(path, "rb") : nullptr;
  if (!file) return 0;
  ++g_tablesRead;
  ParseTable(CreateXmlFileInput(path, file), document, nullptr);
  return 1;
}

int LiveSymbolTableReadCount() { return g_tablesRead; }

void LoadLiveSymbolTableText(const char* source, const char* text, int length, IFmtDocument* document,
                             const char* sourceUrl) {
  if (!text || length < 0) return;
  ParseTable(CreateXmlStringInput(source ? source : "", text, length), document, sourceUrl);
}
