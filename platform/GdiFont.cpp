// Fonts: the GDI font calls answered from FreeType faces that fontconfig
// finds. Metrics come from the font tables the way Windows computes them
// (cell height = win ascent + win descent, outline metrics from the OS/2
// typographic values), each scaled with MulDiv(value, pixels per em, units
// per em); text is drawn through Cairo at the same integer advances.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/FontAnswers.h"
#include "platform/FontStatistics.h"
#include "platform/GdiInternal.h"
#include "platform/PluginFolder.h"
#include "platform/ResetRegistry.h"

namespace qv::gdi {

// One font file, shared by every font that the mapper resolved to it.
struct FontFace {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
  int upem = 1000;
  // Table values in font units.
  int winAscent = 0, winDescent = 0;
  int typoAscent = 0, typoDescent = 0, typoLineGap = 0;
  int hheaAscent = 0, hheaDescent = 0, hheaLineGap = 0;
  int avgWidth = 0, maxAdvance = 0, weightClass = 400;
  bool hasSymbolCmap = false;
  std::string familyName, styleName;
  std::shared_ptr<FontFace> fallback;  // stands in for glyphs this face lacks

  struct Glyph {
    FontFace* face = nullptr;  // null: no glyph anywhere
    FT_UInt index = 0;
    int advance = 0;  // font units of `face`
  };
  std::array<Glyph, 256> ansi{}, raw{};
  bool ansiReady = false, rawReady = false;

  ~FontFace() {
    // The FreeType face goes with Cairo's last reference to it.
    if (cairo) cairo_font_face_destroy(cairo);
  }
  const Glyph& Map(BYTE code, bool symbol);
};

namespace {

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// The system's face names and the installed families that stand for them.
struct Substitute {
  const char* face;
  const char* family;
};
const Substitute kSubstitutes[] = {
    {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},      {"Symbol", "Standard Symbols PS"},
    {"MS Sans Serif", "Liberation Sans"},    {"MS Shell Dlg", "Liberation Sans"},
};
const char kFallbackFamily[] = "DejaVu Sans";

const Substitute* FindSubstitute(const char* face) {
  for (const Substitute& s : kSubstitutes)
    if (strcasecmp(s.face, face) == 0) return &s;
  return nullptr;
}

struct Match {
  std::string file;
  int index = 0;
  std::vector<std::string> families;
};

// A family as asked, the weight and whether italic.
using MatchKey = std::tuple<std::string, int, bool>;

// fontconfig's configuration and the faces loaded so far.
struct FontState {
  FcConfig* config = nullptr;
  std::vector<std::string> appFolders;
  bool chosenOnly = false;
  std::map<std::pair<std::string, int>, std::weak_ptr<FontFace>> faces;
  // fontconfig's answer to each pattern asked on this configuration (none:
  // no font at all). The same pattern always gets the same font, and each
  // answer costs a pass over every substitution rule and every installed
  // font, which start-up alone paid dozens of times.
  std::map<MatchKey, std::optional<Match>> matches;
  // Every family name of the configuration's fonts, in lower case, listed
  // when first needed: a name not among them is not realised as itself.
  std::unordered_set<std::string> families;
  bool familiesListed = false;
  // The product's font folders have been looked for.
  bool foldersFound = false;
  // The answers file has been consulted; the record of the loaded system
  // configuration (empty for chosen folders only) and of the answers taken
  // from the file; answers not yet in the file.
  bool answersFileTried = false;
  std::string record, fileRecord;
  bool unsaved = false;

  void ForgetMatches() {
    matches.clear();
    families.clear();
    familiesListed = false;
    unsaved = false;
    fileRecord.clear();
  }
  ~FontState();
};

// Remembered answers beyond this many are forgotten all at once: documents
// may name any number of faces.
constexpr size_t kMaxRememberedMatches = 4096;

long g_configLoads = 0;

FontState& State() {
  static FontState state;
  return state;
}

std::string Lower(const char* text);

void ListFamilies(FontState& s) {
  if (s.familiesListed) return;
  s.familiesListed = true;
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    FcFontSet* set = FcConfigGetFonts(s.config, which);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
        s.families.insert(Lower(reinterpret_cast<const char*>(family)));
    }
  }
}

// Writes the answers of the system's configuration that the file lacks,
// when nothing it was loaded from has changed since.
void SaveAnswers(FontState& s) {
  if (!s.unsaved || !s.config || s.chosenOnly || s.record.empty()) return;
  s.unsaved = false;
  if (ConfigurationRecord(s.config, s.appFolders) != s.record) return;
  ListFamilies(s);
  FontAnswers answers;
  answers.families.assign(s.families.begin(), s.families.end());
  for (const auto& [key, match] : s.matches) {
    FontAnswer a;
    std::tie(a.family, a.weight, a.italic) = key;
    if (match) {
      a.found = true;
      a.file = match->file;
      a.index = match->index;
      a.families = match->families;
    }
    answers.answers.push_back(std::move(a));
  }
  SaveFontAnswers(s.record, answers);
}

