#pragma once

// What the data-file tests share: the main window's rows of the data file's
// messages, the sqlite3 shell as an independent reader and writer of files,
// and a temporary data file opened with a recorded message service.

#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/SkinMessage.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QtGlobal>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace datafile {

inline const LanguageTable kMessages[] = {
    {{"SERVIDOR_J\xC1_EXISTE", "J\xE1 existe um servidor com este nome", "There is already a server with this name",
      "Ya existe un servidor con este nombre", "Il existe d\xE9j\xE0 un serveur ayant ce nom"}},
    {{"GRUPO_J\xC1_EXISTE", "J\xE1 existe um grupo com este nome", "There is already a group with this name",
      "Ya existe un grupo con este nombre", "Il existe d\xE9j\xE0 un groupe ayant ce nom"}},
    {{"IP_J\xC1_EXISTE", "J\xE1 existe um servidor com o IP e Porta informados",
      "A server containing the IP and Port informed already exists",
      "Ya existe un servidor con el IP y Puerta informados", "Il existe d\xE9j\xE0 un serveur ayant l\x92IP et la Porte saisies"}},
    {{"PHONE_J\xC1_EXISTE", "J\xE1 existe um servidor com o n\xFAmero de telefone informado",
      "A server containing the phone number informed already exists",
      "Ya existe un servidor con el n\xFAmero de tel\xE9" "fono informado",
      "Il existe d\xE9j\xE0 un serveur avec le num\xE9ro de t\xE9l\xE9phone inform\xE9s"}},
    {{"LINHAS_IGNORADAS", "Linhas do arquivo de dados que n\xE3o puderam ser lidas foram ignoradas:",
      "Rows of the data file that could not be read were skipped:",
      "Se ignoraron filas del archivo de datos que no se pudieron leer:",
      "Des lignes du fichier de donn\xE9" "es qui n\x92" "ont pas pu \xEAtre lues ont \xE9t\xE9 ignor\xE9" "es :"}},
    {{"VERSAO_DB_MAIOR",
      "Aten\xE7\xE3o!!\n\n Este arquivo de dados foi criado por um Tavrol Viewer mais atualizado. \xC9 sugerido que "
      "atualize o seu programa.",
      "Warning!!\n\n This data file was created on a more recent version of Tavrol Viewer. Please update your "
      "software.",
      "\xA1" "Atenci\xF3n!!\n\n Este archivo de datos fue creado por un Tavrol Viewer m\xE1s actualizado. Sugerimos "
      "que actualice su programa.",
      "Attention!!\n\n Ce fichier de donn\xE9" "es a \xE9t\xE9 cr\xE9\xE9 par une version plus r\xE9" "cente de "
      "Tavrol Viewer. Vous devriez actualiser votre programme."}},
};

inline QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs SQL (or dot commands) in the sqlite3 shell on the file; its output.
inline std::string Shell(const std::string& file, const std::string& sql)
{
    QByteArray out, error;
    const int code = test::RunProgram(QStringLiteral("sqlite3"), {QString::fromStdString(file)}, Bytes(sql), &out,
                                      &error);
    EXPECT_EQ(code, 0) << error.toStdString();
    return out.toStdString();
}

inline std::string FileBytes(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return std::string(all.constData(), static_cast<std::size_t>(all.size()));
}

// The text sqlite_master keeps of a create statement of the schema.
inline std::string Stored(const std::string& createStatement)
{
    std::string text = "CREATE TABLE" + createStatement.substr(std::string("create table").size());
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    return text;
}

// The lines the data file logs while the recorder lives (one at a time).
class LogRecorder {
public:
    LogRecorder() : m_previous(qInstallMessageHandler(&Record)) { Recorded().clear(); }
    ~LogRecorder() { qInstallMessageHandler(m_previous); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    std::vector<std::string> Lines() const { return Recorded(); }

private:
    static std::vector<std::string>& Recorded()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && std::string(context.category) == "tavrol.datafile")
            Recorded().push_back(text.toStdString());
    }
    QtMessageHandler m_previous;
};

// A data file in a fresh folder, with every message box recorded (the error
// boxes the data file shows have nobody to answer them).
class DataFileTest : public ::testing::Test {
protected:
    DataFileTest() : language(kMessages, static_cast<std::int32_t>(std::size(kMessages)), 2) {}

    // A new object on the file, opened; fails the test when Open fails.
    void OpenFile()
    {
        db = std::make_unique<TManipulaDadosDB>(&language);
        ASSERT_TRUE(db->Open(path)) << db->GetLastError();
    }

    test::TempDir dir;
    std::string path = dir.File("sites.vwr");
    Language language;
    TMessageScript boxes;
    std::unique_ptr<TManipulaDadosDB> db;
};

} // namespace datafile
