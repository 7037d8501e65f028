#pragma once
// What every ActiveX test shares: OLE initialised for the whole test
// program, and the class id of the system's web browser object.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

namespace activextest {

// The system's web browser object, which the browser stand-in takes over.
const CLSID kWebBrowserClsid = {0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

inline ::testing::Environment* const g_oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace activextest
