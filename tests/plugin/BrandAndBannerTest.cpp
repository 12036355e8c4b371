// The brand bundle (strings and pictures read as data), the home page and
// the daily banner on the test clocks.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/TFmtImageNode.h"
#include "platform/Bitmaps.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/Resources.h"
#include "platform/WindowLayer.h"
#include "platform/npapi.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/document/SplashWindow.h"
#include "tests/support/TestEnvironment.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace {

// A .bmp file of width × height at 8 or 24 bits a pixel, every pixel of
// one colour (8 bits: a four-entry table, pixel index 1).
std::string BitmapFile(int width, int height, int bitCount) {
  const int stride = ((width * bitCount / 8) + 3) & ~3;
  const int colours = bitCount == 8 ? 4 : 0;
  std::string bits(size_t(stride * height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (bitCount == 8) {
        bits[size_t(y * stride + x)] = 1;
      } else {
        bits[size_t(y * stride + 3 * x)] = char(0x30);      // blue
        bits[size_t(y * stride + 3 * x + 1)] = char(0x80);  // green
        bits[size_t(y * stride + 3 * x + 2)] = char(0xF0);  // red
      }
    }
  std::string info(40, '\0');
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
  };
  put32(info, 0, 40);
  put32(info, 4, uint32_t(width));
  put32(info, 8, uint32_t(height));
  info[12] = 1;
  info[14] = char(bitCount);
  put32(info, 20, uint32_t(bits.size()));
  put32(info, 32, uint32_t(colours));
  std::string table;
  for (int i = 0; i < colours; ++i) table += std::string{char(10 * i), char(20 * i), char(30 * i), 0};
  std::string file = "BM" + std::string(12, '\0');
  put32(file, 2, uint32_t(14 + info.size() + table.size() + bits.size()));
  put32(file, 10, uint32_t(14 + info.size() + table.size()));
  return file + info + table + bits;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A brand bundle written under quorvex/Bin/ of a folder of its own.
class BrandFolder {
 public:
  explicit BrandFolder(const std::string& text) : folder_(qvtest::MakeTempDir("brand") + "/") {
    std::filesystem::create_directories(folder_ + "quorvex/Bin");
    std::ofstream(folder_ + kBrandBundlePath, std::ios::binary) << text;
  }
  ~BrandFolder() { qvtest::RemoveTree(folder_); }
  CString Folder() const { return CString(folder_.c_str()); }

 private:
  std::string folder_;
};

struct GetUrlCall {
  std::string url, target;
};
std::vector<GetUrlCall> g_calls;
NPError RecordGetUrl(NPP, const char* url, const char* target) {
  g_calls.push_back({url ? url : "", target ? target : "(null)"});
  return NPERR_NO_ERROR;
}
const char* Agent(NPP) { return "Mozilla/5.0 (X11; Linux) test"; }

// The plug-in started as a browser starts it, on a manual timer clock and
// a local clock set to the day given (day 0 = 1 January 2026).
class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::UseManualClock(1000);
    SetDay(10);
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.geturl = RecordGetUrl;
    g_calls.clear();
  }
  void TearDown() override {
    if (started_) NP_Shutdown();
    GetPlugInApp().UnloadBrandLibrary();
    CSplashWindow::DestroyCurrent();
    qv::SetLocalClock(nullptr);
    qv::UseSystemClock();
  }
  static void SetDay(int day) {
    qv::SetLocalClock([day] {
      // Walk the months: day is a day of the year of 2026 (no leap year).
      static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      int month = 0, rest = day;
      while (rest >= kDays[month]) rest -= kDays[month++];
      return qv::MakeLocalTime(2026, month + 1, rest + 1);
    });
  }
  void Start() {
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
    started_ = true;
  }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
  bool started_ = false;
};


