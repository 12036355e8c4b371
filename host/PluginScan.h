// Finding the plug-in for a document as a browser does: the version blocks
// of the plug-in libraries in the plug-in folders are read from the files,
// without loading any library, and the MIME types and file extensions they
// declare choose the one to load.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

struct PluginInfo {
  std::string path;
  // "MIMEType", "FileExtents" and "FileOpenName", split at '|'; the lists
  // correspond entry by entry. Each entry of extents is split at ','.
  std::vector<std::string> mimeTypes;
  std::vector<std::vector<std::string>> extents;
  std::vector<std::string> openNames;
};

// Reads the three lists from the library's version block; false when the
// file has no sound version block or declares no MIME type.
bool ReadPluginInfo(const std::string& path, PluginInfo& info);

// The folders to search: the ones in $QVVIEW_PLUGIN_PATH (separated by
// ':'), else "../lib" beside the program.
std::vector<std::string> PluginFolders();

// Every plug-in library (named np*.so or libnp*.so, letters in any case) in
// the folders, in folder order and by name within a folder.
std::vector<PluginInfo> ScanPlugins(const std::vector<std::string>& folders);

// The first plug-in that declares the MIME type (compared without regard to
// case); the type as the plug-in spells it goes to mimeType. Null when none.
const PluginInfo* FindPluginForType(const std::vector<PluginInfo>& plugins, const std::string& type,
                                    std::string* mimeType);
// The plug-in for a file extension (without the dot, compared without
// regard to case): the MIME type of the first entry of its extents that
// names the extension. Null when none.
const PluginInfo* FindPluginForExtension(const std::vector<PluginInfo>& plugins, const std::string& extension,
                                         std::string* mimeType);

}  // namespace qvhost
