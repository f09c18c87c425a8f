// Translated programs run in gpsim (filled in below).
#include "TranslatorHarness.h"

#include <gtest/gtest.h>