FontState::~FontState() { SaveAnswers(*this); }

// The answers file's answers, when it holds for the system's configuration
// with the product's font folders; no configuration is loaded for them.
void TakeFileAnswers(FontState& s) {
  if (s.config || s.answersFileTried) return;
  s.answersFileTried = true;
  FontAnswers answers;
  if (!LoadFontAnswers(s.appFolders, &answers, &s.fileRecord)) return;
  s.families.insert(answers.families.begin(), answers.families.end());
  s.familiesListed = true;
  for (FontAnswer& a : answers.answers) {
    if (s.matches.size() >= kMaxRememberedMatches) break;
    std::optional<Match> m;
    if (a.found) m = Match{std::move(a.file), a.index, std::move(a.families)};
    s.matches.emplace(MatchKey{std::move(a.family), a.weight, a.italic}, std::move(m));
  }
}

void LoadConfig(const char* const* only, int count, bool keepFileAnswers = false) {
  FontState& s = State();
  SaveAnswers(s);
  if (s.config) FcConfigDestroy(s.config);
  if (only) {
    s.config = FcConfigCreate();
    for (int i = 0; i < count; ++i) FcConfigAppFontAddDir(s.config, reinterpret_cast<const FcChar8*>(only[i]));
  } else {
    ++g_configLoads;
    s.config = FcInitLoadConfigAndFonts();
  }
  s.chosenOnly = only != nullptr;
  for (const std::string& dir : s.appFolders)
    FcConfigAppFontAddDir(s.config, reinterpret_cast<const FcChar8*>(dir.c_str()));
  s.answersFileTried = true;
  s.record = only ? std::string() : ConfigurationRecord(s.config, s.appFolders);
  // Answers taken from the file stay when the configuration they came
  // from is the one now loaded.
  if (keepFileAnswers && !s.fileRecord.empty() && s.fileRecord == s.record) return;
  s.faces.clear();
  s.ForgetMatches();
}

void FindFolders(FontState& s) {
  if (s.foldersFound) return;
  s.foldersFound = true;
  // The product's own fonts are installed in the plug-in's fonts folder.
  CString folder = GetPluginFontsFolder();
  if (!folder.IsEmpty() && access(folder, R_OK) == 0) s.appFolders.push_back(folder.str());
  RegisterReset("platform fonts", [] { ResetFontConfiguration(); });
}

// Answers without a configuration, from the answers file, where it holds.
FontState& Prepared() {
  FontState& s = State();
  FindFolders(s);
  TakeFileAnswers(s);
  return s;
}

FcConfig* Config() {
  FontState& s = State();
  FindFolders(s);
  if (!s.config) LoadConfig(nullptr, 0, true);
  return s.config;
}

void ReadTables(FontFace* f) {
  FT_Face ft = f->ft;
  f->upem = ft->units_per_EM ? ft->units_per_EM : 1000;
  f->familyName = ft->family_name ? ft->family_name : "";
  f->styleName = ft->style_name ? ft->style_name : "";
  f->hheaAscent = ft->ascender, f->hheaDescent = ft->descender;
  f->hheaLineGap = std::max(0, ft->height - (ft->ascender - ft->descender));
  f->maxAdvance = ft->max_advance_width;
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA)))
    f->hheaLineGap = hhea->Line_Gap;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    f->winAscent = os2->usWinAscent, f->winDescent = os2->usWinDescent;
    f->typoAscent = os2->sTypoAscender, f->typoDescent = os2->sTypoDescender, f->typoLineGap = os2->sTypoLineGap;
    f->avgWidth = os2->xAvgCharWidth;
    f->weightClass = os2->usWeightClass;
  } else {
    // Faces without OS/2 values (Type 1): the horizontal header stands in.
    f->winAscent = f->typoAscent = f->hheaAscent;
    f->winDescent = -f->hheaDescent;
    f->typoDescent = f->hheaDescent;
    f->typoLineGap = f->hheaLineGap;
    f->avgWidth = f->maxAdvance / 2;
    f->weightClass = (ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  }
  for (int i = 0; i < ft->num_charmaps; ++i)
    if (ft->charmaps[i]->platform_id == 3 && ft->charmaps[i]->encoding_id == 0) f->hasSymbolCmap = true;
}

cairo_user_data_key_t kFtKey;

std::shared_ptr<FontFace> LoadFace(const std::string& file, int index) {
  FontState& s = State();
  auto key = std::make_pair(file, index);
  if (auto it = s.faces.find(key); it != s.faces.end())
    if (auto live = it->second.lock()) return live;
  FT_Face ft = nullptr;
  if (FT_New_Face(Library(), file.c_str(), index, &ft) != 0) return nullptr;
  auto face = std::make_shared<FontFace>();
  face->ft = ft;
  face->cairo = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_BITMAP);
  cairo_font_face_set_user_data(face->cairo, &kFtKey, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  ReadTables(face.get());
  s.faces[key] = face;
  return face;
}

