/*
 * Paints the maker's logo and runs the About box around it. The constructor lays out the controls
 * at fixed places but leaves the language-dependent texts to showEvent, which translates the box,
 * loads the agreement and centres the dialog. The agreement's file name comes from the language
 * table, so translation has to precede loading.
 */
#include "core/HelpAbout.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/Languages.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtMath>

// The constructor does not set this pointer; the destructor clears it if it points to the box
// being destroyed.
TSobre* Sobre = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    // TranslateForm looks texts up by object name, so renaming a label cuts it off from its
    // translation.
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, height);
    // Plain text keeps markup characters in a translated text from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The number changes only the tagline; any number other than 2 or 3 gets the Portuguese one.
// QPixmap needs the GUI application to exist already.
QPixmap PaintAboutLogo(std::int32_t languageNumber)
{
    QString tagline;
    switch (languageNumber) {
    case 2:
        tagline = QStringLiteral("Control solutions");
        break;
    case 3:
        tagline = QStringLiteral("Soluciones en control");
        break;
    default:
        tagline = QStringLiteral("Solu\u00e7\u00f5es em controle");
        break;
    }
    QPixmap logo(200, 96);
    // A new pixmap's content is undefined, so it is cleared first; the transparency lets the
    // coloured band show through.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark: a white ring with a six-armed frost star inside.
    const QPointF centre(44, 44);
    painter.setPen(QPen(Qt::white, 5));
    // Radius 34 plus half the pen width of 5 reaches 36.5 from the centre, so the ring spans 7.5
    // to 80.5 and stays clear of the text starting at 84.
    painter.drawEllipse(centre, 34, 34);
    painter.setPen(QPen(QColor(170, 230, 200), 3, Qt::SolidLine, Qt::RoundCap));
    for (int arm = 0; arm < 6; ++arm) {
        // The arms stand 60 degrees apart, starting at 90. The sine is negated because y grows
        // downwards: arm 0 ends at (44, 22), straight above the centre.
        const double angle = qDegreesToRadians(60.0 * arm + 90.0);
        const QPointF tip = centre + QPointF(22 * qCos(angle), -22 * qSin(angle));
        painter.drawLine(centre, tip);
        const QPointF mid = centre + QPointF(13 * qCos(angle), -13 * qSin(angle));
        // Two barbs leave each arm 13 pixels out, turned 0.6 radians (about 34 degrees) to either
        // side of its direction.
        for (double side : {-0.6, 0.6}) {
            painter.drawLine(mid, mid + QPointF(7 * qCos(angle + side), -7 * qSin(angle + side)));
        }
    }
    QFont name(QStringLiteral("Arial"));
    // A size in pixels does not follow the screen's DPI, so the text keeps its proportion to the
    // fixed 200 by 96 picture.
    name.setPixelSize(18);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(84, 20, 116, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORVEL"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(QColor(200, 235, 220));
    painter.drawText(QRectF(84, 50, 116, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tagline);
    return logo;
}

TSobre::TSobre(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Sobre"));
    // These flags give a title bar without a close button, leaving OK and Escape as the box's own
    // ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(534, 416);
    // The folder is read here but first used when the box is shown, so a caller can still change
    // it in between.
    AgreementFolder = FromQString(QCoreApplication::applicationDirPath());

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("Panel1"));
    band->setGeometry(0, 0, 534, 120);
    band->setAutoFillBackground(true);
    QPalette green = band->palette();
    green.setColor(QPalette::Window, QColor(6, 107, 89));
    // Child labels inherit this palette, which is what makes the product name white.
    green.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(green);

    Image2 = MakeLabel(band, "Image2", 12, 12, 200, 96);
    Image2->setPixmap(PaintAboutLogo(1));
    Label2 = MakeLabel(band, "Label2", 226, 14, 300, 92);
    QFont product(QStringLiteral("Arial Black"));
    product.setPixelSize(56);
    product.setBold(true);
    product.setItalic(true);
    Label2->setFont(product);
    Label2->setText(QStringLiteral("Tavrol"));

    Versao = MakeLabel(this, "Versao", 20, 130, 494, 20);
    QFont bold = Versao->font();
    bold.setBold(true);
    Versao->setFont(bold);
    Label5 = MakeLabel(this, "Label5", 20, 152, 494, 18);
    Label6 = MakeLabel(this, "Label6", 20, 172, 494, 18);
    VersaoCompilada = MakeLabel(this, "VersaoCompilada", 20, 192, 494, 18);
    lblGerenciadorRemoto = MakeLabel(this, "lblGerenciadorRemoto", 20, 212, 494, 18);

    Contrato = new QTextEdit(this);
    Contrato->setObjectName(QStringLiteral("Contrato"));
    Contrato->setGeometry(20, 234, 494, 126);
    Contrato->setReadOnly(true);
    Contrato->setAcceptRichText(false);
    Contrato->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont agreement(QStringLiteral("Arial"));
    agreement.setPixelSize(14);
    Contrato->setFont(agreement);

    Label1 = MakeLabel(this, "Label1", 20, 366, 400, 36);
    Label1->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(434, 374, 80, 28);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // This label and LogoESP only store pictures for ApplyLanguage to copy into Image2. Without
    // hide they would appear over the band's top left corner with the dialog.
    LogoING = MakeLabel(this, "LogoING", 0, 0, 200, 96);
    LogoING->setPixmap(PaintAboutLogo(2));
    LogoING->hide();
    LogoESP = MakeLabel(this, "LogoESP", 0, 0, 200, 96);
    LogoESP->setPixmap(PaintAboutLogo(3));
    LogoESP->hide();

    // No text is set yet: m_shownLanguage is still 0, so the first ApplyLanguage with a nonzero
    // language number does the translation.
    m_language = std::make_unique<Language>(SobreTable, SobreTableRows, CurrentLanguageNumber());
}

TSobre::~TSobre()
{
    // The test leaves the pointer alone when it already refers to another box.
    if (Sobre == this)
        Sobre = nullptr;
}

void TSobre::reject()
{
    // QDialog also sends a close request from the window system through reject, so that too ends
    // with the Accepted result.
    accept();
}

void TSobre::showEvent(QShowEvent* event)
{
    ApplyLanguage();
    if (!m_agreementLoaded)
        LoadAgreement();
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void TSobre::ApplyLanguage()
{
    const std::int32_t language = CurrentLanguageNumber();
    // False means this language is already shown and the texts below are still in place.
    if (!ApplyFormLanguage(*m_language, m_shownLanguage, language, this, false, true))
        return;
    Versao->setText(ToQString(m_language->Text("VERSAO_VIEWER")));
    // This must follow the translation, which looks up the same key for this label and would
    // otherwise leave its text without the version number.
    VersaoCompilada->setText(ToQString(m_language->Text("VersaoCompilada") + GetFileVersionValue("FileVersion")));
    lblGerenciadorRemoto->setText({});
    if (language == 2)
        Image2->setPixmap(LogoING->pixmap());
    else if (language == 3)
        Image2->setPixmap(LogoESP->pixmap());
}

void TSobre::LoadAgreement()
{
    // Set before the attempt, so a missing file is not looked for again when the same box is shown
    // once more.
    m_agreementLoaded = true;
    // If the table gives no name, the path is the folder itself, which cannot be opened as a file,
    // and the not-found text appears.
    QFile file(ToQString(AddTrailingBackslash(AgreementFolder) + m_language->Text("CONTRATO")));
    if (file.exists() && file.open(QIODevice::ReadOnly))
        Contrato->setPlainText(QString::fromUtf8(file.readAll()));
    else
        Contrato->setPlainText(ToQString(m_language->Text("ARQ_LICENCA_NAO_ENC")));
}
