/*
 * Implements the runtime class support that lets a TFontIndexProperty be created dynamically.
 */
#include "format/TFontIndexProperty.h"

IMPLEMENT_DYNCREATE(TFontIndexProperty, TProperty)
