// The viewer's preference records: defaults, copies and comparison, and the
// round trip through the settings store, read back with the sqlite3 shell.
#include "core/UConfiguracao.h"
#include "core/qvSqliteStorage.h"
#include "tests/core/IsolatedFolders.h"
#include "ui/DadosConfigViewer.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Gives each test its own database file in a temporary folder. The tests write through the store
// and read the same file back through a separate sqlite3 process, so checks on the rows do not
// rest on the code under test.
class PreferencesTest : public IsolatedFoldersTest {
protected:
    void SetUp() override
    {
        IsolatedFoldersTest::SetUp();
        file = dir.File("cfViewer.db");
        store.SetDatabaseName(file);
        // The three records keep their rows in sub-paths below this one, such as Configs\Sonoro.
        // Load and Save start from it and must leave the store on it again.
        store.SetSubPath("Configs");
    }
    // Returns the shell's standard output with its closing line feed, which is why the expected
    // values end in "\n". A non-zero exit is recorded as a failure, but the test goes on with
    // whatever was printed.
    std::string Shell(const std::string& sql)
    {
        QByteArray out;
        EXPECT_EQ(test::RunProgram(QStringLiteral("sqlite3"), {QString::fromStdString(file), QString::fromStdString(sql)},
                                   {}, &out),
                  0);
        return out.toStdString();
    }
    // The values differ from the defaults checked in the first test, so a field that Save, Load or
    // Assign drops shows up in Equals.
    static void Fill(TDadosConfigViewer& preferences)
    {
        preferences.Sonoro->NomeArquivo = "sirene.wav";
        preferences.Sonoro->EmitirSom = true;
        preferences.Sonoro->TempoEmitirNovamente = 12;
        preferences.Sonoro->TempoDuracaoArq = 2.75;
        // The explicit length keeps the NUL at index 4; without it the string would end after
        // "RIFF", with 4 bytes instead of 11.
        preferences.Sonoro->ArqAudio->WriteText(std::string("RIFF\0\x01\x02WAVE", 11));
        TcfgEnvioEmail& mail = *preferences.EnvioEmail;
        mail.TipoEnvio = 1;
        // \xE3 is a single Windows-1252 byte, so the name also tests text outside ASCII.
        mail.RemetenteNome = "Jo\xE3o";
        mail.RemetenteEmail = "joao@example.com";
        mail.ServidorSMTP = "smtp.example.com";
        mail.PortaSMTP = 587;
        mail.RequerLogin = true;
        mail.Usuario = "joao";
        mail.Senha = "s3gredo!";
        mail.UsarSSL = true;
        mail.ClienteMAPI = "Thunderbird";
        preferences.PluginSMS->PluginPadrao = "{NULLSEND}";
    }

    // Members are destroyed in reverse order, so the folder object outlives the store whose
    // database lies in it.
    test::TempDir dir;
    std::string file;
    TqvSqliteStorage store;
};

} // namespace

TEST_F(PreferencesTest, AFreshStoreGivesTheDefaults)
{
    TDadosConfigViewer preferences;
    preferences.Load(store);
    EXPECT_FALSE(preferences.Sonoro->EmitirSom);
    EXPECT_EQ(preferences.Sonoro->TempoEmitirNovamente, 5);
    EXPECT_EQ(preferences.Sonoro->TempoDuracaoArq, 0.0);
    EXPECT_EQ(preferences.Sonoro->ArqAudio->Size(), 0);
    EXPECT_EQ(preferences.Sonoro->NomeArquivo, "");
    EXPECT_EQ(preferences.EnvioEmail->TipoEnvio, 0);
    EXPECT_EQ(preferences.EnvioEmail->PortaSMTP, 25);
    EXPECT_FALSE(preferences.EnvioEmail->RequerLogin);
    EXPECT_FALSE(preferences.EnvioEmail->UsarSSL);
    EXPECT_EQ(preferences.EnvioEmail->ClienteMAPI, "");
    EXPECT_EQ(preferences.EnvioEmail->Senha, "");
    EXPECT_EQ(preferences.PluginSMS->PluginPadrao, "");
    EXPECT_EQ(store.SubPath(), "Configs");
    TDadosConfigViewer fresh;
    // Also covers fields not listed above, such as Usuario: what Load gives without rows must
    // match what the constructor sets.
    EXPECT_TRUE(preferences.Equals(fresh));
}

