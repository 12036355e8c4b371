// The image classes: one picture in every form they read decodes to the
// same pixels; cut files, random bytes and sizes past the bounds load
// nothing (and, under the sanitizers, read nothing outside the file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>

#include "platform/ImageDecoders.h"
#include "tests/support/ImageFiles.h"

namespace {

using qvtest::BmpForm;
using qvtest::TestPicture;
using qvtest::EncodeBmp;
using qvtest::EncodeGif;
using qvtest::EncodeJpeg;
using qvtest::EncodePcx;

constexpr long long kBound = 1LL << 26;

struct Form {
  const char* name;
  std::function<std::unique_ptr<SECImage>()> decoder;
  std::vector<BYTE> bytes;
  int tolerance;  // per channel
  int bitsPerPixel;
  bool twoColours = false;  // made from the black and white picture
};

std::vector<Form> AllForms(const TestPicture& eight, const TestPicture& two) {
  auto dib = [] { return std::make_unique<SECDib>(); };
  auto gif = [] { return std::make_unique<SECGif>(); };
  auto jpeg = [] { return std::make_unique<SECJpeg>(); };
  auto pcx = [] { return std::make_unique<SECPcx>(); };
  return {
      {"bmp 1", dib, EncodeBmp(two, BmpForm::k1), 0, 8, true},
      {"bmp 4", dib, EncodeBmp(eight, BmpForm::k4), 0, 8},
      {"bmp 8", dib, EncodeBmp(eight, BmpForm::k8), 0, 8},
      {"bmp 16", dib, EncodeBmp(eight, BmpForm::k16), 0, 24},
      {"bmp 24", dib, EncodeBmp(eight, BmpForm::k24), 0, 24},
      {"bmp 32", dib, EncodeBmp(eight, BmpForm::k32), 0, 24},
      {"bmp rle4", dib, EncodeBmp(eight, BmpForm::kRle4), 0, 8},
      {"bmp rle8", dib, EncodeBmp(eight, BmpForm::kRle8), 0, 8},
      {"bmp bit fields 16", dib, EncodeBmp(eight, BmpForm::kBitFields16), 0, 24},
      {"bmp bit fields 32", dib, EncodeBmp(eight, BmpForm::kBitFields32), 0, 24},
      {"bmp top-down", dib, EncodeBmp(eight, BmpForm::kTopDown), 0, 24},
      {"gif", gif, EncodeGif(eight, false), 0, 8},
      {"gif interlaced", gif, EncodeGif(eight, true), 0, 8},
      {"jpeg", jpeg, EncodeJpeg(eight, 95), 12, 24},
      {"jpeg grey", jpeg, EncodeJpeg(two, 95, true), 12, 8, true},
      {"pcx 8", pcx, EncodePcx(eight, false), 0, 8},
      {"pcx 24", pcx, EncodePcx(eight, true), 0, 24},
  };
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// 41 pixels wide, so that rows of every depth need padding.
const TestPicture kEight = qvtest::MakeBlockPicture(41, 19, 8);
const TestPicture kTwo = qvtest::MakeBlockPicture(41, 19, 2);

TEST(ImageDecoders, EveryFormDecodesToThePicture) {
  for (const Form& form : AllForms(kEight, kTwo)) {
    SCOPED_TRACE(form.name);
    const TestPicture& picture = form.twoColours ? kTwo : kEight;
    std::unique_ptr<SECImage> image = form.decoder();
    ASSERT_TRUE(image->LoadMemory(form.bytes.data(), form.bytes.size(), kBound));
    ASSERT_EQ(image->GetWidth(), picture.width);
    ASSERT_EQ(image->GetHeight(), picture.height);
    EXPECT_EQ(image->GetBitmapInfo()->bmiHeader.biBitCount, form.bitsPerPixel);
    EXPECT_EQ(image->GetBitmapInfo()->bmiHeader.biCompression, BI_RGB);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (!Near(image->GetPixelColor(x, y), picture.At(x, y), form.tolerance) && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image->GetPixelColor(x, y) << " not "
                        << picture.At(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageDecoders, ATopDownBitmapKeepsItsRowOrder) {
  const std::vector<BYTE> file = EncodeBmp(kEight, BmpForm::kTopDown);
  SECDib image;
  ASSERT_TRUE(image.LoadMemory(file.data(), file.size(), kBound));
  EXPECT_LT(image.GetBitmapInfo()->bmiHeader.biHeight, 0);
}

TEST(ImageDecoders, CutFilesAndRandomBytesLoadNothing) {
  std::mt19937 random(52);
  for (const Form& form : AllForms(kEight, kTwo)) {
    SCOPED_TRACE(form.name);
    // Every prefix is read safely; one cut before the last quarter (which
    // may hold only a trailer) never loads.
    for (size_t n = 0; n < form.bytes.size(); ++n) {
      std::vector<BYTE> cut(form.bytes.begin(), form.bytes.begin() + std::ptrdiff_t(n));
      std::unique_ptr<SECImage> image = form.decoder();
      const bool loaded = image->LoadMemory(cut.data(), cut.size(), kBound);
      if (n < form.bytes.size() * 3 / 4) {
        EXPECT_FALSE(loaded) << "cut at " << n;
      }
      EXPECT_EQ(loaded, image->IsLoaded());
    }
    // The form's own first bytes, then noise; and the file with bytes
    // flipped in place.
    for (int round = 0; round < 100; ++round) {
      std::vector<BYTE> noise = form.bytes;
      if (round % 2) {
        for (size_t i = 16; i < noise.size(); ++i) noise[i] = BYTE(random());
      } else {
        for (int k = 0; k < 8; ++k) noise[random() % noise.size()] = BYTE(random());
      }
      std::unique_ptr<SECImage> image = form.decoder();
      image->LoadMemory(noise.data(), noise.size(), kBound);
      if (image->IsLoaded()) {
        EXPECT_GT(image->GetWidth() * image->GetHeight(), 0);
      }
    }
  }
}

TEST(ImageDecoders, PicturesPastTheBoundLoadNothing) {
  for (const Form& form : AllForms(kEight, kTwo)) {
    std::unique_ptr<SECImage> image = form.decoder();
    EXPECT_FALSE(image->LoadMemory(form.bytes.data(), form.bytes.size(), 41 * 19 - 1)) << form.name;
  }
  // Headers that claim 30000 by 30000 pixels over a few bytes.
  std::vector<BYTE> bmp = EncodeBmp(kEight, BmpForm::k24);
  bmp[18] = bmp[22] = 0x30, bmp[19] = bmp[23] = 0x75, bmp[20] = bmp[21] = bmp[24] = bmp[25] = 0;
  std::vector<BYTE> pcx = EncodePcx(kEight, true);
  pcx[8] = pcx[10] = 0x2F, pcx[9] = pcx[11] = 0x75, pcx[66] = 0x30, pcx[67] = 0x75;
  std::vector<BYTE> gif = EncodeGif(kEight, false);
  for (size_t i : {6u, 8u}) gif[i] = 0x30, gif[i + 1] = 0x75;  // the screen
  for (size_t i = 13 + 768; i + 9 < gif.size(); ++i)
    if (gif[i] == 0x2C) {  // the image descriptor
      gif[i + 5] = gif[i + 7] = 0x30, gif[i + 6] = gif[i + 8] = 0x75;
      break;
    }
  std::vector<BYTE> jpeg = EncodeJpeg(kEight, 90);
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header
      jpeg[i + 5] = jpeg[i + 7] = 0x75, jpeg[i + 6] = jpeg[i + 8] = 0x30;
      break;
    }
  SECDib dib;
  SECPcx pcxImage;
  SECGif gifImage;
  SECJpeg jpegImage;
  EXPECT_FALSE(dib.LoadMemory(bmp.data(), bmp.size(), kBound));
  EXPECT_FALSE(pcxImage.LoadMemory(pcx.data(), pcx.size(), kBound));
  EXPECT_FALSE(gifImage.LoadMemory(gif.data(), gif.size(), kBound));
  EXPECT_FALSE(jpegImage.LoadMemory(jpeg.data(), jpeg.size(), kBound));
}

TEST(ImageDecoders, PackedResourceDibAndCopy) {
  const std::vector<BYTE> file = EncodeBmp(kEight, BmpForm::k8);
  SECDib image;
  ASSERT_TRUE(image.LoadPackedDib(file.data() + 14, file.size() - 14, kBound));
  SECJpeg copy;
  copy.CopyImage(image);
  EXPECT_EQ(copy.GetPixelColor(9, 0), kEight.At(9, 0));
  EXPECT_FALSE(image.LoadPackedDib(file.data() + 14, 60, kBound));
  EXPECT_FALSE(image.IsLoaded());
}

// A header that claims more rows than the data holds is a picture cut
// short: it loads nothing, whatever the format (a JPEG's coded data stops
// at its end marker and would read on as grey rows).
TEST(ImageDecoders, HeadersThatClaimMoreThanTheDataHoldsLoadNothing) {
  // 8000 by 8000 over the data of 41 by 19: within the pixel bound.
  std::vector<BYTE> jpeg = EncodeJpeg(kEight, 90), grey = EncodeJpeg(kTwo, 90, true);
  for (std::vector<BYTE>* file : {&jpeg, &grey})
    for (size_t i = 0; i + 8 < file->size(); ++i)
      if ((*file)[i] == 0xFF && (*file)[i + 1] == 0xC0) {  // the frame header
        (*file)[i + 5] = (*file)[i + 7] = 0x1F, (*file)[i + 6] = (*file)[i + 8] = 0x40;
        break;
      }
  std::vector<BYTE> gif = EncodeGif(kEight, false);
  for (size_t i = 13 + 768; i + 9 < gif.size(); ++i)
    if (gif[i] == 0x2C) {  // the image descriptor's height
      gif[i + 7] = 0x40, gif[i + 8] = 0x1F;
      break;
    }
  std::vector<BYTE> bmp = EncodeBmp(kEight, BmpForm::k8);
  bmp[22] = 0x40, bmp[23] = 0x1F;
  const struct {
    const char* name;
    std::unique_ptr<SECImage> image;
    const std::vector<BYTE>& bytes;
  } rows[] = {{"jpeg", std::make_unique<SECJpeg>(), jpeg},
              {"jpeg grey", std::make_unique<SECJpeg>(), grey},
              {"gif", std::make_unique<SECGif>(), gif},
              {"bmp", std::make_unique<SECDib>(), bmp}};
  for (const auto& row : rows) {
    EXPECT_FALSE(row.image->LoadMemory(row.bytes.data(), row.bytes.size(), kBound)) << row.name;
    EXPECT_FALSE(row.image->IsLoaded()) << row.name;
    EXPECT_FALSE(row.image->WasTooLarge()) << row.name << ": unreadable, not too large";
  }
}

// A byte limit refuses a picture whose decoded form would pass it, and
// says so; at the limit it loads.
TEST(ImageDecoders, AByteLimitRefusesLargerPictures) {
  for (const Form& form : AllForms(kEight, kTwo)) {
    SCOPED_TRACE(form.name);
    std::unique_ptr<SECImage> image = form.decoder();
    ASSERT_TRUE(image->LoadMemory(form.bytes.data(), form.bytes.size(), kBound));
    const long long bytes = static_cast<long long>(image->GetByteSize());
    EXPECT_GT(bytes, 41 * 19);
    image->SetByteLimit(bytes - 1);
    EXPECT_FALSE(image->LoadMemory(form.bytes.data(), form.bytes.size(), kBound));
    EXPECT_TRUE(image->WasTooLarge());
    image->SetByteLimit(bytes);
    EXPECT_TRUE(image->LoadMemory(form.bytes.data(), form.bytes.size(), kBound));
    EXPECT_FALSE(image->WasTooLarge());
  }
}

}  // namespace
