// The plug-in's calls of the browser, through the browser's table that
// NP_Initialize kept (plugin/PlugInEntry.cpp).
#pragma once

#include "platform/npapi.h"

NPError NPN_GetURL(NPP instance, const char* url, const char* target);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
JRIEnv* NPN_GetJavaEnv();
jref NPN_GetJavaPeer(NPP instance);