TEST_F(PreferencesTest, SavedPreferencesComeBackWithThePasswordEnciphered)
{
    TDadosConfigViewer saved;
    Fill(saved);
    saved.Save(store);
    EXPECT_EQ(store.SubPath(), "Configs");

    TDadosConfigViewer loaded;
    loaded.Load(store);
    EXPECT_TRUE(loaded.Equals(saved));
    EXPECT_EQ(loaded.EnvioEmail->Senha, "s3gredo!");
    // Load has to rewind the sound, so that whoever reads it next starts at the first byte.
    EXPECT_EQ(loaded.Sonoro->ArqAudio->Position(), 0);
    EXPECT_EQ(loaded.Sonoro->ArqAudio->Bytes(), std::string("RIFF\0\x01\x02WAVE", 11));

    // The rows as another reader sees them; the password never in clear.
    EXPECT_EQ(Shell("select VALUE from REGISTERS where SUBPATH='Configs\\Sonoro' and FIELD='TempoDuracaoArq';"),
              "2.75\n");
    // A true flag is stored as 1. The doubled backslash is C++ escaping; the SQL text holds one,
    // which SQLite takes literally.
    EXPECT_EQ(Shell("select VALUE from REGISTERS where SUBPATH='Configs\\EnvioEmail' and FIELD='UsarSSL';"), "1\n");
    EXPECT_EQ(Shell("select VALUE from REGISTERS where SUBPATH='Configs\\PluginSMS' and FIELD='PluginPadrao';"),
              "{NULLSEND}\n");
    const std::string stored =
        Shell("select VALUE from REGISTERS where SUBPATH='Configs\\EnvioEmail' and FIELD='Senha';");
    // This comparison needs the cipher to give the same text each time for the same password.
    EXPECT_EQ(stored, EncryptStoredText("s3gredo!") + "\n");
    // Searches the values of every sub-path and field, so a clear copy under another name would
    // count too.
    EXPECT_EQ(Shell("select count(*) from REGISTERS where VALUE like '%s3gredo%';"), "0\n");
    // For a blob, SQLite's length counts bytes, so 11 shows that the NUL did not cut the sound
    // short.
    EXPECT_EQ(Shell("select length(VALUE) from REGISTERS_BLOB where FIELD='ArqAudio';"), "11\n");
}

TEST_F(PreferencesTest, AnEmptySoundRemovesTheStoredOneAndAPlainOldPasswordStillReads)
{
    TDadosConfigViewer saved;
    Fill(saved);
    saved.Save(store);
    // Only the sound is emptied; the second Save must delete its row, or the next Load would bring
    // the old sound back.
    saved.Sonoro->ArqAudio->Clear();
    saved.Save(store);
    EXPECT_EQ(Shell("select count(*) from REGISTERS_BLOB;"), "0\n");
    TDadosConfigViewer loaded;
    loaded.Load(store);
    EXPECT_EQ(loaded.Sonoro->ArqAudio->Size(), 0);

    // Passwords an older installation stored in plain, Base64-looking or not.
    for (const std::string plain : {"senha antiga", "abcd1234", "QUJDRA=="}) {
        store.SetSubPath("Configs\\EnvioEmail");
        // Writes the row directly and so bypasses the enciphering in Save. The last two passwords
        // have eight characters and fit Base64's alphabet and padding, so looking like Base64 must
        // not be enough for Load to treat a value as enciphered.
        store.WriteString("Senha", plain);
        store.SetSubPath("Configs");
        loaded.Load(store);
        EXPECT_EQ(loaded.EnvioEmail->Senha, plain);
    }
}

