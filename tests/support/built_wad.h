// The data archive this build makes (or $VELL_TEST_WAD), for the tests that
// read the real art and movies, and a suite base that opens it once.
#pragma once

#include <gtest/gtest.h>

#include "zeb_wad.h"

// $VELL_TEST_WAD, else this build's bin/data.wad.
const char *built_wad_path(void);

// A test suite over the built archive: `wad` is open for the whole suite,
// and a test fails at once when there is no archive. Base is the gtest
// class to derive from (testing::Test, or testing::TestWithParam<T>).
template <class Base>
class BuiltWadSuite : public Base {
protected:
    static inline zeb_wad *wad = nullptr;
    static void SetUpTestSuite() { wad = wad_open(built_wad_path()); }
    static void TearDownTestSuite()
    {
        if (!wad) return;
        wad_close(wad);
        wad_free(wad);
        wad = nullptr;
    }
    void SetUp() override
    {
        if (!wad) GTEST_FAIL() << "no data archive at \"" << built_wad_path() << "\"";
    }
};
