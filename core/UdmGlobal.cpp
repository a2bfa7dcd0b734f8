#include "core/UdmGlobal.h"

TdmGlobal* dmGlobal = nullptr;

TdmGlobal::TdmGlobal(QObject* owner) : QObject(owner) {}

TdmGlobal::~TdmGlobal() = default;

std::int32_t CurrentLanguageNumber()
{
    return dmGlobal ? dmGlobal->CurrentLanguage : 1;
}