// Pictures by number (a note's icon) come from the brand bundle when it
// has them, else from the plug-in's own resources.
TEST_F(BannerTest, BrandPicturesReplaceThePictureNodesOwn) {
  CQuorvexPlugInApp& app = GetPlugInApp();
  Start();
  auto widthOf = [](int resource) {
    TFmtImageNode image(resource);
    return image.Load() ? std::string(image.GetAttributeValue("width")) : std::string("none");
  };
  EXPECT_EQ(widthOf(204), "16");
  BrandFolder brand("QVRES 1\n[bitmaps]\n204 " + Hex(BitmapFile(40, 20, 24)) + "\n");
  app.LoadBrandLibrary(kBrandBundlePath, brand.Folder());
  ASSERT_NE(app.GetBrandLibrary(), nullptr);
  EXPECT_EQ(widthOf(204), "40");
  EXPECT_NE(widthOf(160), "none") << "the plug-in's own where the brand has none";
}

}  // namespace

TEST(BannerDays, DayOfYear) {
  struct Case {
    int year, month, day, expected;
  } cases[] = {{2026, 1, 1, 0}, {2026, 3, 1, 59}, {2024, 3, 1, 60}, {2026, 12, 31, 364}, {2024, 12, 31, 365},
               {2000, 3, 1, 60}, {1900, 3, 1, 59}};
  for (const Case& c : cases) EXPECT_EQ(DayOfYear(qv::MakeLocalTime(c.year, c.month, c.day)), c.expected) << c.year;
}

TEST(BrandBundle, BitmapsSectionParsesAndRefusesBadLines) {
  const std::string bmp = BitmapFile(4, 2, 24);
  qv::ResourceBundle bundle;
  std::string error;
  ASSERT_TRUE(qv::ParseResourceBundle("QVRES 1\n[bitmaps]\n# the banner\n157 " + Hex(bmp) + "\n\n159 " +
                                          Hex(bmp.substr(0, 20)) + " " + Hex(bmp.substr(20)) + "\n",
                                      &bundle, &error))
      << error;
  EXPECT_TRUE(bundle.hasBitmaps);
  ASSERT_EQ(bundle.bitmaps.size(), 2u);
  EXPECT_EQ(bundle.bitmaps[157].bytes, bmp.substr(14));
  EXPECT_EQ(bundle.bitmaps[159].bytes, bmp.substr(14));
  qv::ResourceBundle plain;
  ASSERT_TRUE(qv::ParseResourceBundle("QVRES 1\n[strings]\n1 \"x\"\n", &plain));
  EXPECT_FALSE(plain.hasBitmaps);
  for (const std::string& bad : {"157 " + Hex(bmp) + "0", "157 " + Hex(bmp) + "zz", "157 " + Hex(bmp.substr(2)),
                                 "157 " + Hex(bmp) + "\n157 " + Hex(bmp), "x157 " + Hex(bmp), "99999 " + Hex(bmp),
                                 std::string("157"), std::string("157 4 24d")}) {
    qv::ResourceBundle refused;
    EXPECT_FALSE(qv::ParseResourceBundle("QVRES 1\n[bitmaps]\n" + bad + "\n", &refused)) << bad.substr(0, 40);
  }
}

