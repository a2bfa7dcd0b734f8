#pragma once

#include "core/SplashProgress.h"

#include <QWidget>

#include <cstdint>

class QProgressBar;
class TImage;
class TLabel;

// The start-up screen: the splash picture of the interface language, the
// version label and a progress bar that the program entry, the main window
// and the model registry step while they are made. It exists before the
// global data module, so it reads the interface language itself. The
// program entry makes it, shows it, and frees it before the event loop runs.
class TfrmSplash : public QWidget, public ISplashProgress {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* owner = nullptr);
    ~TfrmSplash() override;

    TImage* Image1 = nullptr;
    TImage* LogoING = nullptr;
    TImage* LogoESP = nullptr;
    TImage* LogoFRA = nullptr;
    TLabel* lblVersao = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // One more step of the bar, and the pending events handled, so that the
    // screen repaints while start-up keeps the event loop from running.
    void StepProgress() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The splash screen while start-up runs; null before and after.
extern TfrmSplash* frmSplash;

// The splash picture of a language (500 x 295): 2 English, 3 Spanish,
// 4 French, any other Portuguese.
QPixmap PaintSplashPicture(std::int32_t languageNumber);