TEST_F(PreferencesTest, OneDifferenceMakesTheWholeUnequalAndAssignCopiesIt)
{
    TDadosConfigViewer base;
    Fill(base);
    // Each entry changes one thing, and together they touch every field that Fill sets. Several
    // differ only in letter case, and 2.7500001 against 2.75 shows that the duration is compared
    // without a tolerance.
    const std::function<void(TDadosConfigViewer&)> changes[] = {
        [](TDadosConfigViewer& p) { p.Sonoro->ArqAudio->SetPosition(3); p.Sonoro->ArqAudio->WriteText("X"); },
        [](TDadosConfigViewer& p) { p.Sonoro->ArqAudio->WriteText("!"); },
        [](TDadosConfigViewer& p) { p.Sonoro->NomeArquivo = "Sirene.wav"; },
        [](TDadosConfigViewer& p) { p.Sonoro->EmitirSom = false; },
        [](TDadosConfigViewer& p) { p.Sonoro->TempoEmitirNovamente = 13; },
        [](TDadosConfigViewer& p) { p.Sonoro->TempoDuracaoArq = 2.7500001; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->TipoEnvio = 0; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->RemetenteNome = "JO\xC3O"; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->RemetenteEmail = "Joao@example.com"; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->ServidorSMTP = "smtp.example.org"; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->PortaSMTP = 465; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->RequerLogin = false; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->Usuario = "Joao"; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->Senha = "S3gredo!"; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->UsarSSL = false; },
        [](TDadosConfigViewer& p) { p.EnvioEmail->ClienteMAPI = "thunderbird"; },
        [](TDadosConfigViewer& p) { p.PluginSMS->PluginPadrao = "{nullsend}"; },
    };
    int n = 0;
    for (const auto& change : changes) {
        // A new copy for each entry keeps the changes from adding up.
        TDadosConfigViewer copy;
        copy.Assign(base);
        // Stops the test if the copy already differs, since the inequality checked below would
        // then prove nothing. The number printed is the entry's index, counted from 0.
        ASSERT_TRUE(copy.Equals(base)) << n;
        change(copy);
        EXPECT_FALSE(copy.Equals(base)) << n;
        EXPECT_FALSE(base.Equals(copy)) << n;
        ++n;
    }
    // The copy is a copy: changing it leaves the original.
    TDadosConfigViewer copy;
    copy.Assign(base);
    // The sound is held through a pointer, so an Assign that copied the pointer would empty the
    // original here.
    copy.Sonoro->ArqAudio->Clear();
    EXPECT_EQ(base.Sonoro->ArqAudio->Size(), 11);
}

// Values are stored as text, so a row can hold something that is no number. Such a row must count
// as absent and must not make Load fail.
TEST_F(PreferencesTest, ValuesThatDoNotConvertKeepTheDefaults)
{
    store.SetSubPath("Configs\\Sonoro");
    store.WriteString("TempoEmitirNovamente", "cinco");
    // The stored form uses a decimal point, as in 2.75; a comma makes the whole value unusable,
    // and it is not read as 1.
    store.WriteString("TempoDuracaoArq", "1,5");
    store.WriteString("EmitirSom", "sim");
    store.SetSubPath("Configs");
    TDadosConfigViewer preferences;
    preferences.Load(store);
    EXPECT_EQ(preferences.Sonoro->TempoEmitirNovamente, 5);
    EXPECT_EQ(preferences.Sonoro->TempoDuracaoArq, 0.0);
    EXPECT_FALSE(preferences.Sonoro->EmitirSom);
    // A failed conversion must not leave the store in the sub-path where it happened.
    EXPECT_EQ(store.SubPath(), "Configs");
}
