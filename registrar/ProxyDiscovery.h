// How the user's default browser reaches the Internet: Netscape's
// preference file or Internet Explorer's settings in the registry, and the
// proxy choices of an autoconfiguration script, which is fetched and read,
// never run. Runs on the worker of an attempt, on the attempt's settings.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "registrar/ConnectionSettings.h"

class CNetworkAttempt;

// Reads the browser's way out into the settings; raises 127 with 565 when
// no browser owns web pages, and the readers' failures.
void DetectConnectionType(CConnectionSettings& settings);
// Netscape's "prefs.js"; raises 127 when it is missing or unreadable.
void ReadNetscapeProxy(CConnectionSettings& settings);
// Internet Explorer's "Internet Settings".
void ReadIEProxy(CConnectionSettings& settings);
// Fetches the script at the settings' autoconfiguration address and
// answers the choice its return values make (Direct, Socks, Proxy or
// Undetermined), with the host and port filled in.
ConnectionType FetchAutoProxy(CNetworkAttempt& attempt, int timeoutSeconds);

// The value of a preference on one line of "prefs.js", or empty.
CString ExtractPrefValue(const CString& line, const CString& name);
// The text without a leading "HTTP://" or "HTTP:\\", case ignored.
CString StripHttpPrefix(const CString& text);
// The quoted return values of a script, in order.
std::vector<CString> ScriptReturnValues(const std::string& script);
