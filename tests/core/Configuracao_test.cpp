// The data file's administrator settings and the stored form of its
// passwords, the latter checked against the openssl program.
#include "cipher/LbCipher.h"
#include "cipher/LbClass.h"
#include "core/Geral.h"
#include "core/UConfiguracao.h"
#include "core/qvSqliteStorage.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "tests/core/DataFileSupport.h"

#include <QStringList>

#include <cstdio>

using namespace datafile;

namespace {

// Typed out here and not taken from the program, so a different default pass phrase in the program
// makes the comparison with openssl fail.
const char* const kDefaultPassPhrase = "4C08A26958549F8F1EBFFB4C7BDCC007";

// The stored form as OpenSSL makes it: AES-128 in ECB order without padding
// over the text laid out by hand (whole blocks, then a last block of the rest,
// zeros and the count of the rest in its last byte), then Base64.
std::string OpensslStoredForm(const std::string& text, const std::string& passPhrase)
{
    // The 16 key bytes come from the program's own GenerateLMDKeyA. openssl therefore checks the
    // cipher, the block layout and the Base64, but not how the pass phrase becomes a key.
    std::string key(16, '\0');
    GenerateLMDKeyA(key.data(), 16, passPhrase);
    std::string hexKey;
    for (const char c : key) {
        char pair[3];
        // The cast keeps a byte above 7F at two digits. Where char is signed, E7 would otherwise
        // print as ffffffe7 and be cut to ff by the three-byte buffer.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hexKey += pair;
    }
    // Integer division rounds down to whole blocks: 5 bytes give 0, 16 give 16 and 41 give 32 with
    // a rest of 9.
    const std::size_t whole = text.size() / 16 * 16;
    std::string last(16, '\0');
    // The count replaced equals the length put in, so last stays 16 bytes long. "admin" becomes
    // its five letters, ten zeros and the byte 5; a text of exactly 16 bytes gets a further block
    // of zeros whose count is 0.
    last.replace(0, text.size() - whole, text.substr(whole));
    last[15] = static_cast<char>(text.size() - whole);

    QByteArray enciphered, base64, error;
    // EXPECT and not ASSERT, because the fatal macros can only be used in functions returning
    // void. A failed run marks the test as failed and the function still returns.
    EXPECT_EQ(test::RunProgram(QStringLiteral("openssl"),
                               {QStringLiteral("enc"), QStringLiteral("-aes-128-ecb"), QStringLiteral("-nopad"),
                                QStringLiteral("-K"), QString::fromStdString(hexKey)},
                               Bytes(text.substr(0, whole) + last), &enciphered, &error),
              0)
        << error.toStdString();
    // With -A openssl writes the Base64 on one line without a line end, which the exact comparison
    // needs.
    EXPECT_EQ(test::RunProgram(QStringLiteral("openssl"), {QStringLiteral("base64"), QStringLiteral("-A")},
                               enciphered, &base64, &error),
              0)
        << error.toStdString();
    return base64.toStdString();
}

// A machine-wide setting of the program for the test's lifetime.
class MachineSetting {
public:
    MachineSetting(const char* name, const QVariant& value)
        : m_key(RegistryGroupPath(std::string(kViewerKey) + "\\" + name))
    {
        OpenRegistry(RegistryRoot::LocalMachine)->setValue(m_key, value);
    }
    // Removes the value and restores nothing, so use it only for settings that are absent before
    // the test. The key is built once in the constructor so that both ends address the same entry.
    ~MachineSetting() { OpenRegistry(RegistryRoot::LocalMachine)->remove(m_key); }

private:
    QString m_key;
};

class ConfiguracaoTest : public DataFileTest {
protected:
    // Each test of this fixture starts with an open data file, reached through db by the classes
    // and through path by Shell and FileBytes.
    void SetUp() override { OpenFile(); }
};

} // namespace

