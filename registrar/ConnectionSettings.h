// How the user's browser reaches the Internet, as the proxy discovery last
// found it: one process-wide set that outlives the attempts. An attempt
// works on its own copy and publishes it when it ends without being
// cancelled, so a cancelled attempt that is still winding down never
// touches what the next attempt reads.
#pragma once

#include "platform/CString.h"

enum class ConnectionType { Direct, AutoconfigUrl, Socks, Proxy, Undetermined };

struct CConnectionSettings {
  ConnectionType type = ConnectionType::Undetermined;
  CString proxyHost;
  CString proxyPort = "80";
  CString socksHost;
  CString socksPort = "1080";
  CString autoConfigUrl;
  // Netscape's "network.proxy.type" as last read.
  CString netscapeProxyType;
};

// A copy of the process-wide settings.
CConnectionSettings GetConnectionSettings();
// Replaces them (the end of an attempt that was not cancelled).
void PublishConnectionSettings(const CConnectionSettings& settings);
