// The formatter's per-user settings: the four faces and sizes of the screen
// font preferences ("Fonts"), the colour table ("Colors") and the switches
// of "Settings". The host's load-all and save-all steps call these first.
#pragma once

#include "platform/wintypes.h"

void LoadSettings();
void SaveSettings();

// A colour text, three decimal numbers for red, green and blue separated
// by single characters ("255 128 0"), as a COLORREF. A missing part is 0,
// each number keeps its low 8 bits, the text is never read past its end.
COLORREF ParseRgbTriple(const char* text);
// Writes a colour under a key of "Colors" as "red green blue".
void WriteColorSetting(const char* key, COLORREF colour);

// Display mathematics centred between the margins (initially on).
BOOL GetCenterMathDisplays();
void SetCenterMathDisplays(BOOL on);
// Sounds and videos start when the document opens (initially on).
BOOL GetEnableAudioAutoPlay();
void SetEnableAudioAutoPlay(BOOL on);
BOOL GetEnableVideoAutoPlay();
void SetEnableVideoAutoPlay(BOOL on);
