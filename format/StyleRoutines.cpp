/*
 * Changes the font family, size, case mode and math style for the text that follows, and measures
 * and draws the commands that apply a family or alphabet to one argument. The rows of
 * kStyleCommands tie these routines to command names; a switch gives one function for both extent
 * and draw, so the two passes change the state alike. Family changes run through FamilyOf, which
 * may yield null, and MakeCurrent, which ignores null. The alphabets pick a font glyph by glyph
 * for characters and words, and fall back to a bold group for other arguments. The colour table
 * stands apart and serves both direct lookup and registration.
 */
#include "format/StyleRoutines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/Property.h"
#include "core/XType.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontIndexProperty.h"
#include "format/TSizedFont.h"

namespace {

// The low byte holds red: maroon, 0x000080, is red 128 without green or blue. Names may share a
// value, as cyan and aqua do with 0xFFFF00, so a value does not lead back to one name.
struct NamedColor {
  const char* name;
  COLORREF value;
};

// In the order they are registered.
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},   {"blue", 0xFF0000},    {"cyan", 0xFFFF00},   {"darkgray", 0x404040},
    {"gray", 0x808080},    {"darkgreen", 0x004000}, {"green", 0x008000}, {"lightgray", 0xC0C0C0},
    {"magenta", 0xFF00FF}, {"red", 0x0000FF},     {"white", 0xFFFFFF},  {"yellow", 0x00FFFF},
    {"maroon", 0x000080},  {"olive", 0x008080},   {"navy", 0x800000},   {"purple", 0x800080},
    {"teal", 0x808000},    {"silver", 0xC0C0C0},  {"lime", 0x00FF00},   {"fuchsia", 0xFF00FF},
    {"aqua", 0xFFFF00},
};
static_assert(std::size(kNamedColors) == 21);

// The families the switches name.
enum Family { kBold, kItalic, kRoman, kSansSerif, kMonospace, kMathItalic };

// Null means that there is no font table, that the number is not a Family value, or that the table
// has no such family. Callers hand the result to MakeCurrent or test it themselves.
TFontFamily* FamilyOf(int family) {
  TFontFamily* table = GetFontTable();
  if (!table) return nullptr;
  switch (family) {
    case kBold:
      return table->GetBoldFamily();
    case kItalic:
      return table->GetItalicFamily();
    case kRoman:
      return table->GetRomanFamily();
    case kSansSerif:
      return table->GetSansSerifFamily();
    case kMonospace:
      return table->GetMonospaceFamily();
    case kMathItalic:
      return table->FontForSlot(kSlotMathItalic);
    default:
      return nullptr;
  }
}

TFontFamily* CurrentFamily() {
  TFontFamily* table = GetFontTable();
  return table ? table->GetCurrentFamily() : nullptr;
}

// A null family leaves the present selection in place, so a switch to a family that cannot be
// found does not deselect the font in use.
void MakeCurrent(TFontFamily* family, TFmtContext* context) {
  if (family) family->MakeCurrent(context);
}

// A family switch ends small capitals; \sc then \bf sets bold lower case.
void ReleaseSmallCaps(TFmtContext* context) {
  // Only small capitals are cleared; another case mode that is in force stays as it is.
  if (context->GetCaseMode() == kCaseSmallCaps) context->SetCaseMode(kCaseNone);
}

// ----- Switches -----

// The size indices the switch sets: the current size and the base that
// scripts and \big sizes are reckoned from.
template <int Index>
void SizeSwitch(TFmtNode*, int, TFmtContext* context) {
  // Both indices must be set before the family is made current again, since the family itself does
  // not change here, only the size it is wanted at. The rows below use 0 (\scriptscriptsize) to 10
  // (\Huge), with 5 for \normalsize.
  SetCurrentSizeIndex(Index);
  SetBaseSizeIndex(Index);
  MakeCurrent(CurrentFamily(), context);
}

template <int Which>
void FamilySwitch(TFmtNode*, int, TFmtContext* context) {
  ReleaseSmallCaps(context);
  MakeCurrent(FamilyOf(Which), context);
}

// \sf keeps small capitals: sans-serif small capitals are a shape of their
// own.
void SansSwitch(TFmtNode*, int, TFmtContext* context) { MakeCurrent(FamilyOf(kSansSerif), context); }

// \em toggles: italic inside roman, roman inside italic.
void EmphasisSwitch(TFmtNode*, int, TFmtContext* context) {
  // The test is against the italic family alone, not a remembered earlier one. After \bf, a first
  // \em gives italic and a second gives roman, not bold; \sl selects the italic family too, so \em
  // after it gives roman.
  ReleaseSmallCaps(context);
  TFontFamily* italic = FamilyOf(kItalic);
  MakeCurrent(CurrentFamily() == italic ? FamilyOf(kRoman) : italic, context);
}

