/*
 * Declares High() and depends downwards on low; the declaration itself needs nothing from it.
 */
#pragma once
#include "low/Low.h"
int High();
