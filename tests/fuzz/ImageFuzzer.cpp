// The image classes: the file's first bytes pick its reader as the
// extension would (BM: DIB, GIF, JPEG's FF D8, else PCX), the rest of the
// input is the file; a picture that loads is read pixel by pixel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ImageDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<SECImage> image;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    image = std::make_unique<SECDib>();
  else if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
    image = std::make_unique<SECGif>();
  else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    image = std::make_unique<SECJpeg>();
  else
    image = std::make_unique<SECPcx>();
  // A bound of a million pixels keeps every run short.
  if (!image->LoadMemory(data, size, 1 << 20)) return 0;
  unsigned sum = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) sum += image->GetPixelColor(x, y);
  return sum == 0x7FFFFFFF ? 0 : 0;
}