TEST_F(BannerTest, BrandStringsAndPicturesComeFromTheBundle) {
  CQuorvexPlugInApp& app = GetPlugInApp();
  Start();
  CString text;
  EXPECT_NE(app.GetBrandString(text, 33001), 0);
  EXPECT_EQ(text, "quorvex");
  EXPECT_NE(app.GetBrandString(text, 33002), 0);
  EXPECT_EQ(text, "https://www.zorvik.example/quorvex/");
  EXPECT_EQ(app.GetBrandString(text, 32999), 0);
  EXPECT_EQ(text, "");

  BrandFolder brand("QVRES 1\n[strings]\n33000 \"Brand Viewer\"\n33001 \"brandview\"\n"
                    "33002 \"https://brand.example/home\"\n33003 \"(c) Brand\"\n33004 \"\"\n"
                    "[bitmaps]\n157 " + Hex(BitmapFile(40, 20, 24)) + "\n");
  app.LoadBrandLibrary(kBrandBundlePath, brand.Folder());
  ASSERT_NE(app.GetBrandLibrary(), nullptr);
  EXPECT_EQ(app.GetBrandLibraryPath(), brand.Folder() + kBrandBundlePath);
  EXPECT_EQ(app.GetBrandString(text, 33000), int(std::strlen("Brand Viewer")));
  EXPECT_EQ(text, "Brand Viewer");
  EXPECT_NE(app.GetBrandString(text, 33001), 0);
  EXPECT_EQ(text, "brandview");
  // An empty brand string leaves the plug-in's own.
  EXPECT_NE(app.GetBrandString(text, 33004), 0);
  EXPECT_EQ(text, "quorvex Quillora Browser\nStandard Edition");
  // The bundle's own pictures replace the plug-in's; one it lacks is missing.
  HRSRC own157 = FindResource(AfxGetInstanceHandle(), MAKEINTRESOURCE(157), RT_BITMAP);
  HRSRC brand157 = FindResource(app.GetBrandLibrary(), MAKEINTRESOURCE(157), RT_BITMAP);
  ASSERT_NE(own157, nullptr);
  ASSERT_NE(brand157, nullptr);
  EXPECT_NE(own157, brand157);
  EXPECT_EQ(FindResource(app.GetBrandLibrary(), MAKEINTRESOURCE(159), RT_BITMAP), nullptr);

  // The home page: the brand's, in the newest document's own frame.
  NPP_t npp{};
  {
    CQuorvexPlugInDocument document(&npp, NP_FULL);
    app.GoHomePage();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].url, "https://brand.example/home");
    EXPECT_EQ(g_calls[0].target, "_self");
    app.UnloadBrandLibrary();
    EXPECT_EQ(app.GetBrandLibrary(), nullptr);
    app.GoHomePage();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].url, "https://www.zorvik.example/quorvex/");
  }
  app.GoHomePage();
  EXPECT_EQ(g_calls.size(), 2u);
  // A missing bundle is no brand.
  app.LoadBrandLibrary(kBrandBundlePath, CString("/nonexistent/"));
  EXPECT_EQ(app.GetBrandLibrary(), nullptr);
}

// A brand is data: a library put in the bundle's place is no brand, and
// none of its code runs.
TEST_F(BannerTest, ALibraryInTheBrandsPlaceRunsNothing) {
  BrandFolder brand("");
  const std::string mark = qvtest::MakeTempDir("brandmark") + "/mark";
  ::setenv("QV_ADDIN_MARK", mark.c_str(), 1);
  std::filesystem::copy_file(std::string(QV_TEST_ADDINS_DIR) + "/qarecord.so",
                             std::string(brand.Folder()) + kBrandBundlePath,
                             std::filesystem::copy_options::overwrite_existing);
  GetPlugInApp().LoadBrandLibrary(kBrandBundlePath, brand.Folder());
  EXPECT_EQ(GetPlugInApp().GetBrandLibrary(), nullptr);
  ::unsetenv("QV_ADDIN_MARK");
  EXPECT_EQ(qvtest::ReadWholeFile(mark), "");
  qvtest::RemoveTree(mark.substr(0, mark.rfind('/')));
}

