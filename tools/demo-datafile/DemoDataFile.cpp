// Writes a viewer data file for trying the viewer against the simulators:
// one local monitoring server and, when asked, one GPRS module, through the
// data-file code itself (so the file is what the viewer would make).
//
//   demo_datafile <file> --local <port> [--user U --password P]
//                 [--gprs <listen port> --imei <imei> [--gprs-rules <count>]]
//                 [--settings <cfViewer.db> --plugin <SMS plug-in id>]
// With --settings the viewer settings store at that path gets the default
// SMS plug-in (the test plug-in wakes the demo module without any gateway).
// With --gprs-rules the module gets its instrument at address 1 (model 16, as
// the demo module reports it) with that many rules on its temperature stored,
// so that a send of them goes out in pages of 264 bytes.
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/UConfiguracao.h"
#include "core/qvSqliteStorage.h"
#include "ui/Languages_form1.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    auto value = [&](const char* name, const QString& fallback) {
        const int at = static_cast<int>(args.indexOf(QString::fromLatin1(name)));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    if (args.size() < 4 || value("--local", {}).isEmpty()) {
        std::fprintf(stderr, "usage: demo_datafile <file> --local <port> [--user U --password P] "
                             "[--gprs <listen port> --imei <imei>]\n");
        return 2;
    }
    const std::string path = args[1].toStdString();
    // The data file's messages come from the main window's table.
    const Language language(Form1Table, Form1TableRows, 2);
    TManipulaDadosDB data(&language);
    if (!data.Open(path)) {
        std::fprintf(stderr, "%s\n", data.GetLastError().c_str());
        return 1;
    }
    TServidorLocal local;
    local.Name = "Demo monitoring server";
    local.SetHost("127.0.0.1");
    local.SetPort(value("--local", {}).toInt());
    local.SetUser(value("--user", QStringLiteral("admin")).toStdString());
    local.SetPassword(value("--password", QStringLiteral("admin")).toStdString());
    local.SetPollPeriod(1);
    if (!data.AddServer(local)) {
        std::fprintf(stderr, "%s\n", data.GetLastError().c_str());
        return 1;
    }
    const QString gprsPort = value("--gprs", {});
    if (!gprsPort.isEmpty()) {
        TServidorGprs module;
        module.Name = "Demo GPRS module";
        module.Imei = value("--imei", QStringLiteral("356000000000001")).toStdString();
        module.Phone = "5500000000";
        if (!data.AddServer(module)) {
            std::fprintf(stderr, "%s\n", data.GetLastError().c_str());
            return 1;
        }
        const int rules = value("--gprs-rules", QStringLiteral("0")).toInt();
        if (rules > 0) {
            TInstrumento instrument;
            instrument.Address = 1;
            instrument.Model = 16;
            instrument.Description = "Demo instrument";
            instrument.Server = &module;
            if (!data.AddInstrument(instrument)) {
                std::fprintf(stderr, "%s\n", data.GetLastError().c_str());
                return 1;
            }
            for (int i = 0; i < rules; ++i) {
                TqvAlarmGprs rule;
                rule.Instrumento = &instrument;
                rule.Sequencia = i + 1;
                rule.Ativo = true;
                rule.MsgErro = "Demo alarm " + std::to_string(i + 1);
                rule.Condicao->Sequenc = 1;
                rule.Condicao->Operacao = GprsOpGreater;
                // The model's temperature, a 16-bit value at byte 31 in tenths.
                rule.Condicao->TipoDado = 3;
                rule.Condicao->PosPacote = 31;
                rule.Condicao->ValComp1 = 100 + i;
                if (!data.AddGprsAlarm(rule)) {
                    std::fprintf(stderr, "%s\n", data.GetLastError().c_str());
                    return 1;
                }
            }
        }
        TConfiguracao config(&data);
        (void)config.Load();
        config.WaitGprs = true;
        config.GprsPort = gprsPort.toInt();
        if (!config.Save()) {
            std::fprintf(stderr, "the GPRS settings could not be stored\n");
            return 1;
        }
    }
    const QString settings = value("--settings", {});
    if (!settings.isEmpty()) {
        TqvSqliteStorage store;
        store.SetDatabaseName(settings.toStdString());
        store.SetSubPath("Configs\\PluginSMS");
        store.WriteString("PluginPadrao", value("--plugin", QStringLiteral("sms.fake_to_test")).toStdString());
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
