// The plug-in's calls of the browser, through the browser's table that
// NP_Initialize kept (plugin/PlugInEntry.cpp).
#pragma once

#include "platform/npapi.h"

NPError NPN_GetURL(NPP instance, const char* url, const char* target);
// The same with notification: the stream that answers carries the data, and
// NPP_URLNotify tells how the request ended. An error when the browser's
// table (of a version before 0.9) has no such entry.
NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
JRIEnv* NPN_GetJavaEnv();
jref NPN_GetJavaPeer(NPP instance);