std::string Lower(const char* text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Whether any font of the configuration has the family name (compared as
// HasFamily compares, without ASCII case). A match only ever reports the
// family names of the font it chose, so a name no font has cannot be
// realised, and asking fontconfig would only find a stand-in.
bool AnyFontHasFamily(const char* name) {
  FontState& s = Prepared();
  if (!s.familiesListed) {
    Config();
    ListFamilies(s);
  }
  return s.families.count(Lower(name)) != 0;
}

long g_matchCount = 0;

bool AskFontconfig(FcConfig* config, const char* family, int weight, bool italic, Match* out) {
  ++g_matchCount;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(config, p, &result);
  FcPatternDestroy(p);
  if (!m) return false;
  FcChar8* file = nullptr;
  int index = 0;
  bool ok = FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    out->file = reinterpret_cast<const char*>(file);
    out->index = index;
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
      out->families.push_back(reinterpret_cast<const char*>(fam));
  }
  FcPatternDestroy(m);
  return ok;
}

bool MatchFamily(const char* family, int weight, bool italic, Match* out) {
  FontState& s = Prepared();
  MatchKey key{family, weight <= 0 ? 400 : weight, italic};
  auto it = s.matches.find(key);
  if (it == s.matches.end()) {
    FcConfig* config = Config();
    if (s.matches.size() >= kMaxRememberedMatches) s.matches.clear();
    Match m;
    const bool found = AskFontconfig(config, family, std::get<1>(key), italic, &m);
    it = s.matches.emplace(std::move(key), found ? std::optional<Match>(std::move(m)) : std::nullopt).first;
    s.unsaved = true;
  }
  if (!it->second) return false;
  *out = *it->second;
  return true;
}

bool HasFamily(const Match& m, const char* name) {
  for (const std::string& f : m.families)
    if (strcasecmp(f.c_str(), name) == 0) return true;
  return false;
}

// The family Windows' font mapper falls back to for a face it lacks.
const char* GenericFamily(const LOGFONTA& lf) {
  if (lf.lfCharSet == SYMBOL_CHARSET) return "Standard Symbols PS";
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) return "Liberation Mono";
  switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: return "Liberation Serif";
    case FF_MODERN: return "Liberation Mono";
  }
  return "Liberation Sans";
}

const char* DefaultFace(const LOGFONTA& lf) {
  if (lf.lfCharSet == SYMBOL_CHARSET) return "Symbol";
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) return "Courier New";
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return "Times New Roman";
  return "Arial";
}

// Resolves a logical font: a face counts as itself when fontconfig realises
// it as the asked family or as the family the substitution table names;
// anything else is a stand-in, and the font reports the stand-in's name.
void Resolve(Font* font) {
  LOGFONTA& lf = font->lf;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  const char* face = lf.lfFaceName[0] ? lf.lfFaceName : DefaultFace(lf);
  const Substitute* sub = FindSubstitute(face);
  const char* family = sub ? sub->family : face;
  bool italic = lf.lfItalic != 0;
  Match m;
  bool found = (AnyFontHasFamily(family) || AnyFontHasFamily(face)) && MatchFamily(family, lf.lfWeight, italic, &m) &&
               (HasFamily(m, family) || HasFamily(m, face));
  if (found) {
    font->family = sub ? sub->face : (m.families.empty() ? face : m.families[0]);
  } else {
    m = Match();
    if (!MatchFamily(GenericFamily(lf), lf.lfWeight, italic, &m)) return;
    font->family = m.families.empty() ? "" : m.families[0];
  }
  font->face = LoadFace(m.file, m.index);
  if (!font->face) return;
  font->symbol = lf.lfCharSet == SYMBOL_CHARSET || font->face->hasSymbolCmap ||
                 (sub && strcasecmp(sub->face, "Symbol") == 0) || strcasecmp(font->family.c_str(), "Symbol") == 0;
  if (!font->symbol && !font->face->fallback && strcasecmp(font->face->familyName.c_str(), kFallbackFamily) != 0) {
    Match fb;
    if (MatchFamily(kFallbackFamily, 400, false, &fb) && HasFamily(fb, kFallbackFamily))
      font->face->fallback = LoadFace(fb.file, fb.index);
  }
}

FT_UInt CharIndexIn(FT_Face ft, FT_Encoding encoding, uint32_t code) {
  if (FT_Select_Charmap(ft, encoding) != 0) return 0;
  return FT_Get_Char_Index(ft, code);
}

}  // namespace

