#include "format/Primitives.h"

#include <memory>
#include <string_view>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "tex/TTexTokenSource.h"

namespace {

struct SignatureRow {
  const char* name;
  const char* letters;
};

// The commands that need no code of their own, with their argument letters.
constexpr SignatureRow kSignatures[] = {
    {"_OVERBARACCENT", "a"}, {"aboveTopic", "a"}, {"aboveTopicUnparsed", "r"}, {"b", "a"},
    {"backgroundcolor", "a"}, {"backgroundimage", "r"}, {"bar", "a"}, {"Bbb", "a"}, {"beginlist", "aa"},
    {"beginthebibliography", "a"}, {"bibfile", "r"}, {"bibliographystyle", "a"}, {"brokenpenalty", "i"},
    {"buttonbox", "oa"}, {"cal", "a"}, {"check", "a"}, {"cline", "a"}, {"clubpenalty", "i"}, {"color", "a"},
    {"colorbox", "aa"}, {"colorbuttonbox", "oaa"}, {"dialogbox", "oa"}, {"displaywidowpenalty", "i"},
    {"fbox", "a"}, {"fcolorbox", "aaa"}, {"floatingpenalty", "i"}, {"fontencoding", "a"}, {"fontfamily", "a"},
    {"fontseries", "a"}, {"fontshape", "a"}, {"fontsize", "aa"}, {"footnotetext", "a"},
    {"gradientbox", "oaaa"}, {"hphantom", "a"}, {"hyphenation", "a"}, {"index", "a"},
    {"interlinepenalty", "i"}, {"lefteqn", "a"}, {"linebreak", "o"}, {"llap", "a"}, {"lower", "ma"},
    {"lowercase", "a"}, {"markboth", "aa"}, {"markright", "a"}, {"mathbf", "a"}, {"mathbin", "a"},
    {"mathcal", "a"}, {"mathchoice", "aaaa"}, {"mathclose", "a"}, {"mathit", "a"}, {"mathop", "a"},
    {"mathopen", "a"}, {"mathord", "a"}, {"mathrel", "a"}, {"mathrm", "a"}, {"mathsf", "a"}, {"mathtt", "a"},
    {"multicolumn", "aaa"}, {"newif", "a"}, {"nextTopic", "a"}, {"nextTopicUnparsed", "r"}, {"nocite", "r"},
    {"nolinebreak", "o"}, {"nopagebreak", "o"}, {"not", "a"}, {"operatorname", "a"}, {"overbrace", "a"},
    {"overbracket", "a"}, {"overleftarrow", "a"}, {"overleftrightarrow", "a"}, {"overline", "a"},
    {"overrightarrow", "a"}, {"pagebreak", "o"}, {"pagecolor", "a"}, {"phantom", "a"},
    {"postdisplaypenalty", "i"}, {"predisplaypenalty", "i"}, {"previousTopic", "a"},
    {"previousTopicUnparsed", "r"}, {"putat", "mma"}, {"raise", "ma"}, {"rlap", "a"}, {"shadowbox", "a"},
    {"smash", "oa"}, {"special", "r"}, {"stackrel", "aa"}, {"statusLineAction", "aa"},
    {"tipStatusAction", "aaa"}, {"toolTipAction", "aa"}, {"TrueTypeTextFont", "a"}, {"typeout", "a"},
    {"underbrace", "a"}, {"underbracket", "a"}, {"underleftarrow", "a"}, {"underleftrightarrow", "a"},
    {"underline", "a"}, {"underrightarrow", "a"}, {"uppercase", "a"}, {"usecounter", "a"},
    {"usefont", "aaaa"}, {"usepackage", "oa"}, {"v", "a"}, {"vec", "a"}, {"verb", "a"}, {"vphantom", "a"},
    {"widowpenalty", "i"},
};
static_assert(sizeof kSignatures / sizeof kSignatures[0] == 106);

TFmtNode* ParseNewQuorvexPrimitive(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> generic(new TFmtGenericArgumentedNode(node->GetName()));
  auto* made = static_cast<TFmtGenericArgumentedNode*>(generic.get());
  TFmtSequenceNode* name = ReadRawArgument(source);
  made->AddArgument(name);
  TFmtSequenceNode* letters = ReadRawArgument(source);
  made->AddArgument(letters);
  // The command belongs to the document that defines it.
  const char* text = name->GetSequenceText();
  if (text && *text && std::string_view(text) != " ")
    source->SetSymbolProperty(text, g_symPARSER_TEX_PRIMITIVE, new TStringProperty(letters->GetSequenceText()));
  return generic.release();
}

}  // namespace

void RegisterPrimitive(const char* name, TParseFunction parse) {
  ::SetSymbolProperty(name, g_symPARSER_TEX, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(parse)));
}

void RegisterPrimitiveSignature(const char* name, const char* letters) {
  ::SetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE, new TStringProperty(InternSymbol(letters)));
}

TParseFunction FindParseFunction(const char* name, TTexTokenSource* source) {
  if (!name) return nullptr;
  TProperty* found = source ? source->GetSymbolProperty(name, g_symPARSER_TEX) : ::GetSymbolProperty(name, g_symPARSER_TEX);
  auto* function = dynamic_cast<TFunctionProperty*>(found);
  return function ? reinterpret_cast<TParseFunction>(function->m_function) : nullptr;
}

const char* FindSignature(const char* name, TTexTokenSource* source) {
  if (!name) return nullptr;
  TProperty* found = source ? source->GetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE)
                            : ::GetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE);
  auto* letters = dynamic_cast<TStringProperty*>(found);
  return letters ? letters->m_text : nullptr;
}

TFmtNode* BuildSignatureNode(TFmtControlSequenceNode* node, const char* letters, TTexTokenSource* source) {
  TFmtNodePtr<> generic(new TFmtGenericArgumentedNode(node->GetName()));
  auto* made = static_cast<TFmtGenericArgumentedNode*>(generic.get());
  for (const char* letter = letters; letter && *letter; ++letter) {
    switch (*letter) {
      case 'a':
        made->AddArgument(ReadArgument(source, TRUE));
        break;
      case 'i':
        made->AddArgument(ReadNumberStringArgument(source));
        break;
      case 'm':
        made->AddArgument(ReadDimension(source));
        break;
      case 'o':
        // An absent optional argument adds nothing: the number of arguments
        // tells whether it was given.
        if (TFmtNode* optional = ReadOptionalArgument(source, TRUE)) made->AddArgument(optional);
        break;
      case 'p':
        if (TFmtNode* point = CreateFmtNodeByClass("TFmtPointNode")) {
          TFmtNodePtr<> held(point);
          TFmtNode* parsed = ParseNested(point, source);
          if (parsed == point) held.release();
          made->AddArgument(parsed);
        }
        break;
      case 'r':
        made->AddArgument(ReadRawArgument(source));
        break;
      default:
        break;
    }
  }
  return generic.release();
}

void RegisterPrimitiveSignatures() {
  for (const SignatureRow& row : kSignatures) RegisterPrimitiveSignature(row.name, row.letters);
}

void RegisterNewQuorvexPrimitive() { RegisterPrimitive("newQuorvexPrimitive", &ParseNewQuorvexPrimitive); }
