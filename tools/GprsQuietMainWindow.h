#pragma once

// The main window as the GPRS module server sees it, doing nothing: alarms
// are taken and dropped, no alarm is active, no panel, wait dialog or
// plug-in exists, and lost instruments are kept. The tools that run the
// server without a window (benchmark, fuzz targets) start from it and
// override what they watch.
#include "comm/GprsMainWindow.h"

#include <memory>
#include <string>

class TGprsQuietMainWindow : public IGprsMainWindow {
public:
    void AddAlarm(TServidor*, const TAlarmeItemVwr&) override {}
    bool DeactivateAlarm(TServidor*, const TAlarmeItemVwr&, bool) override { return false; }
    void MergeServerAlarms(TServidor*, TAlarmeListVwr&, TDateTime) override {}
    void UpdateAlarmIcons(TServidor*) override {}
    void UpdateAlarmSound() override {}
    TbsSkinPanel* GetServerPanel(TServidor*) override { return nullptr; }
    void SetStatusText(const std::string&) override {}
    std::string DefaultSmsPluginId() override { return {}; }
    TqvSqliteStorage* SettingsStore() override { return nullptr; }
    std::unique_ptr<IGprsProgress> CreateProgress() override { return nullptr; }
    bool ConfirmLostInstruments(const TInstrumentoList&, TInstrumentoList&) override { return false; }
};