// Symbol faces take the code itself: through a (3,0) cmap at U+F000 + code
// (or the code), or a Unicode cmap that maps the codes themselves, or a
// Type 1 face's own encoding. Other faces read the byte as Windows-1252.
const FontFace::Glyph& FontFace::Map(BYTE code, bool symbol) {
  auto& table = symbol ? raw : ansi;
  bool& ready = symbol ? rawReady : ansiReady;
  if (!ready) {
    for (int c = 0; c < 256; ++c) {
      Glyph& g = table[size_t(c)];
      FT_UInt index = 0;
      if (symbol) {
        if (hasSymbolCmap) {
          index = CharIndexIn(ft, FT_ENCODING_MS_SYMBOL, 0xF000 + c);
          if (!index) index = CharIndexIn(ft, FT_ENCODING_MS_SYMBOL, c);
        }
        if (!index) index = CharIndexIn(ft, FT_ENCODING_UNICODE, c);
        if (!index) index = CharIndexIn(ft, FT_ENCODING_ADOBE_CUSTOM, c);
        if (!index) index = CharIndexIn(ft, FT_ENCODING_ADOBE_STANDARD, c);
      } else {
        index = CharIndexIn(ft, FT_ENCODING_UNICODE, Cp1252ToUnicode(BYTE(c)));
      }
      FontFace* owner = this;
      if (!index && !symbol && c >= 0x20 && fallback) {
        owner = fallback.get();
        index = CharIndexIn(owner->ft, FT_ENCODING_UNICODE, Cp1252ToUnicode(BYTE(c)));
        if (!index) owner = this;  // this face's missing-glyph box
      }
      FT_Fixed adv = 0;
      FT_Get_Advance(owner->ft, index, FT_LOAD_NO_SCALE, &adv);
      g = {owner, index, int(adv)};
    }
    ready = true;
  }
  return table[code];
}

namespace {

// A font realised on a DC: pixels per em and horizontal scale.
struct Sized {
  Font* font = nullptr;
  FontFace* face = nullptr;
  int ppem = 0;
  double xscale = 1;

  int Scale(int units) const { return MulDiv(units, ppem, face->upem); }
  int ScaleX(int units, const FontFace* f) const {
    int v = MulDiv(units, ppem, f->upem);
    return xscale == 1 ? v : int(std::lround(v * xscale));
  }
  int Ascent() const { return Scale(face->winAscent); }
  int Descent() const { return Scale(face->winDescent); }
  int Advance(BYTE code) const {
    const FontFace::Glyph& g = face->Map(code, font->symbol);
    return ScaleX(g.advance, g.face ? g.face : face);
  }
};

int MagnitudeY(const DCState& s, int v) { return MulDiv(std::abs(v), std::abs(s.vpExt.cy), std::abs(s.winExt.cy)); }
int MagnitudeX(const DCState& s, int v) { return MulDiv(std::abs(v), std::abs(s.vpExt.cx), std::abs(s.winExt.cx)); }
int LogicalX(const DCState& s, int v) { return MulDiv(v, std::abs(s.winExt.cx), std::abs(s.vpExt.cx)); }
int LogicalY(const DCState& s, int v) { return MulDiv(v, std::abs(s.winExt.cy), std::abs(s.vpExt.cy)); }

// A negative height asks for the em height, a positive one for the cell
// height (ascent + descent), both through the magnitude of the y mapping;
// 0 asks for a 12-point em. A non-zero width sets the average character
// width and scales the glyphs horizontally to it.
bool Realise(DC* dc, Sized* out) {
  Font* font = dc->st.font;
  if (!font || !font->face) return false;
  FontFace* face = font->face.get();
  const LOGFONTA& lf = font->lf;
  int ppem;
  if (lf.lfHeight < 0) {
    ppem = MagnitudeY(dc->st, lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    int cell = std::max(1, face->winAscent + face->winDescent);
    ppem = MulDiv(MagnitudeY(dc->st, lf.lfHeight), face->upem, cell);
  } else {
    ppem = MulDiv(12, dc->dpiY, 72);
  }
  *out = {font, face, std::max(ppem, 1), 1.0};
  if (lf.lfWidth != 0) {
    int average = out->Scale(face->avgWidth);
    if (average > 0) out->xscale = double(MagnitudeX(dc->st, lf.lfWidth)) / average;
  }
  return true;
}

BYTE FamilyOf(const Sized& z) {
  BYTE family = z.font->lf.lfPitchAndFamily & 0xF0;
  if (family) return family;
  if (FT_IS_FIXED_WIDTH(z.face->ft)) return FF_MODERN;
  if (z.font->symbol) return FF_DECORATIVE;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(z.face->ft, FT_SFNT_OS2))) {
    int cls = os2->sFamilyClass >> 8;
    if (cls >= 1 && cls <= 7) return FF_ROMAN;
    if (cls == 8) return FF_SWISS;
    if (cls == 10) return FF_SCRIPT;
    if (cls == 12) return FF_DECORATIVE;
  }
  return FF_SWISS;
}

