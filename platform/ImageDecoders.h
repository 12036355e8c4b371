// Image files decoded into device-independent bitmaps: the image classes
// the document's pictures are read with.
//
// Every decoder yields a packed DIB of 8 bits a pixel with a colour table
// of 256 entries, or of 24 bits a pixel, uncompressed, so that any picture
// can be drawn with StretchDIBits and written as PostScript. The BMP/DIB
// and PCX readers are the layer's own; GIF is read with giflib (the first
// image of the file, interlaced rows put in order) and JPEG with libjpeg
// (grey pictures as 8 bits with a grey colour table).
//
// Files come from documents: every size, count, offset and run is checked
// against the file and against the caller's pixel bound, and a bad or cut
// file is a failed load that leaves the image empty. A picture costs what
// its data holds, not what its header claims: its memory comes zeroed from
// the system, which gives it pages only as rows are written, and a file
// whose data ends before its last row (a JPEG whose entropy-coded data
// stops early included) is a failed load.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Bitmaps.h"

class SECImage {
 public:
  SECImage() = default;
  SECImage(const SECImage&) = delete;
  SECImage& operator=(const SECImage&) = delete;
  virtual ~SECImage() = default;

  // Reads and decodes a local regular file of at most maxFileBytes bytes
  // into a picture of at most maxPixels pixels; false (and an empty image)
  // when it cannot.
  bool LoadImage(const char* fileName, long long maxPixels, long long maxFileBytes);
  // The same for bytes in memory.
  bool LoadMemory(const BYTE* data, size_t size, long long maxPixels);
  // The picture of a packed DIB (header, colour table, bits), as a bitmap
  // resource holds it.
  bool LoadPackedDib(const void* dib, size_t size, long long maxPixels);
  // A copy of another image's picture.
  void CopyImage(const SECImage& other);
  void Clear();

  // The most bytes a decoded picture may take (its header, colour table
  // and rows; without a limit, any size the pixel bound allows). The
  // decoder's own working memory keeps within it too.
  void SetByteLimit(long long bytes) { m_byteLimit = bytes; }
  // Whether the last load failed because the picture passed the pixel
  // bound or the byte limit (rather than being unreadable).
  bool WasTooLarge() const { return m_tooLarge; }
  // The bytes the picture takes.
  size_t GetByteSize() const { return m_size; }

  bool IsLoaded() const { return m_size != 0; }
  int GetWidth() const;
  // Rows, whichever way they are stored.
  int GetHeight() const;
  // The header (a negative height: rows stored top-down) and colour table.
  const BITMAPINFO* GetBitmapInfo() const;
  const BYTE* GetBits() const;
  // Bytes from one stored row to the next.
  size_t GetStride() const;
  // The colour of pixel (x, y), y counted from the top row; black outside.
  COLORREF GetPixelColor(int x, int y) const;

  // Building a picture (the decoders): room for one of 8 or 24 bits a
  // pixel (rows in `topDown` order, zero bits, a black colour table of 256
  // entries for 8 bits); false when it passes the bounds.
  bool Allocate(int width, int height, int bitsPerPixel, bool topDown, long long maxPixels);
  RGBQUAD* Colours();
  BYTE* Row(int storedRow);
  long long GetByteLimit() const { return m_byteLimit; }
  void SetTooLarge() { m_tooLarge = true; }

 protected:
  // Decodes a whole file's bytes.
  virtual bool Decode(const BYTE* data, size_t size, long long maxPixels) = 0;

 private:
  struct FreeBytes {
    void operator()(BYTE* p) const;
  };
  std::unique_ptr<BYTE[], FreeBytes> m_dib;  // null: nothing loaded
  size_t m_size = 0;
  long long m_byteLimit = -1;  // -1: none
  bool m_tooLarge = false;
};

// BMP and DIB files: 1, 4, 8, 16, 24 and 32 bits a pixel, RLE4, RLE8 and
// bit fields, bottom-up or top-down.
class SECDib : public SECImage {
 protected:
  bool Decode(const BYTE* data, size_t size, long long maxPixels) override;
};

// GIF files: the first image.
class SECGif : public SECImage {
 protected:
  bool Decode(const BYTE* data, size_t size, long long maxPixels) override;
};

// JPEG files (JFIF): grey or colour.
class SECJpeg : public SECImage {
 protected:
  bool Decode(const BYTE* data, size_t size, long long maxPixels) override;
};

// PCX files: 8 bits with the colour table at the end, or three planes of 8.
class SECPcx : public SECImage {
 protected:
  bool Decode(const BYTE* data, size_t size, long long maxPixels) override;
};
