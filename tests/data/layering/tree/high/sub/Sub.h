/*
 * Declares Sub; one of its includes has spaces around the hash.
 */
#pragma once
#include "high/High.h"
#include "low/Low.h"
  #  include "other/Other.h"
int Sub();
