#pragma once

#include <QObject>

#include <cstdint>

// The global data module: what every window, dialog, viewer and communication
// object needs (language number, skin, message service, settings, folders).
// One instance, made by the program entry after the splash screen.
class TdmGlobal : public QObject {
    Q_OBJECT
public:
    explicit TdmGlobal(QObject* owner = nullptr);
    ~TdmGlobal() override;

    // The interface language, a LanguageNumber; set once by the constructor.
    std::int32_t CurrentLanguage = 1;
};

extern TdmGlobal* dmGlobal;

// CurrentLanguage of dmGlobal, or 1 while there is no global data module.
std::int32_t CurrentLanguageNumber();