TEST(StoredText, IsOpensslsCipherUnderTheDefaultPassPhrase)
{
    // The lengths cover a short text, one with blanks at both ends that must survive, exactly one
    // block, and two blocks with a rest of 9 that ends in bytes above 7F.
    for (const std::string& text : {std::string("admin"), std::string(" s3nh@ d'ouro "), std::string(16, 'p'),
                                    std::string("supervisor@frigorifico-d-oeste.example \xE7\xE3")}) {
        const std::string stored = EncryptStoredText(text);
        EXPECT_EQ(stored, OpensslStoredForm(text, kDefaultPassPhrase)) << text;
        // The cipher text is one block longer than the whole blocks of the text, and Base64 makes
        // four characters of each started group of three bytes. "admin" gives 16 bytes and 24
        // characters, the sixteen p's give 32 bytes and 44 characters.
        EXPECT_EQ(stored.size(), 4 * ((16 * (text.size() / 16 + 1) + 2) / 3));
        EXPECT_EQ(EncryptStoredText(text), stored); // always the same form
        EXPECT_EQ(DecryptStoredText(stored), text);
    }
}

TEST(StoredText, KeepsWhatIsNoStoredForm)
{
    // The last two are valid Base64 but decode to 3 and 8 bytes, less than one cipher block, so
    // they count as plain text too.
    for (const std::string& text : {std::string(), std::string("   "), std::string("a plain password"),
                                    std::string("word"), std::string("QUJDREVGR0g=")})
        EXPECT_EQ(DecryptStoredText(text), text);
    EXPECT_EQ(EncryptStoredText(""), "");
    // A text of nothing but white space is stored as it is, while blanks around other characters
    // are enciphered with them.
    EXPECT_EQ(EncryptStoredText(" \t "), " \t ");

    // Texts in the Base64 range that the cipher accepts (one final block in
    // sixteen passes its count check under a wrong key) but that are no stored
    // form: they come back unchanged, not as noise.
    TLbRijndael cipher;
    // The cipher is called directly because DecryptStoredText returns the same text whether the
    // cipher refused it or its result was thrown away. Only candidates the cipher accepts exercise
    // the second way.
    cipher.SetKeySize(ks128);
    cipher.GenerateKey(kDefaultPassPhrase);
    int found = 0;
    // At one hit in sixteen, three hits take about 48 tries on average, well within 400. The texts
    // are fixed, so each run tries the same candidates.
    for (int i = 0; i < 400 && found < 3; ++i) {
        // These texts fit one block, whose 24 characters end in two padding signs. Putting ZZ in
        // their place leaves 24 valid Base64 characters that decode to 18 bytes, which is no whole
        // number of blocks.
        const std::string candidate = EncryptStoredText("other " + std::to_string(i)).substr(0, 22) + "ZZ";
        std::string noise;
        try {
            noise = cipher.DecryptString(candidate);
        } catch (const Exception&) {
            continue;
        }
        ++found;
        EXPECT_EQ(DecryptStoredText(candidate), candidate);
    }
    // Without a hit the loop would pass having checked nothing.
    EXPECT_GT(found, 0);
}

TEST(StoredText, FollowsThePassPhraseSetting)
{
    // Must be made before the setting exists; the setting takes effect on the very next call.
    const std::string underDefault = EncryptStoredText("admin");
    const MachineSetting phrase("StoredDataPassPhrase", QStringLiteral("another phrase"));
    EXPECT_EQ(EncryptStoredText("admin"), OpensslStoredForm("admin", "another phrase"));
    EXPECT_NE(EncryptStoredText("admin"), underDefault);
    EXPECT_EQ(DecryptStoredText(underDefault), underDefault); // read only under the default
}

TEST_F(ConfiguracaoTest, AFreshFileLoadsTheRowAndTheDefaults)
{
    TConfiguracao settings(db.get());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.Versao, 8);
    EXPECT_EQ(settings.AdmName, "");
    EXPECT_EQ(settings.AdmPassword, "");
    EXPECT_FALSE(settings.PwToClose);
    EXPECT_FALSE(settings.WaitGprs);
    EXPECT_EQ(settings.GprsPort, 5009);

    // The constructor reads this setting, as DefaultUseGprs is already 1 before Load. A second
    // object is therefore needed, and its Load falls back on the default because the file holds no
    // WaitGprs yet.
    const MachineSetting useGprs("DefaultUseGPRS", 1);
    TConfiguracao withDefault(db.get());
    EXPECT_EQ(withDefault.DefaultUseGprs, 1);
    ASSERT_TRUE(withDefault.Load());
    EXPECT_TRUE(withDefault.WaitGprs);
}

