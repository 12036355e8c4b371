// The user's choice of the four faces of a document with their sizes in
// points, the units-per-point value k that defines the logical unit, and the
// spacing values layout reads everywhere. The screen preferences are the one
// instance layout reads; the PostScript preferences carry the PostScript font
// names and font-file paths that the options pages show and edit.
#pragma once

#include <memory>

#include "platform/CObject.h"
#include "platform/CString.h"

class CDC;

class TFontPreferences : public CObject {
 public:
  // The sizes in points each variant keeps: the screen fonts' dialog
  // offers 8 to 72, the PostScript fonts' page and dialog 5 to 288.
  enum : int {
    kLeastScreenSize = 8,
    kGreatestScreenSize = 72,
    kLeastPostScriptSize = 5,
    kGreatestPostScriptSize = 288
  };

  ~TFontPreferences() override = default;

  // The size setters ignore values below the least and take values above
  // the greatest as the greatest, so that a size read from the settings
  // file or stepped up on the options page stays one the page offers.
  int GetLeastSize() const { return m_leastSize; }
  int GetGreatestSize() const { return m_greatestSize; }

  // 1 when any of the four sizes is greater than 8.
  virtual int HasUsableSizes();

  // Each face: the name's text, set from a text, set from a string object;
  // the size in points, kept between the least and the greatest size.
  virtual const char* GetMathFontName();
  virtual void SetMathFontName(const char* name);
  virtual void AssignMathFontName(const CString& name);
  virtual int GetMathSize();
  virtual void SetMathSize(int points);
  virtual const char* GetTextFontName();
  virtual void SetTextFontName(const char* name);
  virtual void AssignTextFontName(const CString& name);
  virtual int GetTextSize();
  virtual void SetTextSize(int points);
  virtual const char* GetSansSerifFontName();
  virtual void SetSansSerifFontName(const char* name);
  virtual void AssignSansSerifFontName(const CString& name);
  virtual int GetSansSerifSize();
  virtual void SetSansSerifSize(int points);
  virtual const char* GetMonospaceFontName();
  virtual void SetMonospaceFontName(const char* name);
  virtual void AssignMonospaceFontName(const CString& name);
  virtual int GetMonospaceSize();
  virtual void SetMonospaceSize(int points);

  virtual int GetUnitsPerPoint();  // k; no setter
  virtual int GetLineThickness();
  virtual void SetLineThickness(int units);
  virtual int GetSmallUnit();
  virtual void SetSmallUnit(int units);
  // Layout uses it only as the space between a paragraph and what is above.
  virtual int GetParagraphIndent();
  virtual void SetParagraphIndent(int units);
  virtual int GetClearanceBelow();
  virtual int GetClearanceAbove();
  virtual int GetPageMargin();
  virtual void SetPageMargin(int units);
  virtual int GetScriptSpace();
  virtual void SetDoubleEm(int units);  // no getter: nothing reads it
  virtual void SetScriptSpace(int units);

  // PostScript strings 0-31; the base and the screen preferences have none:
  // the getter answers null and the setters do nothing.
  virtual const char* GetPostScriptString(int i);
  virtual void SetPostScriptString(int i, const char* text);
  virtual void AssignPostScriptString(int i, const CString& text);

 protected:
  TFontPreferences() = default;

  // Null in the base; the two variants make all four.
  std::unique_ptr<CString> m_mathFontName;
  int m_mathSize = 13;
  std::unique_ptr<CString> m_textFontName;
  int m_textSize = 13;
  std::unique_ptr<CString> m_sansSerifFontName;
  int m_sansSerifSize = 12;
  std::unique_ptr<CString> m_monospaceFontName;
  int m_monospaceSize = 13;
  int m_unitsPerPoint = 2;
  int m_clearanceBelow = 2;
  int m_clearanceAbove = 2;
  int m_pageMargin = 18;
  int m_doubleEm = 52;
  int m_paragraphIndent = 26;
  int m_smallUnit = 2;
  int m_lineThickness = 2;
  int m_scriptSpace = 2;
  int m_leastSize = kLeastScreenSize;
  int m_greatestSize = kGreatestScreenSize;
};

// Screen and printer fonts: the faces layout measures and draws with.
class TScreenFontPreferences : public TFontPreferences {
 public:
  TScreenFontPreferences();
};

class TPostScriptFontPreferences : public TFontPreferences {
 public:
  enum { kStringCount = 32 };
  TPostScriptFontPreferences();
  const char* GetPostScriptString(int i) override;
  void SetPostScriptString(int i, const char* text) override;
  void AssignPostScriptString(int i, const CString& text) override;

 private:
  std::unique_ptr<CString> m_strings[kStringCount];
};

// The process-wide screen preferences (null before start-up) and the
// PostScript preferences of the application.
TFontPreferences* GetFontPreferences();
void SetFontPreferences(TFontPreferences* prefs);
TFontPreferences* GetPostScriptFontPreferences();
void SetPostScriptFontPreferences(TFontPreferences* prefs);
// k of the screen preferences, 2 before they exist.
int UnitsPerPoint();

// Brings the derived spacing values of the screen preferences up to date for
// a device context being prepared for a pass, when they are stale.
void DeriveSizesFromTextSize(CDC* dc);
// Marks the derived values stale (after font settings change).
void InvalidateDerivedSizes();
