// Font families and the process-wide font table. A family is one face and
// style (a logical font) with up to eleven sized fonts, one per size index,
// made on first use, and the extra sizes made for stretched delimiters. The
// table holds the families of the twelve font slots, the current family and
// sized font, and the current and base size indices and math style.
#pragma once

#include <list>
#include <memory>
#include <utility>

#include "format/TSizedFont.h"
#include "platform/CObject.h"

class TFmtContext;

// Font slots of the table.
enum {
  kSlotCurrent = 0,
  kSlotBold = 1,
  kSlotMonospace = 2,
  kSlotItalic = 3,
  kSlotMathItalic = 4,
  kSlotSymbol1 = 6,
  kSlotSymbol4 = 9,
  kSlotMathRoman = 10,
  kSlotRoman = 11,
  kSlotSansSerif = 12,
  kFontSlotCount = 13,
};

// The normal size index and the number of size indices the size commands
// set (0-10).
constexpr int kNormalSizeIndex = 5;
constexpr int kSizeIndexCount = 11;

// Families made for faces that documents name, and the stretched sizes of one
// family, are bounded; past the bound a document's face gets the roman family
// and the oldest stretched size gives way.
constexpr int kMaxExtraFamilies = 32;
constexpr int kMaxStretchedSizes = 64;

class TAbstractFontFamily : public CObject {
 public:
  virtual int IsSymbolName(const char* name) { return 0; }
};

class TFontFamily : public TAbstractFontFamily {
 public:
  // The object through which the table is reached: no face, no sizes.
  TFontFamily();
  TFontFamily(const char* face, int size, int italic, BYTE charSet, BYTE pitchAndFamily, int weight, int mathFlag);
  ~TFontFamily() override;

  virtual TSizedFont* GetFontForHeight(int code, int height, int depth, TFmtContext* ctx, int extra);
  virtual TSizedFont* GetFontAtCurrentSize(TFmtContext* ctx);
  // The family of a slot (0-4, 6-12); null for 5 and every other value.
  virtual TFontFamily* FontForSlot(int slot);
  virtual TSizedFont* GetFontAtSizeIndex(TFmtContext* ctx, int index);
  virtual const char* GetFaceName();
  virtual TSizedFont* MakeCurrent(TFmtContext* ctx);
  virtual TSizedFont* SelectAtCurrentSize(TFmtContext* ctx);
  virtual void ReleaseFontTable();
  virtual void CreateSymbolFontSet(CDC* dc);
  virtual TFontFamily* GetCurrentFamily();
  virtual TFontFamily* GetBoldFamily();
  virtual TFontFamily* GetMonospaceFamily();
  virtual TFontFamily* GetItalicFamily();
  virtual TFontFamily* GetMathItalicFamily();
  virtual TFontFamily* GetSymbolFamily(int n);  // n = 1-4
  virtual TFontFamily* GetMathRomanFamily();
  virtual TFontFamily* GetRomanFamily();
  virtual TFontFamily* GetSansSerifFamily();
  virtual int GetMinusHeight(TFmtContext* ctx);
  virtual int GetDeviceLineThickness(TFmtContext* ctx);
  virtual TFontFamily* FindOrCreateFamily(const char* face);

  // The symbol-font sets (format/SymbolFontSets.h) through the font table:
  // the symbol names, the "Fonts"/"SymbolFontSet" setting, the availability
  // flags of sets 0-5 and the selected set.
  int IsSymbolName(const char* name) override;
  virtual void LoadSymbolFontSetting();
  virtual void SaveSymbolFontSetting();
  virtual int GetSymbolSetAvailable(int set);
  virtual void SetSymbolSetAvailable(int set, int flag);
  virtual int GetSelectedSymbolSet();
  virtual void SetSelectedSymbolSet(int set);

  int GetSize() const { return m_size; }
  const LOGFONTA& GetLogFont() const { return m_lf; }
  int StretchedSizeCount() const { return int(m_stretched.size()); }

 private:
  static void CreateSymbolFamilies(int mathSize);

  int m_size = 0;
  BYTE m_pitchAndFamily = 0;
  int m_mathFlag = 0;
  int m_italic = 0;
  LOGFONTA m_lf{};
  std::unique_ptr<TSizedFont> m_sizes[kSizeIndexCount];
  // (font, requested height), newest first.
  std::list<std::pair<std::unique_ptr<TSizedFont>, int>> m_stretched;
};

// The sized font of a slot's family at the current size; null when the
// table or the slot has none.
TSizedFont* FontOfSlotAtCurrentSize(int slot, TFmtContext* ctx);

// The table object (a default-constructed family) and the current-font
// holder, made at start-up; null before.
TFontFamily* GetFontTable();
void SetFontTable(TFontFamily* table);
TSizedFont* GetCurrentFontHolder();
void SetCurrentFontHolder(TSizedFont* holder);

// Size indices and math style of the table.
int GetCurrentSizeIndex();
void SetCurrentSizeIndex(int index);
int GetBaseSizeIndex();
void SetBaseSizeIndex(int index);
int GetCurrentMathStyle();
void SetCurrentMathStyle(int style);
// The text-metric height of the math roman font at the normal size, measured
// when the table is made (1 before).
int GetNormalMathHeight();

// The size ratio of an index (0-11) as numerator and denominator.
void GetSizeRatio(int index, int* numerator, int* denominator);
// The size index of ratio[base] x ratio[r], with base the base size index:
// 1 when that is at most ratio[1], else the largest n of 9 down to 0 whose
// ratio is not above it. Compared exactly, by cross-multiplying integers.
int RelativeSizeIndex(int r);
// The same for a given base, without reading the table.
int RelativeSizeIndexFrom(int base, int r);
// Makes the current and base size indices one smaller; returns the old one.
int SmallerSizeIndex();

// A negative character height 9 per cent above twice the larger half of a
// delimiter around the math axis.
int StretchedFontHeight(int height, int depth, TFmtContext* ctx, int extra);
// The shared font of input boxes' edit windows.
CFont* GetEditControlFont(TFmtContext* ctx);
// The minus sign's glyph-box height on a device context, in logical units.
int GetMinusGlyphThickness(CDC* dc);

// Start-up creates the font table object, the current-font holder and the
// screen and PostScript font preferences, in that order, and makes them the
// process-wide ones; exit releases the table's fonts and deletes all four.
void CreateFontObjects();
void DeleteFontObjects();

// The thirteen standard PostScript base-font names, in order.
constexpr int kPostScriptBaseFontCount = 13;
const char* GetPostScriptBaseFontName(int i);
