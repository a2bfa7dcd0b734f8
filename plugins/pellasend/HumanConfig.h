#pragma once

#include "plugins/frame/ConfigWindow.h"

#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

// HUMAN Mobile's configuration window: the account's user name and its
// password (masked). Made for one ShowConfig and freed.
class TfrmHumanConfig : public TGatewayConfigWindow {
public:
    explicit TfrmHumanConfig(QWidget* owner = nullptr);

    void SetValues(const std::string& userName, const std::string& password);
    // Opens the gateway's report login page; nothing typed here goes with it.
    void bsSkinLinkLabel1Click();

    QGroupBox* bsSkinGroupBox1;
    QLineEdit* edUserName;
    QLineEdit* edPass;
    TbsSkinLinkLabel* bsSkinLinkLabel1;
    QPushButton* btnSalvar;
    QPushButton* btnCancel;
};