// The family stays as it is. The mode lasts until a routine that calls ReleaseSmallCaps runs or
// the group ends.
void SmallCapsSwitch(TFmtNode*, int, TFmtContext* context) { context->SetCaseMode(kCaseSmallCaps); }

// \TrueTypeTextFont{face}: the family of a face the document names.
void FaceSwitch(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // Small capitals end even when the argument is missing or its text is empty; in those cases the
  // family is left alone.
  ReleaseSmallCaps(context);
  TFmtNode* argument = argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  if (!argument) return;
  CString face;
  argument->GetText(face);
  if (face.IsEmpty()) return;
  TFontFamily* table = GetFontTable();
  MakeCurrent(table ? table->FindOrCreateFamily(face) : nullptr, context);
}

template <int Style>
void MathStyleSwitch(TFmtNode*, int, TFmtContext* context) {
  context->SetMathStyle(Style);
}

// ----- \mathbf{...} and kin: the argument set in a family, in a group -----

template <int Which>
void FamilyArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The group is opened first so that the end of small capitals and the new family both fall
  // inside it and are undone on return. FamilyArgumentDraw repeats the same steps in the same
  // order; a change to one without the other would draw the argument in a font it was not measured
  // in.
  TFmtGroupScope group(context);
  ReleaseSmallCaps(context);
  MakeCurrent(FamilyOf(Which), context);
  CopyFirstArgumentExtent(node, argumentCount, context);
}

template <int Which>
void FamilyArgumentDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  ReleaseSmallCaps(context);
  MakeCurrent(FamilyOf(Which), context);
  DrawFirstArgument(node, argumentCount, context);
}

// ----- Alphabets: \Bbb{R}, \cal{L} -----

// The glyph of a letter in an alphabet: the symbol index's entry for the
// prefix and the letter, else the letter in the bold family.
struct Glyph {
  int code = 0;
  TSizedFont* font = nullptr;
};

// Joins prefix and letter into a symbol name: "_Bbb" and 'R' give "_BbbR", 4 + 2 = 6 bytes with
// the terminator. A prefix of more than 14 characters does not fit the buffer and goes straight to
// the bold letter. The font in the result can still be null when there is no bold family or it has
// no font at this size.
Glyph AlphabetGlyph(const char* prefix, char letter, TFmtContext* context) {
  Glyph glyph;
  // The cast keeps letters above 127 positive where char is signed: byte 0xE9 becomes 233, not
  // -23.
  glyph.code = static_cast<unsigned char>(letter);
  char name[16];
  const size_t length = std::strlen(prefix);
  if (length + 2 <= sizeof name) {
    std::memcpy(name, prefix, length);
    name[length] = letter;
    name[length + 1] = '\0';
    const char* known = FindInternedSymbol(name);
    auto* index = known ? dynamic_cast<TFontIndexProperty*>(::GetSymbolProperty(known, g_symTEXFONTINDEX)) : nullptr;
    TFontFamily* table = GetFontTable();
    TFontFamily* family = index && table ? table->FontForSlot(index->m_slot) : nullptr;
    if (family) {
      glyph.code = index->m_code;
      glyph.font = family->GetFontAtCurrentSize(context);
      if (glyph.font) return glyph;
    }
  }
  // The code is set again because the lookup may have replaced it with the symbol's code before
  // its family failed to give a font; that code would pick a wrong glyph in the bold font.
  glyph.code = static_cast<unsigned char>(letter);
  TFontFamily* bold = FamilyOf(kBold);
  glyph.font = bold ? bold->GetFontAtCurrentSize(context) : nullptr;
  return glyph;
}

// The glyphs of a character or a word, measured one by one.
template <class Visit>
bool ForEachAlphabetGlyph(TFmtNode* argument, const char* prefix, TFmtContext* context, Visit visit) {
  if (auto* character = CheckedCast<TFmtCharacterNode>(argument)) {
    visit(AlphabetGlyph(prefix, character->GetCharacter(), context));
    return true;
  }
  // A word with null or empty text visits nothing but still counts as handled, so its extent stays
  // zero and the bold fallback is not taken.
  if (auto* word = CheckedCast<TFmtSequenceNode>(argument)) {
    for (const char* c = word->GetSequenceText(); c && *c; ++c) visit(AlphabetGlyph(prefix, *c, context));
    return true;
  }
  return false;
}