// Day 10 is a fifth day: picture 159 for 5000 ms, centred, once that day.
TEST_F(BannerTest, TheBannerShowsOnceADayForItsTime) {
  struct Row {
    int day;
    UINT bitmap;
    UINT time;
  } rows[] = {{10, 159, 5000}, {11, 157, 3000}, {0, 159, 5000}, {364, 157, 3000}};
  for (const Row& row : rows) {
    SetDay(row.day);
    WriteProfileInt("Banner", "LastYearDay", row.day + 1);
    CSplashWindow* banner = ShowDailyBanner();
    ASSERT_NE(banner, nullptr) << row.day;
    EXPECT_EQ(CSplashWindow::Current(), banner);
    EXPECT_EQ(banner->GetBitmapId(), row.bitmap);
    EXPECT_EQ(banner->GetDisplayTime(), row.time);
    EXPECT_EQ(int(GetProfileInt("Banner", "LastYearDay", -1)), row.day);
    HWND hwnd = banner->GetSafeHwnd();
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 320) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 120) / 2);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_NE(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The plug-in's own pictures are 8-bit: a palette from their colours.
    ASSERT_NE(banner->GetPalette(), nullptr);
    EXPECT_EQ(GetPaletteEntries(banner->GetPalette(), 0, 0, nullptr), 256u);
    // Not again the same day.
    EXPECT_EQ(ShowDailyBanner(), nullptr);
    qv::AdvanceClock(row.time - 1);
    qv::PumpMessages();
    EXPECT_TRUE(IsWindow(hwnd));
    qv::AdvanceClock(1);
    qv::PumpMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
  }
  // No day stored yet: the first of January shows the banner too.
  SetDay(0);
  WriteProfileString("Banner", "LastYearDay", nullptr);
  EXPECT_NE(ShowDailyBanner(), nullptr);
}

TEST_F(BannerTest, AClickOrAKeyClosesTheBanner) {
  SetDay(11);
  WriteProfileInt("Banner", "LastYearDay", 3);
  CSplashWindow* banner = ShowDailyBanner();
  ASSERT_NE(banner, nullptr);
  HWND hwnd = banner->GetSafeHwnd();
  const std::string folder = qvtest::MakeTempDir("banner");
  EXPECT_TRUE(qv::SaveWindowAsPng(hwnd, (folder + "/banner.png").c_str()));
  qvtest::RemoveTree(folder);
  qv::PostClick(hwnd, POINT{10, 10});
  qv::PumpMessages();
  EXPECT_FALSE(IsWindow(hwnd));

  SetDay(12);
  banner = ShowDailyBanner();
  ASSERT_NE(banner, nullptr);
  hwnd = banner->GetSafeHwnd();
  SetFocus(hwnd);
  qv::PostKey(VK_ESCAPE);
  qv::PumpMessages();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(BannerTest, BrandPicturesReplaceTheBanner) {
  CQuorvexPlugInApp& app = GetPlugInApp();
  BrandFolder brand("QVRES 1\n[bitmaps]\n157 " + Hex(BitmapFile(40, 20, 24)) + "\n");
  app.LoadBrandLibrary(kBrandBundlePath, brand.Folder());
  SetDay(11);
  WriteProfileInt("Banner", "LastYearDay", 3);
  CSplashWindow* banner = ShowDailyBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->GetBitmapWidth(), 40);
  EXPECT_EQ(banner->GetBitmapHeight(), 20);
  // A true-colour picture needs no palette.
  EXPECT_EQ(banner->GetPalette(), nullptr);
  // It is what the window shows.
  HDC dc = GetDC(banner->GetSafeHwnd());
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xF0, 0x80, 0x30));
  EXPECT_EQ(GetPixel(dc, 39, 19), RGB(0xF0, 0x80, 0x30));
  ReleaseDC(banner->GetSafeHwnd(), dc);
  CSplashWindow::DestroyCurrent();
  // The brand has no 159: nothing shows on a fifth day, and the day is kept.
  SetDay(15);
  EXPECT_EQ(ShowDailyBanner(), nullptr);
  EXPECT_EQ(int(GetProfileInt("Banner", "LastYearDay", -1)), 15);
  EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

// The plug-in's exit takes a banner still up with it, timer and all.
TEST_F(BannerTest, ShutdownWithTheBannerUpLeavesNothing) {
  WriteProfileInt("Banner", "LastYearDay", 3);
  Start();
  CSplashWindow* banner = CSplashWindow::Current();
  ASSERT_NE(banner, nullptr);
  HWND hwnd = banner->GetSafeHwnd();
  EXPECT_EQ(qv::TimeToNextTimer(), 5000);
  NP_Shutdown();
  started_ = false;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CSplashWindow::Current(), nullptr);
  EXPECT_EQ(qv::TimeToNextTimer(), -1);
  qv::AdvanceClock(6000);
  EXPECT_EQ(qv::PumpMessages(), 0);
}
