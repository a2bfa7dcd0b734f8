/*
 * Builds and runs a modal dialog out of small Add helpers that place each control at fixed
 * coordinates and name it. A subclass creates its controls first; Run then applies the skin to
 * whatever controls exist, lifts the window above its owner and blocks in exec() until a button
 * ends the dialog with its own result code. Qt's parent links own the controls, so the returned
 * pointers must not be deleted by hand or used after the window is gone.
 */
#include "plugins/frame/ConfigWindow.h"

#include "platform/DialogOwner.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Stream.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>

TGatewayConfigWindow::TGatewayConfigWindow(const char* className, const std::string& caption, int clientWidth,
                                           int clientHeight)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QString::fromLatin1(className));
    setWindowTitle(ToQString(caption));
    setModal(true);
    setFixedSize(clientWidth, clientHeight);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // Needs the fixed size set above, since rect() supplies the half extent. With an available
    // area of 1920 x 1040 at the origin and a 400 x 300 window, the centres (959, 519) and (199,
    // 149) give a top left corner of (760, 370).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TGatewayConfigWindow::CanShow()
{
    // The cast gives null both without an application object and with a plain QCoreApplication or
    // QGuiApplication, under which widgets cannot be created.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool TGatewayConfigWindow::Run(TMemoryStream& skin)
{
    WearSkin(skin);
    // Made by the plug-in without a parent: it stands above the host's
    // window it is asked from (the preferences) all the same.
    StandAboveDialogOwner(this);
    return exec() == QDialog::Accepted;
}

void TGatewayConfigWindow::WearSkin(TMemoryStream& skin)
{
    // The stream stays with the instance and may be read again for a later window, so loading must
    // not depend on where the last reader stopped.
    skin.SetPosition(0);
    if (!bsCompressedStoredSkin1.LoadFromCompressStream(skin) || !bsCompressedStoredSkin1.ApplyTo(bsSkinData1))
        return;
    setPalette(bsSkinData1.Palette("panel"));
    // The search is recursive and so reaches edits inside group boxes, but a control added after
    // this call keeps the plain palette.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setPalette(bsSkinData1.Palette("edit"));
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setPalette(bsSkinData1.Palette("button"));
}

QGroupBox* TGatewayConfigWindow::AddGroupBox(const char* name, const std::string& caption, int left, int top,
                                             int width, int height)
{
    auto* box = new QGroupBox(ToQString(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, height);
    return box;
}

QLabel* TGatewayConfigWindow::AddLabel(QWidget* parent, const char* name, const std::string& caption, int left,
                                       int top)
{
    auto* label = new QLabel(ToQString(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLabel* TGatewayConfigWindow::AddRequiredMark(QLabel* field, const char* name, int left, int top)
{
    // Both positions are in the coordinates of the shared parent. A label at x 10 with 60 pixels
    // of text ends at 70, so a requested left of 65 becomes 71, while 90 stays 90.
    const int fieldEnd = field->x() + QFontMetrics(field->font()).horizontalAdvance(field->text());
    return AddLabel(field->parentWidget(), name, "*", std::max(left, fieldEnd + 1), top);
}

QLineEdit* TGatewayConfigWindow::AddEdit(QWidget* parent, const char* name, int left, int top, int width,
                                         int height, bool masked)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, height);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* TGatewayConfigWindow::AddButton(const char* name, const std::string& caption, int left, int top,
                                             int result)
{
    auto* button = new QPushButton(ToQString(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 75, 25);
    // In a dialog Qt makes push buttons auto-default, and Enter in an edit field would then click
    // one of them.
    button->setAutoDefault(false);
    // The result becomes the return value of exec(), so a button closes the window as confirmed
    // when it carries QDialog::Accepted.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

namespace {

bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

void TGatewayConfigWindow::OpenLink(const TbsSkinLinkLabel* link)
{
    // The text is checked again at the moment of opening, because openUrl would also hand other
    // schemes, such as file, to the system.
    const QUrl url(link->text());
    if (IsWebAddress(url))
        QDesktopServices::openUrl(url);
}

TbsSkinLinkLabel* TGatewayConfigWindow::AddLink(const char* name, const char* setting, int left, int top, int width,
                                                int height)
{
    const QString address = ToQString(ReadMachineSetting(setting, ""));
    auto* label = new TbsSkinLinkLabel(this);
    label->setText(address);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps any markup in the setting from being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, height);
    label->setCursor(Qt::PointingHandCursor);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    arial.setUnderline(true);
    label->setFont(arial);
    label->setVisible(IsWebAddress(QUrl(address)));
    return label;
}