// The prefix is passed by the address of a named constant because a string literal cannot be a
// template argument. This gives each alphabet a plain function that fits a command row.
template <const char* const* Prefix>
void AlphabetExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* argument = argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  if (!argument) return;
  ReleaseSmallCaps(context);
  TFmtExtent total;
  total.Set(0, 0, 0);
  // A scratch node takes the extent of each glyph in turn, so the argument's own extent is written
  // once, with the total.
  TFmtCharacterNode measure;
  const bool glyphs = ForEachAlphabetGlyph(argument, *Prefix, context, [&](const Glyph& glyph) {
    measure.SetExtentFromText(glyph.code, context, glyph.font);
    const TFmtExtent& one = measure.GetExtent();
    // Glyphs stand side by side on one baseline: heights 7 and 9 with widths 5 and 6 give height 9
    // and width 11.
    total.height = std::max(total.height, one.height);
    total.depth = std::max(total.depth, one.depth);
    total.width = SaturatedAdd(total.width, one.width);
  });
  if (!glyphs) {
    FamilyArgumentExtent<kBold>(node, argumentCount, context);
    return;
  }
  // The argument takes the same place and size as the command, because AlphabetDraw paints the
  // background and sets the highlight through the argument.
  argument->SetPosition(node->GetX(), node->GetY());
  argument->GetExtent() = total;
  node->GetExtent() = total;
}

template <const char* const* Prefix>
void AlphabetDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* argument = argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  if (!argument) return;
  ReleaseSmallCaps(context);
  // The kind of argument is tested before anything is painted. Waiting for ForEachAlphabetGlyph to
  // return false would be too late, as the background would already have been drawn here.
  if (!CheckedCast<TFmtCharacterNode>(argument) && !CheckedCast<TFmtSequenceNode>(argument)) {
    FamilyArgumentDraw<kBold>(node, argumentCount, context);
    return;
  }
  argument->SetPosition(node->GetX(), node->GetY());
  argument->DrawBackground(context);
  TFmtHighlightColorsScope highlight(argument, context);
  // The pen starts at the node's left edge and moves by each glyph's measured width: from 100,
  // widths 5 and 6 put the glyphs at 100 and 105. Code and font come from the same lookup as in
  // AlphabetExtent, which keeps the drawn run as wide as the measured one.
  int x = node->GetX();
  TFmtCharacterNode measure;
  ForEachAlphabetGlyph(argument, *Prefix, context, [&](const Glyph& glyph) {
    context->DrawCharacter(glyph.code, x, node->GetY(), glyph.font);
    measure.SetExtentFromText(glyph.code, context, glyph.font);
    x = SaturatedAdd(x, measure.GetExtent().width);
  });
}

constexpr const char* kBbbPrefix = "_Bbb";
constexpr const char* kCalPrefix = "_cal";

// ----- \verb|text| in the monospace family -----

void VerbExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The family must be read before the switch, since no group is opened here and the last call
  // puts it back by hand. The case mode is not touched. VerbDraw follows the same order.
  TFontFamily* previous = CurrentFamily();
  MakeCurrent(FamilyOf(kMonospace), context);
  CopyFirstArgumentExtent(node, argumentCount, context);
  MakeCurrent(previous, context);
}

void VerbDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFontFamily* previous = CurrentFamily();
  MakeCurrent(FamilyOf(kMonospace), context);
  DrawFirstArgument(node, argumentCount, context);
  MakeCurrent(previous, context);
}

}  // namespace

// The match is exact and case-sensitive, so "Red" is not found. The output may be null to ask only
// whether the name exists, and it is left unchanged on failure.
bool LookUpBuiltinColor(const char* name, COLORREF* colour) {
  if (!name) return false;
  for (const NamedColor& row : kNamedColors) {
    if (std::strcmp(row.name, name) != 0) continue;
    if (colour) *colour = row.value;
    return true;
  }
  return false;
}

void RegisterNamedColors() {
  for (const NamedColor& row : kNamedColors)
    ::SetSymbolProperty(InternSymbol(row.name), g_symCOLOR, new TColorProperty(row.value));
}

