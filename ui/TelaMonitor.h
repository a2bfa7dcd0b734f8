#pragma once

#include "comm/CommMonitor.h"

#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// Window message 3763: one line for the monitor's log, delivered on the main
// thread (PostLine hands it over from any thread).
inline constexpr QEvent::Type WM_MONITOR_LINE = static_cast<QEvent::Type>(3763);

// The communication monitor: a log of time-stamped lines about the GPRS
// module traffic, recorded only while the user has switched it on, with an
// optional line limit. Made once by the main window's support prompt and
// kept until the program ends.
//
// Threads: IsMonitoring and PostLine are called from the GPRS connection and
// listening threads as well as the main thread; the recording state is
// guarded by m_lock, the controls are touched on the main thread only.
class TfrmTelaMonitor : public QWidget, public ICommMonitor {
    Q_OBJECT
public:
    explicit TfrmTelaMonitor(QWidget* owner = nullptr);
    ~TfrmTelaMonitor() override;

    QWidget* Panel1 = nullptr;
    QCheckBox* cbLimitar = nullptr;
    QLineEdit* edLimite = nullptr;
    QSpinBox* udLimite = nullptr;
    QCheckBox* cbErros = nullptr;
    QCheckBox* ckNR = nullptr;
    QPushButton* btnMonitor = nullptr;
    QPushButton* btnLimpar = nullptr;
    QToolButton* btnFechar = nullptr;
    QPlainTextEdit* mmMonitor = nullptr;

    // Any thread. With the limit on every true answer counts; the call that
    // finds the limit reached switches recording off and answers false.
    bool IsMonitoring() override;
    // Any thread: posts the time-stamped line to the monitor's window.
    void PostLine(const std::string& text) override;

    void btnMonitorClick();
    void btnLimparClick();
    void btnFecharClick();

protected:
    bool event(QEvent* event) override;
    // Shown as a window of its own, it stands in the middle of the screen.
    void showEvent(QShowEvent* event) override;
    // The log fills its panel below the buttons, also where the main window
    // docks the panel.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The limit check box and its up-down, placed in its caption's gap.
    void PlaceLimitControls();
    // Main thread: the controls follow the recording state.
    void ShowRecordingState();

    std::mutex m_lock;
    bool m_monitoring = false;         // guarded by m_lock
    std::int32_t m_lineCount = 0;      // guarded by m_lock
    std::int32_t m_lineLimit = 1;      // guarded by m_lock
    bool m_limitOn = false;            // guarded by m_lock
};

// The monitor once the support prompt made it; nil before. Set once on the
// main thread and never cleared while the program runs.
extern TfrmTelaMonitor* frmTelaMonitor;

// "DD/MM/YY HH:NN:SS:ZZZ: " + text at the given local time.
std::string FormatMonitorLine(const class QDateTime& time, const std::string& text);
