/*
 * Defines High through Low, whose declaration arrives by way of Sub.h.
 */
#include "high/High.h"

#include <cairo-pdf.h>
#include "high/sub/Sub.h"
#include "nowhere/Thing.h"
int High() { return Low(); }