// The alphabets, family and size switches, math styles and family arguments.
const TCommandRow kStyleCommands[] = {
    CommandRow("Bbb", ReadAs("a"), AlphabetExtent<&kBbbPrefix>, AlphabetDraw<&kBbbPrefix>,
               MathMLAlphabet("double-struck")),
    CommandRow("bf", kNoArguments, FamilySwitch<kBold>, FamilySwitch<kBold>),
    CommandRow("cal", ReadAs("a"), AlphabetExtent<&kCalPrefix>, AlphabetDraw<&kCalPrefix>),
    CommandRow("displaystyle", kNoArguments, MathStyleSwitch<kStyleDisplay>, MathStyleSwitch<kStyleDisplay>),
    CommandRow("em", kNoArguments, EmphasisSwitch, EmphasisSwitch),
    CommandRow("footnotesize", kNoArguments, SizeSwitch<3>, SizeSwitch<3>),
    CommandRow("huge", kNoArguments, SizeSwitch<9>, SizeSwitch<9>),
    CommandRow("Huge", kNoArguments, SizeSwitch<10>, SizeSwitch<10>),
    CommandRow("it", kNoArguments, FamilySwitch<kItalic>, FamilySwitch<kItalic>),
    CommandRow("large", kNoArguments, SizeSwitch<6>, SizeSwitch<6>),
    CommandRow("LARGE", kNoArguments, SizeSwitch<8>, SizeSwitch<8>),
    CommandRow("Large", kNoArguments, SizeSwitch<7>, SizeSwitch<7>),
    CommandRow("mathbf", ReadAs("a"), FamilyArgumentExtent<kBold>, FamilyArgumentDraw<kBold>, MathMLAlphabet("bold")),
    CommandRow("mathcal", ReadAs("a"), AlphabetExtent<&kCalPrefix>, AlphabetDraw<&kCalPrefix>,
               MathMLAlphabet("script")),
    CommandRow("mathrm", ReadAs("a"), FamilyArgumentExtent<kRoman>, FamilyArgumentDraw<kRoman>,
               MathMLAlphabet("normal")),
    CommandRow("mathit", ReadAs("a"), FamilyArgumentExtent<kItalic>, FamilyArgumentDraw<kItalic>,
               MathMLAlphabet("italic")),
    CommandRow("mathsf", ReadAs("a"), FamilyArgumentExtent<kSansSerif>, FamilyArgumentDraw<kSansSerif>,
               MathMLAlphabet("sans-serif")),
    CommandRow("mathtt", ReadAs("a"), FamilyArgumentExtent<kMonospace>, FamilyArgumentDraw<kMonospace>,
               MathMLAlphabet("monospace")),
    CommandRow("mit", kNoArguments, FamilySwitch<kMathItalic>, FamilySwitch<kMathItalic>),
    CommandRow("normalsize", kNoArguments, SizeSwitch<5>, SizeSwitch<5>),
    CommandRow("rm", kNoArguments, FamilySwitch<kRoman>, FamilySwitch<kRoman>),
    CommandRow("sc", kNoArguments, SmallCapsSwitch, SmallCapsSwitch),
    CommandRow("scriptscriptsize", kNoArguments, SizeSwitch<0>, SizeSwitch<0>),
    CommandRow("scriptscriptstyle", kNoArguments, MathStyleSwitch<kStyleScriptScript>,
               MathStyleSwitch<kStyleScriptScript>),
    CommandRow("scriptsize", kNoArguments, SizeSwitch<2>, SizeSwitch<2>),
    CommandRow("scriptstyle", kNoArguments, MathStyleSwitch<kStyleScript>, MathStyleSwitch<kStyleScript>),
    CommandRow("sf", kNoArguments, SansSwitch, SansSwitch),
    CommandRow("sl", kNoArguments, FamilySwitch<kItalic>, FamilySwitch<kItalic>),
    CommandRow("small", kNoArguments, SizeSwitch<4>, SizeSwitch<4>),
    CommandRow("textstyle", kNoArguments, MathStyleSwitch<kStyleText>, MathStyleSwitch<kStyleText>),
    CommandRow("tiny", kNoArguments, SizeSwitch<1>, SizeSwitch<1>),
    CommandRow("TrueTypeTextFont", ReadAs("a"), FaceSwitch, FaceSwitch),
    CommandRow("tt", kNoArguments, FamilySwitch<kMonospace>, FamilySwitch<kMonospace>),
    CommandRow("verb", ReadAs("a"), VerbExtent, VerbDraw),
};

// Alphabets that are macros (\mathbb is \Bbb) or nothing, so only a
// document that makes one of the names a primitive of its own has nodes of
// them; in MathML they are their alphabets as \mathbf is.
const TCommandRow kAlphabetForms[] = {
    CommandRow("mathbb", kNoArguments, nullptr, nullptr, MathMLAlphabet("double-struck")),
    CommandRow("mathfrak", kNoArguments, nullptr, nullptr, MathMLAlphabet("fraktur")),
    CommandRow("boldsymbol", kNoArguments, nullptr, nullptr, MathMLAlphabet("bold-italic")),
};

// Only the alphabets drawn here: a command nothing draws would show its
// name in red.
const char* AlphabetCommandOfVariant(const char* variant) {
  // The first matching row in table order wins: "script" gives \mathcal, as \cal has no MathML
  // form, and "double-struck" gives \Bbb. "fraktur" gives null because only kStyleCommands is
  // searched. The writer is compared before the name, so the name is read only in rows of the
  // alphabet form.
  if (!variant) return nullptr;
  for (const TCommandRow& row : kStyleCommands)
    if (row.mathml.write == &WriteMathMLAlphabetForm && std::strcmp(row.mathml.name, variant) == 0)
      return InternSymbol(row.name);
  return nullptr;
}

void RegisterStylePrimitives() {
  RegisterCommandRows(kStyleCommands);
  RegisterCommandRows(kAlphabetForms);
}
