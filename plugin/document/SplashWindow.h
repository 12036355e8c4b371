// The daily banner: a borderless pop-up, centred on the screen, that shows
// one bitmap with its own palette and closes itself after its time, at the
// first click or at the first key. The bitmap comes from the brand bundle
// when one is loaded (a brand replaces the banner; a brand without the
// picture shows none), else from the plug-in's own pictures.
//
// The banner keeps itself once shown (Show succeeded): its window goes at
// its time, click or key, the object with the next banner or at the exit,
// which also destroys a banner still up, with its timer, so no window,
// timer or object of the plug-in outlives it.
#pragma once

#include "platform/CWnd.h"
#include "platform/Bitmaps.h"
#include "platform/Clock.h"

class CSplashWindow : public CWnd {
 public:
  static constexpr UINT_PTR kTimerId = 1245;

  CSplashWindow(UINT bitmapId, UINT displayTime);
  ~CSplashWindow() override;

  // Loads the bitmap, makes its palette (8 bits a pixel or fewer), creates
  // the window with the styles at the centre of the screen and starts the
  // timer. FALSE (nothing created) when the bitmap is missing or the window
  // cannot be made; the caller deletes the object then.
  virtual BOOL Show(CWnd* parent, DWORD style, DWORD exStyle);

  BOOL PreTranslateMessage(MSG* msg) override;

  UINT GetBitmapId() const { return bitmapId_; }
  UINT GetDisplayTime() const { return displayTime_; }
  int GetBitmapWidth() const { return width_; }
  int GetBitmapHeight() const { return height_; }
  // Null for a picture of more than 8 bits a pixel.
  HPALETTE GetPalette() const { return palette_; }

  // The banner whose window is up, or null.
  static CSplashWindow* Current();
  // Kills the timer and destroys the window of a banner still up, and
  // deletes the banner kept (the exit).
  static void DestroyCurrent();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void PostNcDestroy() override;

 private:
  void Close();

  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  UINT bitmapId_;
  UINT_PTR timer_ = 0;
  UINT displayTime_;
  HPALETTE palette_ = nullptr;
};

// Start-up's banner: at most once a day of the year (profile
// "Banner"/"LastYearDay"), bitmap 159 for 5000 ms on every fifth day
// (day 0 included), else 157 for 3000 ms. The day is written also when no
// banner could be shown. Answers the banner shown, or null.
CSplashWindow* ShowDailyBanner();

// The day of the year of a local date, 0 for the first of January.
int DayOfYear(const SYSTEMTIME& time);
