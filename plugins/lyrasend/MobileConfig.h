#pragma once

#include "plugins/frame/ConfigWindow.h"

#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Lyra Send's configuration window: the credential (masked, at most 40
// characters) and the two user names. Made for one ShowConfig and freed.
class TfrmMobileConfig : public TGatewayConfigWindow {
public:
    explicit TfrmMobileConfig(QWidget* owner = nullptr);

    void SetValues(const std::string& credential, const std::string& principal, const std::string& auxiliary);
    // Opens the gateway's web page.
    void bsSkinLinkLabel1Click();

    QGroupBox* bsSkinGroupBox1;
    QLineEdit* edCredencial;
    QLineEdit* edUserPrincipal;
    QLineEdit* edUserAux;
    TbsSkinLinkLabel* bsSkinLinkLabel1;
    QPushButton* btnSalvar;
    QPushButton* btnCancel;
};