TEST_F(ConfiguracaoTest, SavedSettingsComeBackAndLiveInBothPlaces)
{
    TConfiguracao settings(db.get());
    ASSERT_TRUE(settings.Load());
    // The quote and the byte above 7F must pass through the SQL unharmed. The name is stored in
    // the clear, while the caller enciphers e-mail and password before assigning them; Save writes
    // the fields as they stand.
    settings.AdmName = "Jo\xE3o d'Avila";
    settings.AdmEmail = EncryptStoredText("joao@example.com");
    settings.AdmPassword = EncryptStoredText("s3nh@");
    settings.PwToClose = true;
    settings.WaitGprs = true;
    settings.GprsPort = 6010;
    ASSERT_TRUE(settings.Save());

    // The row has no columns for WaitGprs and GprsPort, which live in the section table alone.
    EXPECT_EQ(Shell(path, "select * from configuracao;"), "8|Jo\xE3o d'Avila|" + EncryptStoredText("joao@example.com") +
                                                             "|" + EncryptStoredText("s3nh@") + "|1\n");
    // Ordering by rowid makes the expected text follow the order in which Save inserts the
    // entries.
    EXPECT_EQ(Shell(path, "select Session, Name, Value from config_storage_blob order by rowid;"),
              "CONFIGS|versao|8\nCONFIGS|adm_name|Jo\xE3o d'Avila\nCONFIGS|adm_email|" +
                  EncryptStoredText("joao@example.com") + "\nCONFIGS|adm_password|" + EncryptStoredText("s3nh@") +
                  "\nCONFIGS|pw_to_close|1\nCONFIGS|WaitGprs|1\nCONFIGS|GprsPort|6010\n");
    // Searches the raw file, so clear text left anywhere in it would be found, not just in the two
    // tables.
    const std::string bytes = FileBytes(path);
    EXPECT_EQ(bytes.find("s3nh@"), std::string::npos);
    EXPECT_EQ(bytes.find("joao@"), std::string::npos);

    TConfiguracao loaded(db.get());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.AdmName, settings.AdmName);
    EXPECT_EQ(loaded.AdmEmail, settings.AdmEmail);
    EXPECT_EQ(loaded.AdmPassword, settings.AdmPassword);
    EXPECT_TRUE(loaded.PwToClose);
    EXPECT_TRUE(loaded.WaitGprs);
    EXPECT_EQ(loaded.GprsPort, 6010);

    // A section value that is no number reads as the default.
    Shell(path, "update config_storage_blob set Value = 'x' where Name = 'GprsPort';");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GprsPort, 5009);

    // Other sections (the main window's layout).
    loaded.WriteInteger("main", "Width", 1024);
    EXPECT_EQ(loaded.ReadInteger("main", "Width", 0), 1024);
    EXPECT_EQ(loaded.ReadString("main", "Missing", "def"), "def");
}

