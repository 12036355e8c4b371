// Bookmarks in the user's browser: a line of the Netscape bookmark list,
// inserted where the browser reads it and written through a temporary file,
// or an Internet shortcut in the Favorites folder the store names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "registrar/RegistrySettings.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

namespace fs = std::filesystem;

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A Navigator 3 profile of the store for the user "ann": its folder.
std::string NetscapeProfile() {
  std::string dir = regtest::ConfigDir() + "/Netscape/ann";
  fs::create_directories(dir);
  regtest::StoreText(HKEY_CLASSES_ROOT, ".htm", "", "NetscapeMarkup");
  regtest::StoreText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser", "ann");
  regtest::StoreText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\ann", "DirRoot", dir);
  return dir;
}

std::string Line(const std::string& address, const std::string& name) {
  return "<DT><A HREF=\"" + address + "\" ADD_DATE=\"910212194\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">" + name +
         "</A>\r\n";
}

TEST(BookmarksTest, NetscapeLinesGoBeforeTheEndOfTheList) {
  const std::string file = NetscapeProfile() + "/bookmark.htm";
  struct Case {
    const char* before;
    const char* expected;  // with @ where the line goes
  };
  const Case cases[] = {
      {"<DL><p>\n</DL><p>\n</HTML>\n", "<DL><p>\n@</DL><p>\n</HTML>\n"},
      // The last list's end, whatever its case; a line of its own.
      {"<DL>\n<DL>x</DL>\n</dl>", "<DL>\n<DL>x</DL>\n@</dl>"},
      {"<DL><p></DL>", "<DL><p>\r\n@</DL>"},
      // No list end: appended, on a line of its own.
      {"<HTML>", "<HTML>\r\n@"},
      {"", "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    regtest::WriteFile(file, c.before);
    ::chmod(file.c_str(), 0640);
    EXPECT_TRUE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
    std::string expected = c.expected;
    expected.replace(expected.find('@'), 1, Line("http://shop.zorvik.example/", "Shop"));
    EXPECT_EQ(regtest::ReadFile(file), expected);
    EXPECT_EQ(regtest::FileMode(file), 0640);
  }
  // Markup in a name or an address stays text of the line.
  regtest::WriteFile(file, "</DL>");
  EXPECT_TRUE(AddBookmarks("A&B <i>\"x\"</i>", "http://a.example/?a=1&b=\"2\"</DL>"));
  EXPECT_EQ(regtest::ReadFile(file),
            Line("http://a.example/?a=1&amp;b=&quot;2&quot;&lt;/DL&gt;", "A&amp;B &lt;i&gt;&quot;x&quot;&lt;/i&gt;") +
                "</DL>");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(file).parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file is left
  // Without the file nothing is written and the result is 0.
  fs::remove(file);
  EXPECT_FALSE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
  EXPECT_FALSE(fs::exists(file));
  // A profile's "bookmark.htm" that is a folder is no list.
  fs::create_directories(file);
  EXPECT_FALSE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
}

TEST(BookmarksTest, ShortcutsAreFilesOfTheFavoritesFolderOnly) {
  // Without a class for ".htm", or without a Favorites folder: 0.
  EXPECT_FALSE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
  regtest::StoreText(HKEY_CLASSES_ROOT, ".htm", "", "htmlfile");
  EXPECT_FALSE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
  const std::string favorites = regtest::ConfigDir() + "/Favorites";
  fs::create_directories(favorites);
  regtest::StoreText(HKEY_CURRENT_USER, kShellFolders, "Favorites", favorites);
  EXPECT_TRUE(AddBookmarks("Zorvik Online Shop", "http://shop.zorvik.example/"));
  EXPECT_EQ(regtest::ReadFile(favorites + "/Zorvik Online Shop.url"),
            "[InternetShortcut]\r\nURL=http://shop.zorvik.example/\r\n");
  const std::string longName(300, 'n');
  struct Refused {
    const char* name;
    const char* address;
  };
  const Refused refused[] = {
      {"../escape", "http://a.example/"}, {"a/b", "http://a.example/"},  {"a\\b", "http://a.example/"},
      {".hidden", "http://a.example/"},   {"", "http://a.example/"},     {"ok", "http://a.example/\r\nIconFile=x"},
      {"ok", "http://a.example/\n"},      {longName.c_str(), "http://a.example/"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(AddBookmarks(r.name, r.address));
  }
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(regtest::ConfigDir())) files += e.path().extension() == ".url";
  EXPECT_EQ(files, 1u);
  // A Favorites entry that names no folder.
  regtest::StoreText(HKEY_CURRENT_USER, kShellFolders, "Favorites", favorites + "/missing");
  EXPECT_FALSE(AddBookmarks("Shop", "http://shop.zorvik.example/"));
}

}  // namespace
