#include "tests/harness/fixture.h"
