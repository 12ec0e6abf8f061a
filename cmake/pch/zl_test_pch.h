// The precompiled header of the test executables (target zl_test_pch): the
// libraries' heavy headers and GoogleTest (0.5 s to parse on its own).
#ifndef ZLADDER_CMAKE_PCH_ZL_TEST_PCH_H_
#define ZLADDER_CMAKE_PCH_ZL_TEST_PCH_H_

#include "zl_pch.h"

#include <gtest/gtest.h>

#endif  // ZLADDER_CMAKE_PCH_ZL_TEST_PCH_H_
