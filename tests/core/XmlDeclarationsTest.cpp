/*
 * Puts document type declarations through the XML parser and compares what comes out, DTD
 * callbacks and error messages, with an expected list. A table row goes to ParseDtd, which
 * installs a DtdLog as the DTD handler, parses, and then appends the error lines collected by the
 * test support. Expected lists therefore give callbacks first and errors last, whatever their
 * order in the document. No document handler is set, so element events cannot appear, and a
 * declaration that is neither a notation nor an unparsed entity shows up only through its errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/XmlTestSupport.h"

namespace {

using qvtest::Join;

// Records the DTD events and the errors of a parse.
class DtdLog : public THandlerBase {
 public:
  std::vector<std::string> lines;
  // An absent identifier prints as a bare null, while an empty one would print as "", so the two
  // can be told apart. The test also keeps a null pointer out of the std::string concatenation,
  // where it would be undefined behaviour.
  static std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }
  void notationDecl(const char* name, const char* publicId, const char* systemId) override {
    lines.push_back(std::string("notationDecl ") + name + " " + Text(publicId) + " " + Text(systemId));
  }
  void unparsedEntityDecl(const char* name, const char* publicId, const char* systemId,
                          const char* notation) override {
    lines.push_back(std::string("unparsedEntityDecl ") + name + " " + Text(publicId) + " " + Text(systemId) + " " +
                    notation);
  }
};

std::vector<std::string> ParseDtd(const std::string& doc) {
  qvtest::CollectParseErrors collect;
  // The parser is given a plain pointer to the log. Declared first, the log is destroyed after the
  // parser.
  DtdLog log;
  TXmlParser parser;
  parser.setDTDHandler(&log);
  auto input = CreateXmlStringInput("dtd", doc.c_str());
  parser.parse(input.get());
  // Errors are fetched once the parse is over, so this list cannot show whether an error came
  // before or after a callback.
  for (auto& e : qvtest::TakeXmlErrorLines()) log.lines.push_back(e);
  return log.lines;
}

// What subset holds depends on the test: the text between the brackets of a DOCTYPE in the first,
// a whole document in the second. An empty expected list means no callback and no error.
struct DtdRow {
  const char* subset;
  std::vector<std::string> expected;
};

// #PCDATA must stand first in its group, and a group mixing it with names must end in ")*":
// (#PCDATA|b|c)* passes, while (b|#PCDATA), (#PCDATA|b) and (#PCDATA|b)+ fail. A notation may have
// a public identifier alone; an entity may not.
TEST(XmlDeclarations, InternalSubsetIsCheckedNotApplied) {
  const DtdRow rows[] = {
      {"<!ELEMENT a (#PCDATA|b|c)*><!ELEMENT b (a,(b|c)+)?><!ELEMENT c (#PCDATA)><!ELEMENT d EMPTY>"
       "<!ELEMENT e ANY>",
       {}},
      {"<!ELEMENT a (b|#PCDATA)>", {"error 1: Invalid element declaration.", "error 1: Invalid element declaration."}},
      {"<!ELEMENT a (#PCDATA|b)>", {"error 1: Invalid element specification."}},
      {"<!ELEMENT a (#PCDATA|b)+>", {"error 1: Invalid element specification."}},
      {"<!ELEMENT a (#PCDATA,b)*>",  // the error stops the declaration; what follows is stray
       {"error 1: Invalid element specification.", "error 1: Missing '>' in declaration entity tag.",
        "error 1: Missing '>' or ']' in document type declaration.", "error 1: Invalid token at document top-level.",
        "error 1: Invalid token at document top-level.", "error 1: Invalid token at document top-level.",
        "error 1: Invalid token at document top-level."}},
      {"<!ELEMENT a (b|(#PCDATA))>", {"error 1: Invalid element declaration."}},
      {"<!ELEMENT a b>", {"error 1: Invalid element declaration."}},
      {"<!ELEMENT (a)>",
       {"error 1: Missing element type name in element type declaration.", "error 1: Invalid element declaration.",
        "error 1: Missing '>' in declaration entity tag.", "error 1: Missing '>' or ']' in document type declaration.",
        "error 1: Invalid token at document top-level.", "error 1: Invalid token at document top-level."}},
      {"<!ATTLIST a b CDATA #REQUIRED c (x|y) 'x' d NOTATION (n) #IMPLIED e CDATA #FIXED \"v\">", {}},
      {"<!ATTLIST a b #REQUIRED>", {}},
      {"<!ATTLIST a b (x|y>", {"error 1: Missing ')' in enumeration attribute type.",
                               "error 1: Missing '>' in declaration entity tag.",
                               "error 1: Missing '>' or ']' in document type declaration."}},
      {"<!ATTLIST a b NOTATION x>", {"error 1: Missing enumeration type in attribute list declaration."}},
      {"<!NOTATION n PUBLIC 'p'><!NOTATION m SYSTEM 's'><!NOTATION o PUBLIC 'p' 's'>",
       {"notationDecl n \"p\" null", "notationDecl m null \"s\"", "notationDecl o \"p\" \"s\""}},
      {"<!ENTITY e SYSTEM 'f.png' NDATA png><!ENTITY g PUBLIC 'p' 'q' NDATA gif><!ENTITY h 'text'>"
       "<!ENTITY % p SYSTEM 'x'>",
       {"unparsedEntityDecl e null \"f.png\" png", "unparsedEntityDecl g \"p\" \"q\" gif"}},
      {"<!ENTITY e PUBLIC 'p'>", {"error 1: Invalid form for entity declaration."}},
      {"<!ENTITY % e SYSTEM 'f' NDATA n>", {"error 1: Invalid form for entity declaration."}},
      {"<!NOTATION n SYSTEM 's' NDATA x>", {"error 1: Invalid form for notation declaration."}},
      {"<!ENTITY e SYSTEM>", {"error 1: Invalid form for external entity identifier.",
                              "error 1: Missing '>' in declaration entity tag.",
                              "error 1: Missing '>' or ']' in document type declaration."}},
      {"%pe; <!-- c --> <?pi x?>", {}},
      {"<![INCLUDE[ ]]>",  // conditional sections are not recognised
       {"error 1: Missing '>' or ']' in document type declaration.", "error 1: Invalid token at document top-level.",
        "error 1: Invalid token at document top-level.", "error 1: Invalid token at document top-level.",
        "error 1: Invalid token at document top-level."}},
  };
  for (const auto& r : rows) {
    // The text is all on one line, hence "error 1" throughout. The root <a/> is there so that a
    // sound subset leaves no complaint about a missing root.
    std::string doc = std::string("<!DOCTYPE a [") + r.subset + "]><a/>";
    EXPECT_EQ(Join(ParseDtd(doc)), Join(r.expected)) << r.subset;
  }
}

// These rows are complete documents. In the last one the ">" after "]" is missing, and the <a/>
// behind it is then not taken as the root, which adds the two further messages.
TEST(XmlDeclarations, DocumentTypeDeclaration) {
  const DtdRow rows[] = {
      {"<!DOCTYPE a><a/>", {}},
      {"<!DOCTYPE a SYSTEM 'a.dtd'><a/>", {}},
      {"<!DOCTYPE a PUBLIC 'p' 's' []><a/>", {}},
      {"<!DOCTYPE a PUBLIC 'p'><a/>", {"error 1: Invalid form for external entity identifier."}},
      {"<!DOCTYPE><a/>", {"error 1: Missing document type name in document type declaration."}},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]<a/>", {"error 1: Missing '>' or ']' in document type declaration.",
                                              "error 1: Invalid token at document top-level.",
                                              "error 1: Missing root element in document."}},
  };
  for (const auto& r : rows) EXPECT_EQ(Join(ParseDtd(r.subset)), Join(r.expected)) << r.subset;
}

}  // namespace
