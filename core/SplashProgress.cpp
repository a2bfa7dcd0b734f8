/*
 * Defines the shared splash pointer, which starts as null.
 */
#include "core/SplashProgress.h"

ISplashProgress* SplashProgress = nullptr;
