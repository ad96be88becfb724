// The host the tests run machines with: fixed rate and block length, automation recorded.
#pragma once

#include "machine/FixedHost.h"

using CTestHost = CFixedHost;
