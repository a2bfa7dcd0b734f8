#include "plugins/pellasend/DadosHuman.h"

void DadosHuman::ShowConfig() {}
