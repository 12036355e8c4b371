// Sound and video files made by the tests: a RIFF WAVE file of a tone and
// an AVI file of raw frames in solid colours, so that the media tests need
// no outside media.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace qvtest {

// A wave file of 16-bit mono samples at the rate: a 440 Hz tone lasting
// the milliseconds given.
std::vector<BYTE> EncodeWave(int sampleRate, int milliseconds);
// An AVI file of width by height frames, one solid colour each
// (0x00RRGGBB), as raw 24-bit bottom-up pictures at the frame rate.
std::vector<BYTE> EncodeAvi(int width, int height, const std::vector<DWORD>& colours, int framesPerSecond);

// The path of a file written into the folder (made when missing).
std::string WriteMediaFile(const std::string& folder, const std::string& name, const std::vector<BYTE>& bytes);

}  // namespace qvtest
