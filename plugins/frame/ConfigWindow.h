#pragma once

#include "platform/bsCompressedStoredSkin.h"
#include "platform/bsSkinData.h"
#include "platform/bsSkinLinkLabel.h"

#include <QDialog>
#include <QLabel>

#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TMemoryStream;

// The frame of the gateways' configuration windows: a fixed-size modal
// window without caption buttons, centred on the screen, in Tahoma 11 px,
// wearing the viewer's skin handed over through SetSkin. Texts are
// Windows-1252; the controls are placed as the windows' tables give them.
class TGatewayConfigWindow : public QDialog {
public:
    TGatewayConfigWindow(const char* className, const std::string& caption, int clientWidth, int clientHeight);

    // True when the caller runs a widget application the window can show
    // in; a plain program calling ShowConfig gets no window.
    static bool CanShow();
    // Wears the skin the viewer handed over (the instance's skin stream) and
    // shows the window modally; true when it closed with OK ("Salvar").
    bool Run(TMemoryStream& skin);
    // Loads the skin from the stream's start and makes the window and its
    // controls wear it; nothing changes when the bytes are not a skin.
    void WearSkin(TMemoryStream& skin);

    TbsSkinData bsSkinData1;
    TbsCompressedStoredSkin bsCompressedStoredSkin1;

protected:
    QGroupBox* AddGroupBox(const char* name, const std::string& caption, int left, int top, int width, int height);
    QLabel* AddLabel(QWidget* parent, const char* name, const std::string& caption, int left, int top);
    // The mark of a required field after its label: at left, or right after
    // the label's text where that is wider than the design left room for.
    QLabel* AddRequiredMark(QLabel* field, const char* name, int left, int top);
    QLineEdit* AddEdit(QWidget* parent, const char* name, int left, int top, int width, int height, bool masked);
    QPushButton* AddButton(const char* name, const std::string& caption, int left, int top, int result);
    // The link label: shows the address of the machine-wide setting and opens
    // it in the user's browser; hidden when the setting is empty or not an
    // http(s) address.
    TbsSkinLinkLabel* AddLink(const char* name, const char* setting, int left, int top, int width, int height);
    // Opens the link's address in the user's browser (http and https only).
    static void OpenLink(const TbsSkinLinkLabel* link);
};
