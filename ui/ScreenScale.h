#pragma once

// The screen's pixels per inch, by which the dialogs that the class library
// scaled by hand size themselves (a design size at 96 pixels per inch).
int ScreenPixelsPerInch();
// A design length at 96 pixels per inch on this screen (rounding multiply-divide).
int ScaledToScreen(int designPixels);

// Tests stand in for a screen of another resolution; 0 reads the screen again.
void SetScreenPixelsPerInchForTests(int pixelsPerInch);
