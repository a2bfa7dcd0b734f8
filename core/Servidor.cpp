/*
 * Keeps the state common to all kinds of server and turns the link's reports into status changes
 * and events. The derived class's Disconnect does the actual closing and has to set the closing
 * flag, which stops one ended link from being closed twice. Stored values change before their
 * event fires, so handlers see the new state; removing an instrument is the exception.
 */
#include "core/Servidor.h"

#include "core/AlarmeListVwr.h"
#include "core/Instrumento.h"
#include "core/LinkErrorTable.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "core/ViewRoles.h"
#include "platform/Exception.h"
#include "platform/bsSkinPanel.h"

#include <QTreeWidgetItem>

TServidor::TServidor() : m_language(LinkErrorTable, LinkErrorTableRows, CurrentLanguageNumber()) {}

TServidor::~TServidor()
{
    Instruments.Clear();
    TAlarmeItemVwr::ReleaseServer(this);
    LeaveLists();
}

void TServidor::Assign(const TServidor*) {}

void TServidor::AssignError(const TServidor* source) const
{
    throw EConvertError(std::string("Cannot assign a ") + (source ? source->ClassName() : "nil") + " to a " +
                        ClassName());
}

void TServidor::SetGroup(std::int32_t groupId)
{
    if (groupId == m_groupId)
        return;
    const std::int32_t oldId = m_groupId;
    // Going from group 3 to 7, a handler is passed 3 and 7 and already reads 7 from GroupId().
    m_groupId = groupId;
    FireEvent(OnGroupChange, this, oldId, groupId);
}

void TServidor::SetStatus(std::int32_t status)
{
    m_status = status;
}

TInstrumento* TServidor::FindInstrument(std::int32_t address) const
{
    // Empty entries are skipped; with two instruments at one address, the first in the list wins.
    for (std::int32_t i = 0; i < Instruments.Count(); ++i) {
        TInstrumento* instrument = Instruments.Get(i);
        if (instrument && instrument->Address == address)
            return instrument;
    }
    return nullptr;
}

std::int32_t TServidor::AddInstrument(TInstrumento* instrument)
{
    if (!instrument || Instruments.IndexOf(instrument) >= 0)
        return -1;
    instrument->Server = this;
    const std::int32_t index = Instruments.AddUnique(instrument);
    FireEvent(OnAddInstrument, this, instrument);
    return index;
}

TInstrumento* TServidor::RemoveInstrument(TInstrumento* instrument)
{
    if (!instrument || Instruments.IndexOf(instrument) < 0)
        return nullptr;
    // The handler still finds the instrument in the list with its Server set; both are undone only
    // afterwards.
    FireEvent(OnRemoveInstrument, this, instrument);
    instrument->Server = nullptr;
    return Instruments.Extract(instrument);
}

void TServidor::SetImageIndex(std::int32_t image)
{
    if (TreeNode) {
        TreeNode->setData(0, ImageIndexRole, image);
        TreeNode->setData(0, SelectedImageIndexRole, image);
    }
    if (Panel)
        Panel->SetCaptionImageIndex(image);
}

void TServidor::LinkConnected()
{
    SetStatus(1);
    FireEvent(OnConnect, this);
}

void TServidor::LinkLost()
{
    if (m_closing)
        return;
    Disconnect();
    FireEvent(OnConnectionLost, this);
}

void TServidor::ShowLinkError(const std::exception& error)
{
    const TbsSkinMessage& box = SkinMessageBox();
    box.MessageDlg(error.what(), Name, mtError, {mbOK});
}

void TServidor::LinkTerminated()
{
    // LinkLost and Disconnect leave the closing flag set, so this acts only when the thread ended
    // without either.
    if (!m_closing)
        Disconnect();
}
