#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Pinbank input/output module (model 22): up to two
// analogue inputs with the decimals and range of each reply, four digital
// inputs and four outputs, every caption from the reply row. The module has
// no virtual alarms.
class TVwrPinbank : public TVwrBaseInstrument {
public:
    TVwrPinbank();
    const char* ClassName() const override { return "TVwrPinbank"; }
    // The eight lamps in two columns of compact lamps.
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    // A 150-wide lamp with its caption right-justified before the lamp.
    TqvOutputShape* NewOutputShape(QObject* owner, const std::string& caption, const std::string& name) const override;
    // Opens no dialog and shows no message, whatever the status.
    void EditVirtualAlarms(TInstrumento* instrument) const override;
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