void FillTextMetrics(const DC* dc, const Sized& z, TEXTMETRICA* tm) {
  const FontFace* f = z.face;
  std::memset(tm, 0, sizeof *tm);
  tm->tmAscent = z.Ascent();
  tm->tmDescent = z.Descent();
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = tm->tmHeight - z.ppem;
  // Windows' external leading: what the horizontal header's line gap adds
  // beyond the win ascent and descent.
  int extra = f->hheaLineGap - ((f->winAscent + f->winDescent) - (f->hheaAscent - f->hheaDescent));
  tm->tmExternalLeading = std::max(0, z.Scale(extra));
  tm->tmAveCharWidth = z.ScaleX(f->avgWidth, f);
  tm->tmMaxCharWidth = z.ScaleX(f->maxAdvance, f);
  tm->tmWeight = z.font->lf.lfWeight > 0 ? z.font->lf.lfWeight : f->weightClass;
  tm->tmDigitizedAspectX = dc->dpiX;
  tm->tmDigitizedAspectY = dc->dpiY;
  tm->tmFirstChar = z.font->symbol ? 0x1E : 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = z.font->symbol ? 0x1F : 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = z.font->lf.lfItalic || (f->ft->style_flags & FT_STYLE_FLAG_ITALIC) ? 255 : 0;
  tm->tmUnderlined = z.font->lf.lfUnderline;
  tm->tmStruckOut = z.font->lf.lfStrikeOut;
  BYTE pitch = FT_IS_FIXED_WIDTH(f->ft) ? 0 : TMPF_FIXED_PITCH;
  tm->tmPitchAndFamily = BYTE(FamilyOf(z) | pitch | TMPF_VECTOR | (FT_IS_SFNT(f->ft) ? TMPF_TRUETYPE : 0));
  tm->tmCharSet = z.font->symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
}

struct OtmStrings {
  std::string family, face, style, full;
  size_t Size() const { return family.size() + face.size() + style.size() + full.size() + 4; }
};

OtmStrings StringsOf(const Sized& z) {
  OtmStrings s;
  s.family = z.font->family;
  s.style = z.face->styleName;
  s.face = s.style.empty() || strcasecmp(s.style.c_str(), "Regular") == 0 ? s.family : s.family + " " + s.style;
  s.full = s.face;
  return s;
}

void FillOutlineMetrics(const DC* dc, const Sized& z, const OtmStrings& strings, OUTLINETEXTMETRICA* otm) {
  const FontFace* f = z.face;
  FT_Face ft = f->ft;
  std::memset(otm, 0, sizeof *otm);
  FillTextMetrics(dc, z, &otm->otmTextMetrics);
  otm->otmEMSquare = UINT(f->upem);
  otm->otmAscent = z.Scale(f->typoAscent);
  otm->otmDescent = z.Scale(f->typoDescent);
  otm->otmLineGap = UINT(std::max(0, z.Scale(f->typoLineGap)));
  otm->otmMacAscent = z.Scale(f->hheaAscent);
  otm->otmMacDescent = z.Scale(f->hheaDescent);
  otm->otmMacLineGap = UINT(std::max(0, z.Scale(f->hheaLineGap)));
  otm->otmrcFontBox = {z.Scale(int(ft->bbox.xMin)), z.Scale(int(ft->bbox.yMax)), z.Scale(int(ft->bbox.xMax)),
                       z.Scale(int(ft->bbox.yMin))};
  otm->otmsUnderscoreSize = z.Scale(ft->underline_thickness);
  otm->otmsUnderscorePosition = z.Scale(ft->underline_position);
  otm->otmsCharSlopeRise = 1;
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) {
    otm->otmsCharSlopeRise = hhea->caret_Slope_Rise;
    otm->otmsCharSlopeRun = hhea->caret_Slope_Run;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
    otm->otmItalicAngle = int(std::lround(post->italicAngle / 65536.0 * 10));
  if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD)))
    otm->otmusMinimumPPEM = head->Lowest_Rec_PPEM;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    std::memcpy(&otm->otmPanoseNumber, os2->panose, sizeof otm->otmPanoseNumber);
    otm->otmfsSelection = os2->fsSelection;
    otm->otmfsType = os2->fsType;
    otm->otmsCapEmHeight = UINT(z.Scale(os2->sCapHeight));
    otm->otmsXHeight = UINT(z.Scale(os2->sxHeight));
    otm->otmptSubscriptSize = {z.Scale(os2->ySubscriptXSize), z.Scale(os2->ySubscriptYSize)};
    otm->otmptSubscriptOffset = {z.Scale(os2->ySubscriptXOffset), z.Scale(os2->ySubscriptYOffset)};
    otm->otmptSuperscriptSize = {z.Scale(os2->ySuperscriptXSize), z.Scale(os2->ySuperscriptYSize)};
    otm->otmptSuperscriptOffset = {z.Scale(os2->ySuperscriptXOffset), z.Scale(os2->ySuperscriptYOffset)};
    otm->otmsStrikeoutSize = UINT(z.Scale(os2->yStrikeoutSize));
    otm->otmsStrikeoutPosition = z.Scale(os2->yStrikeoutPosition);
  }
  // The strings follow the structure; the name fields hold their offsets.
  char* base = reinterpret_cast<char*>(otm);
  size_t at = sizeof *otm;
  auto put = [&](const std::string& text) {
    std::memcpy(base + at, text.c_str(), text.size() + 1);
    LPSTR offset = reinterpret_cast<LPSTR>(uintptr_t(at));
    at += text.size() + 1;
    return offset;
  };
  otm->otmpFamilyName = put(strings.family);
  otm->otmpFaceName = put(strings.face);
  otm->otmpStyleName = put(strings.style);
  otm->otmpFullName = put(strings.full);
  otm->otmSize = UINT(at);
}

