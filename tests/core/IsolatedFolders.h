#pragma once

#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// A test with settings of both scopes and the data folders (XDG_DATA_HOME)
// in a folder of its own, restored to the run's afterwards.
class IsolatedFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RedirectRegistry(dir.Path() + QStringLiteral("/settings"));
        qputenv("XDG_DATA_HOME", (dir.Path() + QStringLiteral("/data")).toLocal8Bit());
    }
    void TearDown() override { test::RedirectSettingsForRun(); }

    test::TempDir dir;
};
