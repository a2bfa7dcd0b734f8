/*
 * Shows a fixed-size modal choice and turns each button into a modal result. The two large buttons
 * end the dialog with their own codes, while Cancel and Esc meet in reject. The language table is
 * made once in the constructor but applied at each show.
 */
#include "ui/SelecServCad.h"

#include "components/qvVistaChooseButton.h"
#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/bsSkinButton.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"

TfrmSelecServCad* frmSelecServCad = nullptr;

TfrmSelecServCad::TfrmSelecServCad(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSelecServCad"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(355, 246);

    btnServLocal = new TqvVistaChooseButton(this);
    btnServLocal->setParent(this);
    btnServLocal->setObjectName(QStringLiteral("btnServLocal"));
    btnServLocal->setGeometry(5, 8, 345, 91);
    btnServGPRS = new TqvVistaChooseButton(this);
    btnServGPRS->setParent(this);
    btnServGPRS->setObjectName(QStringLiteral("btnServGPRS"));
    btnServGPRS->setGeometry(5, 105, 345, 91);
    btnCancel = MakeButton(this, "btnCancel", 272, 212);

    btnServLocal->OnClick = [this](QObject*) { done(ResultLocal); };
    btnServGPRS->OnClick = [this](QObject*) { done(ResultGprs); };
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    m_language = std::make_unique<Language>(SelecServCadTable, SelecServCadTableRows, CurrentLanguageNumber());
}

TfrmSelecServCad::~TfrmSelecServCad()
{
    // The global may point to another instance, whose pointer has to survive the end of this one.
    if (frmSelecServCad == this)
        frmSelecServCad = nullptr;
}

void TfrmSelecServCad::showEvent(QShowEvent* event)
{
    // The current language is read again here, so a change since the last show is taken up.
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, true, true);
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmSelecServCad::reject()
{
    // QDialog's own reject would end with 0; the caller of ShowModal gets mrCancel instead.
    done(mrCancel);
}
