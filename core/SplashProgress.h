#pragma once

// The start-up progress of the splash screen, as the libraries below the
// window layer see it: the model registry's constructor advances it. The
// splash screen implements it, and the program entry sets SplashProgress
// while the splash screen exists.
class ISplashProgress {
public:
    // Adds one step to the progress bar and processes pending events.
    virtual void StepProgress() = 0;

protected:
    ~ISplashProgress() = default;
};

// The splash screen during start-up; null before and after it.
extern ISplashProgress* SplashProgress;

// One step of the splash screen's progress, when there is one.
inline void StepSplashProgress()
{
    if (SplashProgress)
        SplashProgress->StepProgress();
}
