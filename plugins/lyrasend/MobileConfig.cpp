#include "plugins/lyrasend/DadosMobile.h"

void DadosMobile::ShowConfig() {}
