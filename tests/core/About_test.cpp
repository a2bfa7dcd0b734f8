/*
 * Tests the About box in its four languages: 1 Portuguese, 2 English, 3 Spanish and 4 French. Each
 * test stores a language in an isolated registry, creates the global module and then opens the
 * box, whose texts, logo and licence agreement must follow that language. The order matters, since
 * the box depends on the module and the module on the stored setting.
 */
#include "core/Geral.h"
#include "core/HelpAbout.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "tests/core/IsolatedFolders.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class AboutTest : public IsolatedFoldersTest {
protected:
    // The module goes first, while the isolated folders it was started with still exist.
    void TearDown() override
    {
        module.reset();
        IsolatedFoldersTest::TearDown();
    }
    void StartWithLanguage(int language)
    {
        const auto machine = OpenRegistry(RegistryRoot::LocalMachine);
        machine->setValue(QStringLiteral("Software/Quorvel/Tavrol/Lang"), language);
        // The setting must be written before the module is created on the next line.
        machine->sync();
        module = std::make_unique<TdmGlobal>();
        dmGlobal = module.get();
    }
    // QPixmap has no comparison by content, but QImage compares pixel by pixel.
    static QImage Picture(const QLabel* label) { return label->pixmap().toImage(); }

    std::unique_ptr<TdmGlobal> module;
};

} // namespace

TEST_F(AboutTest, FrenchTextsWithThePortugueseLogo)
{
    StartWithLanguage(4);
    TSobre box;
    // Taken before the box is shown, so it is the logo the box starts with; French must leave it
    // in place.
    const QImage portuguese = Picture(box.Image2);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("\u00c0 propos de Tavrol"));
    EXPECT_EQ(box.Versao->text(), QStringLiteral("Module Viewer 4.13 - Janvier 2017"));
    EXPECT_EQ(box.Label5->text(), QStringLiteral("D\u00e9velopp\u00e9 par Quorvel Controls"));
    EXPECT_EQ(box.Label6->text(), QStringLiteral("Meilleure visualisation en 800x600 - 96 dpi"));
    EXPECT_EQ(box.VersaoCompilada->text(),
              QStringLiteral("Version compil\u00e9e :") + ToQString(GetFileVersionValue("FileVersion")));
    EXPECT_EQ(box.Label2->text(), QStringLiteral("Tavrol"));
    EXPECT_TRUE(box.lblGerenciadorRemoto->text().isEmpty());
    EXPECT_FALSE(box.Label1->text().isEmpty());
    EXPECT_EQ(Picture(box.Image2), portuguese);
    EXPECT_EQ(box.size(), QSize(534, 416));
    EXPECT_TRUE(box.Contrato->isReadOnly());
    EXPECT_TRUE(box.Contrato->toPlainText().startsWith(QStringLiteral("TAVROL VIEWER - CONTRAT DE LICENCE")))
        << box.Contrato->toPlainText().left(80).toStdString();
}

TEST_F(AboutTest, EnglishAndSpanishShowTheirLogos)
{
    StartWithLanguage(2);
    {
        TSobre box;
        box.show();
        EXPECT_EQ(Picture(box.Image2), Picture(box.LogoING));
        EXPECT_EQ(box.VersaoCompilada->text(),
                  QStringLiteral("Compiled version: ") + ToQString(GetFileVersionValue("FileVersion")));
        EXPECT_TRUE(box.Contrato->toPlainText().startsWith(QStringLiteral("TAVROL VIEWER - END-USER")));
    }
    // Without this, the assignment in StartWithLanguage would build the new module before
    // destroying the old one, and two would exist at once.
    module.reset();
    StartWithLanguage(3);
    TSobre box;
    box.show();
    EXPECT_EQ(Picture(box.Image2), Picture(box.LogoESP));
    EXPECT_NE(Picture(box.LogoESP), Picture(box.LogoING));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Acerca del Tavrol"));
}

TEST_F(AboutTest, AgreementShownAtEveryOpeningAndMissingFileSaidSo)
{
    StartWithLanguage(1);
    for (int opening = 0; opening < 2; ++opening) {
        Sobre = new TSobre;
        Sobre->show();
        EXPECT_TRUE(Sobre->Contrato->toPlainText().startsWith(QStringLiteral("TAVROL VIEWER - CONTRATO DE LICEN\u00c7A")))
            << opening;
        // Deleting the box must also clear the global pointer, or it would be left pointing at
        // freed memory.
        delete Sobre;
        EXPECT_EQ(Sobre, nullptr);
    }
    TSobre box;
    // Set after construction and still effective, because the agreement is loaded when the box is
    // shown.
    box.AgreementFolder = FromQString(dir.Path());
    box.show();
    EXPECT_EQ(box.Contrato->toPlainText(), QStringLiteral("Arquivo de licen\u00e7a n\u00e3o encontrado"));
}

TEST_F(AboutTest, OkAndEscapeCloseWithOk)
{
    StartWithLanguage(1);
    TSobre box;
    box.show();
    // A plain QDialog answers Escape with Rejected; this box must treat it like OK.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
    // Clears the Accepted left by Escape, so that the click has to set it anew.
    box.setResult(QDialog::Rejected);
    box.show();
    box.Button1->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}
