// The module server's simulation driven by the fuzzer's bytes: each input is
// one sequence of events (tools/gprs-simulation), every check after every
// event; a violation prints its events and aborts.
#include "tools/gprs-simulation/GprsSimulation.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // The simulation works the program's windows, offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // kept to the end of the process
        QLoggingCategory::setFilterRules(QStringLiteral("tavrol.*=false"));
    }
    gprs_sim::TByteChoices choices(data, size);
    gprs_sim::TSimulation simulation(choices);
    if (simulation.Run(100000) && simulation.Settle())
        return 0;
    std::fprintf(stderr, "%s\n%s\n", simulation.Failure().c_str(), simulation.Log().c_str());
    std::abort();
}
