/*
 * Paints the start-up picture in code and shows it behind a version label and a progress bar. The
 * constructor paints one picture for each of four languages, then puts the one that fits the
 * language setting into the visible image. After that, start-up code calls StepProgress, which
 * advances the bar and handles pending events, as no event loop is running yet. A QPixmap needs a
 * QGuiApplication, so the application object has to exist before any of this runs.
 */
#include "ui/Splash.h"

#include "core/Geral.h"
#include "core/HelpAbout.h"
#include "core/UdmGlobal.h"
#include "platform/Image.h"
#include "platform/Label.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <string>

TfrmSplash* frmSplash = nullptr;

QPixmap PaintSplashPicture(std::int32_t languageNumber)
{
    const char* subtitle = "Monitoramento de refrigera\u00e7\u00e3o e climatiza\u00e7\u00e3o";
    std::int32_t logoLanguage = 1;
    switch (languageNumber) {
    case 2:
        subtitle = "Refrigeration and climate-control monitoring";
        logoLanguage = 2;
        break;
    case 3:
        subtitle = "Monitoreo de refrigeraci\u00f3n y climatizaci\u00f3n";
        logoLanguage = 3;
        break;
    case 4:
        // French has a subtitle of its own but stays on logo 1, the default.
        subtitle = "Surveillance de la r\u00e9frig\u00e9ration et de la climatisation";
        break;
    default:
        break;
    }
    QPixmap picture(500, 295);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 295);
    background.setColorAt(0, QColor(12, 140, 110));
    background.setColorAt(1, QColor(6, 80, 66));
    painter.fillRect(picture.rect(), background);
    painter.drawPixmap(20, 16, PaintAboutLogo(logoLanguage));
    QFont product(QStringLiteral("Arial Black"));
    product.setPixelSize(58);
    product.setBold(true);
    product.setItalic(true);
    painter.setFont(product);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 96, 500, 70), Qt::AlignCenter, QStringLiteral("Tavrol"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(14);
    painter.setFont(small);
    painter.setPen(QColor(200, 235, 220));
    painter.drawText(QRectF(0, 215, 500, 24), Qt::AlignCenter, QString::fromUtf8(subtitle));
    return picture;
}

namespace {

TImage* MakeImage(QWidget* form, const char* name, std::int32_t language, bool visible)
{
    auto* image = new TImage(form);
    image->setParent(form);
    image->setObjectName(QString::fromLatin1(name));
    image->move(0, 0);
    image->SetAutoSize(true);
    image->SetPicture(PaintSplashPicture(language));
    image->setVisible(visible);
    return image;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmSplash"));
    // No border, above the other windows; the drop shadow of the original
    // window class is the window manager's business here.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window is one row shorter than the 295-row picture, so the picture's last row is cut
    // off.
    setFixedSize(500, 294);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = MakeImage(this, "Image1", 1, true);
    // These three stay hidden and only hold pictures; the switch below hands one of them to Image1
    // when its language is set.
    LogoING = MakeImage(this, "LogoING", 2, false);
    LogoESP = MakeImage(this, "LogoESP", 3, false);
    LogoFRA = MakeImage(this, "LogoFRA", 4, false);

    lblVersao = new TLabel(this);
    lblVersao->setParent(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->SetAutoSize(false);
    lblVersao->setGeometry(102, 164, 297, 35);
    lblVersao->SetAlignment(TAlignment::taCenter);
    lblVersao->SetTransparent(true);
    lblVersao->Font().SetName("Arial");
    lblVersao->Font().SetHeight(-25);
    lblVersao->Font().SetColor(Qt::white);
    lblVersao->Font().SetStyles(TFont::fsBold);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(96, 255, 309, 6);
    ProgressBar->setTextVisible(false);
    ProgressBar->setOrientation(Qt::Horizontal);
    // The program entry lowers the maximum to 3 before it shows the window.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid white; background: rgb(6, 107, 89); }"
                                              "QProgressBar::chunk { background: rgb(0, 170, 85); }"));

    // The interface language as the machine-wide setting has it (Portuguese
    // when it is missing, unreadable or 0); the global data module does not
    // exist yet.
    const std::string version = GetFileVersionValue("FileVersion");
    switch (ReadLanguageSetting()) {
    case 2:
        Image1->SetPicture(LogoING->Picture());
        lblVersao->SetCaption("Viewer Module " + version);
        break;
    case 3:
        Image1->SetPicture(LogoESP->Picture());
        // The label is 35 high, so at 180 it ends at 215, where the subtitle's box begins. In the
        // other languages it covers 164 to 199.
        lblVersao->move(lblVersao->x(), 180);
        // The literal is split because a hex escape takes in every hex digit that follows:
        // unsplit, the d of "dulo" would become part of it. The byte F3 is the accented o in
        // Windows-1252.
        lblVersao->SetCaption("M\xF3" "dulo Viewer " + version);
        break;
    case 4:
        Image1->SetPicture(LogoFRA->Picture());
        lblVersao->SetCaption("Module Viewer " + version);
        break;
    default:
        lblVersao->SetCaption("M\xF3" "dulo Viewer " + version);
        break;
    }
    // The images cover the whole window, so the label and the bar have to lie above them.
    lblVersao->raise();
    ProgressBar->raise();

    // On a 1920 x 1080 screen with nothing reserved, the centres are (959, 539) and (249, 146),
    // which puts the window at (710, 393). Without a primary screen it is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::StepProgress()
{
    // QProgressBar ignores a value outside its range, so a step taken at the maximum leaves the
    // bar full.
    ProgressBar->setValue(ProgressBar->value() + 1);
    // Handlers of waiting events run inside this call, possibly before the later start-up objects
    // exist.
    QCoreApplication::processEvents();
}

void TfrmSplash::showEvent(QShowEvent* event)
{
    // The base class goes first; the events handled next can then include the window's first
    // paint, before start-up goes on.
    QWidget::showEvent(event);
    QCoreApplication::processEvents();
}