Font* NewFont(const LOGFONTA& lf) {
  auto* f = new Font;
  f->lf = lf;
  Resolve(f);
  return f;
}

}  // namespace

Object* MakeStockFont(int index) {
  LOGFONTA lf{};
  switch (index) {
    case SYSTEM_FONT:
      lf.lfHeight = 16, lf.lfWeight = FW_BOLD;
      std::strcpy(lf.lfFaceName, "MS Sans Serif");
      break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
    case DEVICE_DEFAULT_FONT:
      lf.lfHeight = -11, lf.lfWeight = FW_NORMAL;
      std::strcpy(lf.lfFaceName, "MS Shell Dlg");
      break;
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
      lf.lfHeight = -13, lf.lfWeight = FW_NORMAL, lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      std::strcpy(lf.lfFaceName, "Courier New");
      break;
    default:
      return nullptr;
  }
  return NewFont(lf);
}

Object* MakePrinterFont(int dpi) {
  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(12, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(lf.lfFaceName, "Courier New");
  return NewFont(lf);
}

}  // namespace qv::gdi

using namespace qv::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  return reinterpret_cast<HFONT>(static_cast<Object*>(NewFont(*lf)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{height,         width,         escapement,       orientation,  weight,
              BYTE(italic),   BYTE(underline), BYTE(strikeOut), BYTE(charSet), BYTE(outPrecision),
              BYTE(clipPrecision), BYTE(quality), BYTE(pitchAndFamily), {}};
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

namespace {

// GDI reports metrics in logical units: each value is converted on its own
// axis, keeping its sign.
void ToLogical(const DCState& s, TEXTMETRICA* tm) {
  for (LONG* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
    *v = LogicalY(s, *v);
  for (LONG* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang}) *v = LogicalX(s, *v);
}

void ToLogical(const DCState& s, OUTLINETEXTMETRICA* o) {
  ToLogical(s, &o->otmTextMetrics);
  for (int* v : {&o->otmAscent, &o->otmDescent, &o->otmMacAscent, &o->otmMacDescent, &o->otmsStrikeoutPosition,
                 &o->otmsUnderscoreSize, &o->otmsUnderscorePosition})
    *v = LogicalY(s, *v);
  for (UINT* v : {&o->otmLineGap, &o->otmsCapEmHeight, &o->otmsXHeight, &o->otmMacLineGap, &o->otmsStrikeoutSize})
    *v = UINT(LogicalY(s, int(*v)));
  for (POINT* p : {&o->otmptSubscriptSize, &o->otmptSubscriptOffset, &o->otmptSuperscriptSize,
                   &o->otmptSuperscriptOffset})
    p->x = LogicalX(s, p->x), p->y = LogicalY(s, p->y);
  RECT& box = o->otmrcFontBox;
  box = {LogicalX(s, box.left), LogicalY(s, box.top), LogicalX(s, box.right), LogicalY(s, box.bottom)};
}

}  // namespace

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm) {
  DC* dc = LookupDC(h);
  Sized z;
  if (!dc || !tm || !Realise(dc, &z)) return FALSE;
  FillTextMetrics(dc, z, tm);
  ToLogical(dc->st, tm);
  return TRUE;
}

UINT GetOutlineTextMetricsA(HDC h, UINT size, OUTLINETEXTMETRICA* out) {
  DC* dc = LookupDC(h);
  Sized z;
  if (!dc || !Realise(dc, &z)) return 0;
  OtmStrings strings = StringsOf(z);
  UINT needed = UINT(sizeof(OUTLINETEXTMETRICA) + strings.Size());
  if (!out) return needed;
  if (size < needed) return 0;
  FillOutlineMetrics(dc, z, strings, out);
  ToLogical(dc->st, out);
  return needed;
}

int GetTextFaceA(HDC h, int count, LPSTR name) {
  DC* dc = LookupDC(h);
  if (!dc || !dc->st.font) return 0;
  const std::string& family = dc->st.font->family;
  if (!name) return int(family.size()) + 1;
  if (count <= 0) return 0;
  size_t n = std::min(family.size(), size_t(count - 1));
  std::memcpy(name, family.data(), n);
  name[n] = 0;
  return int(n) + 1;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int length, SIZE* size) {
  DC* dc = LookupDC(h);
  Sized z;
  if (!dc || !size || length < 0 || (length > 0 && !text) || !Realise(dc, &z)) return FALSE;
  int64_t width = 0;
  for (int i = 0; i < length; ++i) width += z.Advance(BYTE(text[i]));
  size->cx = LogicalX(dc->st, int(std::min<int64_t>(width, INT32_MAX)));
  size->cy = LogicalY(dc->st, z.Ascent() + z.Descent());
  return TRUE;
}

BOOL GetCharWidthA(HDC h, UINT first, UINT last, int* widths) {
  DC* dc = LookupDC(h);
  Sized z;
  if (!dc || !widths || first > last || last > 255 || !Realise(dc, &z)) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = LogicalX(dc->st, z.Advance(BYTE(c)));
  return TRUE;
}

// The black box is the glyph outline's bounds at the realised size, rounded
// out to whole pixels; the origin is its left and top edge relative to the
// pen position on the baseline (y up).
DWORD GetGlyphOutlineA(HDC h, UINT code, UINT format, GLYPHMETRICS* gm, DWORD, void*, const MAT2*) {
  DC* dc = LookupDC(h);
  Sized z;
  if (!dc || !gm || format != GGO_METRICS || !Realise(dc, &z)) return GDI_ERROR;
  const FontFace::Glyph& g = z.face->Map(BYTE(code), z.font->symbol);
  FontFace* owner = g.face ? g.face : z.face;
  std::memset(gm, 0, sizeof *gm);
  gm->gmCellIncX = SHORT(z.ScaleX(g.advance, owner));
  if (FT_Load_Glyph(owner->ft, g.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return GDI_ERROR;
  FT_GlyphSlot slot = owner->ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return 0;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  double sx = double(z.ppem) * z.xscale / owner->upem, sy = double(z.ppem) / owner->upem;
  int left = int(std::floor(box.xMin * sx)), right = int(std::ceil(box.xMax * sx));
  int bottom = int(std::floor(box.yMin * sy)), top = int(std::ceil(box.yMax * sy));
  gm->gmBlackBoxX = UINT(std::max(1, right - left));
  gm->gmBlackBoxY = UINT(std::max(1, top - bottom));
  gm->gmptGlyphOrigin = {left, top};
  return 0;
}

namespace {

// Draws glyphs with their left baseline point at device (x, y), at the
// integer advances that measuring reports (or the caller's dx).
void DrawRun(DC* dc, const Sized& z, double x, double y, LPCSTR text, UINT length, const std::vector<int>& pos) {
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  SetSourceColour(cr, dc->st.textColor);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, z.ppem * z.xscale, z.ppem);
  cairo_set_font_matrix(cr, &m);
  // Consecutive glyphs of one face go out together.
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(length);
  FontFace* current = nullptr;
  auto flush = [&] {
    if (glyphs.empty()) return;
    cairo_set_font_face(cr, current->cairo);
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    glyphs.clear();
  };
  for (UINT i = 0; i < length; ++i) {
    const FontFace::Glyph& g = z.face->Map(BYTE(text[i]), z.font->symbol);
    FontFace* owner = g.face ? g.face : z.face;
    if (owner != current) flush(), current = owner;
    glyphs.push_back({g.index, x + pos[i], y});
  }
  flush();
  EndDraw(dc);
}

void FillDeviceBox(DC* dc, double x0, double y0, double x1, double y1, COLORREF c) {
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return;
  SetSourceColour(cr, c);
  cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
  cairo_fill(cr);
  EndDraw(dc);
}

}  // namespace

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx) {
  DC* dc = LookupDC(h);
  // One call draws at most a million characters, as it keeps a position each.
  if (!dc || (length > 0 && !text) || length > (1u << 20)) return FALSE;
  Record(dc, "TextOut", "%d,%d,%.*s", x, y, int(std::min<UINT>(length, 200)), text ? text : "");
  Sized z;
  if (!Realise(dc, &z)) return FALSE;
  DCState& s = dc->st;
  if (s.textAlign & TA_UPDATECP) x = s.position.x, y = s.position.y;

  // Device x of each glyph relative to the first, and the run's advance.
  std::vector<int> pos(length + 1, 0);
  POINT origin = ToDevice(s, x, y);
  int logical = 0;
  for (UINT i = 0; i < length; ++i) {
    if (dx) {
      logical += dx[i];
      pos[i + 1] = ToDevice(s, x + logical, y).x - origin.x;
    } else {
      pos[i + 1] = pos[i] + z.Advance(BYTE(text[i]));
    }
  }
  int width = std::abs(pos[length]);
  int ascent = z.Ascent(), descent = z.Descent();
  double left = origin.x, base = origin.y;
  switch (s.textAlign & TA_CENTER) {
    case TA_RIGHT: left -= width; break;
    case TA_CENTER: left -= width / 2; break;
  }
  switch (s.textAlign & TA_BASELINE) {
    case TA_TOP: base += ascent; break;
    case TA_BOTTOM: base -= descent; break;
  }

  cairo_region_t* savedClip = nullptr;
  if (rect) {
    cairo_rectangle_int_t r;
    POINT a = ToDevice(s, rect->left, rect->top), b = ToDevice(s, rect->right, rect->bottom);
    r = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    if (options & ETO_OPAQUE) FillDeviceBox(dc, r.x, r.y, r.x + r.width, r.y + r.height, s.bkColor);
    if (options & ETO_CLIPPED) {
      savedClip = s.clip;
      s.clip = savedClip ? cairo_region_copy(savedClip) : cairo_region_create_rectangle(&r);
      if (savedClip) cairo_region_intersect_rectangle(s.clip, &r);
    }
  }
  if (s.bkMode == OPAQUE && length > 0)
    FillDeviceBox(dc, left, base - ascent, left + width, base + descent, s.bkColor);
  DrawRun(dc, z, left, base, text, length, pos);
  if (z.font->lf.lfUnderline || z.font->lf.lfStrikeOut) {
    FT_Face ft = z.face->ft;
    int thick = std::max(1, z.Scale(ft->underline_thickness));
    if (z.font->lf.lfUnderline) {
      int at = int(base) - z.Scale(ft->underline_position);
      FillDeviceBox(dc, left, at, left + width, at + thick, s.textColor);
    }
    if (z.font->lf.lfStrikeOut) {
      int at = int(base) - z.Scale(z.face->winAscent) / 3;
      FillDeviceBox(dc, left, at, left + width, at + thick, s.textColor);
    }
  }
  if (options & ETO_CLIPPED && rect) {
    cairo_region_destroy(s.clip);
    s.clip = savedClip;
  }
  if (s.textAlign & TA_UPDATECP) s.position.x = x + LogicalX(s, pos[length]) * (s.vpExt.cx * s.winExt.cx < 0 ? -1 : 1);
  return TRUE;
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int length) {
  if (length < 0) return FALSE;
  return ExtTextOutA(h, x, y, 0, nullptr, text, UINT(length), nullptr);
}

namespace qv {

long FontconfigMatchCount() { return g_matchCount; }
long FontconfigLoadCount() { return g_configLoads; }

void StartFontsAfresh() {
  FontState& s = State();
  SaveAnswers(s);
  if (s.config) FcConfigDestroy(s.config);
  s.config = nullptr;
  s.chosenOnly = false;
  s.appFolders.clear();
  s.foldersFound = false;
  s.answersFileTried = false;
  s.record.clear();
  s.faces.clear();
  s.ForgetMatches();
}

BOOL AddApplicationFontFolder(const char* path) {
  if (!path) return FALSE;
  FcConfig* config = Config();
  FontState& s = State();
  if (std::find(s.appFolders.begin(), s.appFolders.end(), path) == s.appFolders.end()) s.appFolders.push_back(path);
  SaveAnswers(s);
  const FcBool added = FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(path));
  // New fonts may answer the patterns asked before.
  s.ForgetMatches();
  if (!s.chosenOnly) s.record = ConfigurationRecord(config, s.appFolders);
  return added;
}

BOOL UseOnlyFontFolders(const char* const* folders, int count) {
  Config();
  LoadConfig(folders, count);
  return State().config != nullptr;
}

void ResetFontConfiguration() {
  FontState& s = State();
  SaveAnswers(s);
  if (!s.chosenOnly) return;  // already the system's fonts, loaded or not
  LoadConfig(nullptr, 0);
}

void EnumChoosableFaces(BOOL trueTypeOnly, void (*each)(const char* face, void* context), void* context) {
  if (!each) return;
  auto less = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; };
  std::set<std::string, decltype(less)> families(less), faces(less);
  FcPattern* p = FcPatternCreate();
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  if (FcFontSet* set = FcFontList(Config(), p, os)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      FcChar8* format = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !*family) continue;
      if (trueTypeOnly) {
        // TrueType and OpenType files (CFF outlines are OpenType's).
        const char* f = FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch
                            ? reinterpret_cast<const char*>(format)
                            : "";
        if (strcmp(f, "TrueType") != 0 && strcmp(f, "CFF") != 0) continue;
      }
      families.insert(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  faces = families;
  for (const Substitute& sub : kSubstitutes)
    if (families.count(sub.family)) faces.insert(sub.face);
  for (const std::string& face : faces) each(face.c_str(), context);
}

BOOL GetGlyphNameForCode(HDC h, UINT code, char* name, int size) {
  DC* dc = LookupDC(h);
  if (!dc || !name || size <= 0 || code > 255 || !dc->st.font || !dc->st.font->face) return FALSE;
  Font* font = dc->st.font;
  const FontFace::Glyph& g = font->face->Map(BYTE(code), font->symbol);
  FontFace* owner = g.face ? g.face : font->face.get();
  name[0] = 0;
  if (!FT_HAS_GLYPH_NAMES(owner->ft)) return TRUE;
  return FT_Get_Glyph_Name(owner->ft, g.index, name, FT_UInt(size)) == 0;
}

}  // namespace qv
