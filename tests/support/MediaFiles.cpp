/*
 * Builds RIFF files in memory, low byte first, and writes them to disk. A chunk is opened with a
 * zero size, filled, and closed, which puts the real size in; chunks nest, so an inner one must be
 * closed before the one around it. Both encoders are straight sequences of such chunks, and their
 * fields must stay in the order the formats fix.
 */
#include "tests/support/MediaFiles.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qvtest {

namespace {

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
}
void PutTag(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
// Overwrites four bytes that must already be there; the vector does not grow.
void Set32(std::vector<BYTE>& out, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = BYTE(v >> (8 * i));
}
// Starts a chunk (or a LIST with its type); answers where its size goes.
size_t Open(std::vector<BYTE>& out, const char* tag, const char* listType = nullptr) {
  PutTag(out, tag);
  const size_t at = out.size();
  Put32(out, 0);
  if (listType) PutTag(out, listType);
  return at;
}
// The size counts from behind the size field, so a list type is included and this chunk's own pad
// byte is not. For the wave header the field is at 16 and the contents end at 36, which gives 36 -
// 16 - 4 = 16. The pad byte keeps the next chunk at an even offset.
void Close(std::vector<BYTE>& out, size_t at) {
  Set32(out, at, DWORD(out.size() - at - 4));
  if (out.size() & 1) out.push_back(0);
}

}  // namespace

std::vector<BYTE> EncodeWave(int sampleRate, int milliseconds) {
  std::vector<BYTE> out;
  const size_t riff = Open(out, "RIFF", "WAVE");
  const size_t fmt = Open(out, "fmt ");
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, DWORD(sampleRate));
  // Bytes per second: two for each mono sample, so 44100 samples make 88200.
  Put32(out, DWORD(sampleRate * 2));
  Put16(out, 2);
  Put16(out, 16);
  Close(out, fmt);
  const size_t data = Open(out, "data");
  // Multiplied in 64 bits because 44100 samples a second for 60000 milliseconds is 2646000000
  // before the division, more than an int holds.
  const int samples = int((long long)sampleRate * milliseconds / 1000);
  for (int i = 0; i < samples; ++i)
    Put16(out, unsigned(short(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate))) & 0xFFFF);
  Close(out, data);
  Close(out, riff);
  return out;
}

std::vector<BYTE> EncodeAvi(int width, int height, const std::vector<DWORD>& colours, int framesPerSecond) {
  // Rows of a bitmap are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets
  // 16.
  const DWORD stride = DWORD((width * 3 + 3) & ~3);
  const DWORD frameBytes = stride * DWORD(height);
  const DWORD frames = DWORD(colours.size());
  std::vector<BYTE> out;
  const size_t riff = Open(out, "RIFF", "AVI ");
  const size_t hdrl = Open(out, "LIST", "hdrl");
  const size_t avih = Open(out, "avih");
  // Microseconds per frame, 40000 at 25 frames a second; the rate must not be zero.
  Put32(out, DWORD(1000000 / framesPerSecond));
  Put32(out, frameBytes * DWORD(framesPerSecond));
  Put32(out, 0);
  Put32(out, 0x10);  // has an index
  Put32(out, frames);
  Put32(out, 0);
  Put32(out, 1);  // streams
  Put32(out, frameBytes);
  Put32(out, DWORD(width));
  Put32(out, DWORD(height));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Close(out, avih);
  const size_t strl = Open(out, "LIST", "strl");
  const size_t strh = Open(out, "strh");
  PutTag(out, "vids");
  PutTag(out, "DIB ");
  Put32(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 0);
  // Rate divided by scale is the number of frames a second.
  Put32(out, 1);  // scale
  Put32(out, DWORD(framesPerSecond));  // rate
  Put32(out, 0);
  Put32(out, frames);
  Put32(out, frameBytes);
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0);
  Put16(out, 0), Put16(out, 0), Put16(out, unsigned(width)), Put16(out, unsigned(height));
  Close(out, strh);
  const size_t strf = Open(out, "strf");
  // The size of the bitmap header itself. The positive height that follows marks the rows as
  // bottom-up.
  Put32(out, 40);
  Put32(out, DWORD(width));
  Put32(out, DWORD(height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, frameBytes);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Close(out, strf);
  Close(out, strl);
  Close(out, hdrl);
  const size_t movi = Open(out, "LIST", "movi");
  // Index offsets count from the list's type, which lies behind the four size bytes, so the first
  // frame has offset 4.
  const size_t moviTag = movi + 4;
  std::vector<DWORD> offsets;
  for (DWORD colour : colours) {
    offsets.push_back(DWORD(out.size() - moviTag));
    const size_t chunk = Open(out, "00db");
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Blue goes first, then green and red, the order of 24-bit bitmap pixels.
        out.push_back(BYTE(colour));
        out.push_back(BYTE(colour >> 8));
        out.push_back(BYTE(colour >> 16));
      }
      for (DWORD pad = DWORD(width * 3); pad < stride; ++pad) out.push_back(0);
    }
    Close(out, chunk);
  }
  Close(out, movi);
  const size_t idx1 = Open(out, "idx1");
  for (DWORD offset : offsets) {
    PutTag(out, "00db");
    Put32(out, 0x10);  // a key frame
    Put32(out, offset);
    // The index holds the size of the frame's data without its eight-byte chunk header.
    Put32(out, frameBytes);
  }
  Close(out, idx1);
  Close(out, riff);
  return out;
}

std::string WriteMediaFile(const std::string& folder, const std::string& name, const std::vector<BYTE>& bytes) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

}  // namespace qvtest