TEST_F(ConfiguracaoTest, TheTemporaryPasswordWorksUntilTheFileIsClosed)
{
    TConfiguracao settings(db.get());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetTemporaryPassword(), "");
    EXPECT_TRUE(settings.CheckPassword("")); // no password set
    settings.AdmPassword = EncryptStoredText("s3nh@");
    ASSERT_TRUE(settings.Save());
    // The temporary password is empty at this point as well, so an empty one must not count as a
    // match for empty input.
    EXPECT_FALSE(settings.CheckPassword(""));

    // Written to the file at once and enciphered, without Save.
    settings.SetTemporaryPassword("K7Q2ZP0A");
    EXPECT_EQ(settings.GetTemporaryPassword(), "K7Q2ZP0A");
    EXPECT_EQ(Shell(path, "select Value from config_storage_blob where Name = 'senhaprovisoria';"),
              EncryptStoredText("K7Q2ZP0A") + "\n");
    EXPECT_EQ(FileBytes(path).find("K7Q2ZP0A"), std::string::npos);
    // Both passwords are valid side by side, and the comparison is exact: another letter case or a
    // trailing blank is refused.
    for (const auto& [typed, right] : {std::pair{"K7Q2ZP0A", true}, {"s3nh@", true}, {"k7q2zp0a", false},
                                       {"", false}, {"s3nh@ ", false}})
        EXPECT_EQ(settings.CheckPassword(typed), right) << typed;

    // The code the main window mails is drawn from the system's random source.
    const std::string code = RandomCode(8);
    settings.SetTemporaryPassword(code);
    EXPECT_TRUE(settings.CheckPassword(code));
    EXPECT_EQ(settings.GetTemporaryPassword(), code);

    // What the main window writes when it closes the file.
    settings.WriteString("CONFIGS", "senhaprovisoria", "");
    // settings still holds a plain pointer to the data file destroyed here, so ManipulaDados must
    // be set again before the next call that uses it.
    db.reset();
    OpenFile();
    settings.ManipulaDados = db.get();
    ASSERT_TRUE(settings.Load());
    EXPECT_FALSE(settings.CheckPassword("K7Q2ZP0A"));
    EXPECT_TRUE(settings.CheckPassword("s3nh@"));
    EXPECT_EQ(settings.GetTemporaryPassword(), "");
}

TEST_F(ConfiguracaoTest, CopiesAreEditedApartAndAssignedBack)
{
    TConfiguracao main(db.get());
    ASSERT_TRUE(main.Load());
    // The copy has its own values but shares the data file. Its Save changes the file, while main
    // keeps its old values until Assign.
    TConfiguracao copy(main);
    EXPECT_EQ(copy.ManipulaDados, db.get());
    copy.AdmName = "Outro";
    copy.GprsPort = 7000;
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ(main.AdmName, "");
    main.Assign(&copy);
    EXPECT_EQ(main.AdmName, "Outro");
    EXPECT_EQ(main.GprsPort, 7000);

    const TPersistent other;
    // Caught by hand because the message, which names both classes, is checked too.
    try {
        main.Assign(&other);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TPersistent to a TConfiguracao");
    }
}

TEST_F(ConfiguracaoTest, AFailedLoadKeepsTheValues)
{
    TConfiguracao settings(db.get());
    ASSERT_TRUE(settings.Load());
    settings.AdmName = "kept";
    // Takes away the table that both Load and Save need, which makes each of them return false.
    Shell(path, "alter table configuracao rename to configuracao_old;");
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.AdmName, "kept");
    EXPECT_FALSE(settings.Save());
    // The fresh file had no section entries, so a count of 0 shows that a failed Save does not
    // leave the settings in one place only.
    EXPECT_EQ(Shell(path, "select count(*) from config_storage_blob;"), "0\n");
    EXPECT_EQ(boxes.Boxes.size(), 2u); // both failures shown
}

TEST(ConfiguracaoUnbound, RaisesForTheFileAndDefaultsTheSections)
{
    TConfiguracao settings(nullptr);
    const std::function<void()> calls[] = {
        [&] { (void)settings.Load(); },
        [&] { (void)settings.Save(); },
        [&] { settings.SetTemporaryPassword("x"); },
        [&] { (void)settings.GetTemporaryPassword(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Unlike FAIL this does not leave the test, so the remaining calls are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidPointer& e) {
            EXPECT_STREQ(e.what(), "Parameter 'ManipulaDados' must be defined.");
        }
    }
    // Without a data file the section calls do not raise: reads return the default given and the
    // write is dropped, so the "1" below is not seen again.
    EXPECT_EQ(settings.ReadInteger("main", "Top", 12), 12);
    settings.WriteString("main", "Top", "1");
    EXPECT_EQ(settings.ReadString("main", "Top", "none"), "none");

    // A machine setting that is no number raises in the constructor, whereas a bad section value
    // in the file silently reads as its default.
    const MachineSetting bad("DefaultUseGPRS", QStringLiteral("yes"));
    EXPECT_THROW(TConfiguracao{nullptr}, EConvertError);
}
