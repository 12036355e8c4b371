// Where the plug-in finds the files installed beside it.
#pragma once

#include "platform/CString.h"

namespace qv {

// The directory of the loaded library that holds the platform layer, with a
// trailing '/'. The platform library is installed beside the plug-in, so this
// is the plug-in's own folder (found with dladdr, not from the working
// directory or a fixed path).
CString GetPluginFolder();

// The plug-in's fonts folder: the plug-in's folder plus "quorvex/Fonts/".
// It holds the product's own symbol fonts; the font layer registers it with
// fontconfig as an application font folder at start-up.
CString GetPluginFontsFolder();

// The folder the plug-in scans for add-ins and extensions: the plug-in's
// folder plus "quorvex/Bin/", unless the program that loads the plug-in
// named another one, with a trailing '/', before it did (a test program
// offers its test add-ins so, without putting them where every document of
// an installation may load them). An empty name gives the plug-in's own
// folder again. Documents and the environment never change it.
CString GetAddInFolder();
void SetAddInFolder(const CString& folder);

}  // namespace qv
