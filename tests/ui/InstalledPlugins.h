#pragma once

// A dialog test with the program's three built plug-ins installed in a
// plug-in folder of its own and scanned by the global host, a global data
// module in English and every message box recorded.

#include "core/SkinMessage.h"
#include "tests/ui/PluginTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/PluginManager.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

class InstalledPluginsTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        for (const char* file : {"Lyrasend.so", "Nullsend.so", "Pellasend.so"})
            plugintest::Place(pluginFolder, plugintest::BuiltPlugin(QString::fromLatin1(file)),
                              QString::fromLatin1(file));
        host = std::make_unique<TPluginManager>(nullptr, pluginFolder.Path().toStdString() + "/", 77);
        host->ScanFolder();
        PluginManager = host.get();
    }
    void TearDown() override
    {
        PluginManager = nullptr;
        host.reset();
        ViewerTest::TearDown();
    }
    // "title: text" of the boxes shown so far, and forgets them.
    std::vector<std::string> TakeBoxes()
    {
        return test::TakeBoxes(boxes);
    }

    TempDir pluginFolder;
    std::unique_ptr<TPluginManager> host;
    TMessageScript boxes;
};

} // namespace test
