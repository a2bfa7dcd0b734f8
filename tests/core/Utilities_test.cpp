/*
 * Checks small helper functions by giving them fixed input and comparing the result: padding and
 * formatting of text, socket error codes and their texts, random codes, files kept for their
 * owner, the version value, rounded scaling of numbers and the scaling of a form's controls. The
 * tests share no state and can run in any order. The scaling test uses widget classes declared
 * here with Q_OBJECT, and since they live in a .cpp file, the moc output has to be included at its
 * end.
 */
#include "core/Formata.h"
#include "core/Geral.h"
#include "platform/Vcl.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>

TEST(Utilities, PadTextFillsButNeverCuts)
{
    struct Case {
        const char* text;
        int width;
        // True puts the padding in front of the text, so "7" at width 3 with '0' becomes "007";
        // false puts it behind.
        bool left;
        char pad;
        const char* result;
    };
    // The width is a minimum: 15 digits stay whole at width 12, and a width of 0 or -4 adds
    // nothing.
    const Case cases[] = {
        {"(AUTH)", 12, false, ' ', "(AUTH)      "},
        {"12345", 12, false, ' ', "12345       "},
        {"7", 3, true, '0', "007"},
        {"123456789012345", 12, false, ' ', "123456789012345"},
        {"exact", 5, true, '*', "exact"},
        {"", 2, false, '-', "--"},
        {"x", 0, true, ' ', "x"},
        {"x", -4, true, ' ', "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadText(c.text, c.width, c.left, c.pad), c.result) << c.text << " " << c.width;
}

// The arguments are texts, so %s, %d and %i insert them as they are, and %% gives one percent
// sign. Too few arguments, an unknown conversion such as %x or a lone % at the end raise
// EConvertError.
TEST(Utilities, FormatTextFillsTextArguments)
{
    EXPECT_EQ(FormatText("Temperatura %s", {"1"}), "Temperatura 1");
    EXPECT_EQ(FormatText("%s de %d: 100%%", {"3", "6"}), "3 de 6: 100%");
    // Accented letters are single bytes here, E7 for ç and E3 for ã, and have to come through
    // unchanged.
    EXPECT_EQ(FormatText("Esta\xE7\xE3o %i", {"7"}), "Esta\xE7\xE3o 7");
    EXPECT_EQ(FormatText("sem convers\xE3o", {}), "sem convers\xE3o");
    EXPECT_THROW(FormatText("Sensor %s %s", {"1"}), EConvertError);
    EXPECT_THROW(FormatText("%x", {"1"}), EConvertError);
    EXPECT_THROW(FormatText("fim %", {}), EConvertError);
}

// The delimiter added is a forward slash, whatever the name says. An empty path becomes "/", the
// root folder, so a caller that means the current folder must not pass an empty one.
TEST(Utilities, AddTrailingBackslashEndsWithOneDelimiter)
{
    EXPECT_EQ(AddTrailingBackslash("/opt/tavrol"), "/opt/tavrol/");
    EXPECT_EQ(AddTrailingBackslash("/opt/tavrol/"), "/opt/tavrol/");
    EXPECT_EQ(AddTrailingBackslash(""), "/");
}

TEST(Utilities, WinsockErrorTexts)
{
    EXPECT_EQ(WinsockErrorText(10061), "Connection refused.");
    EXPECT_EQ(WinsockErrorText(6), "Specified event object handle is invalid.");
    EXPECT_EQ(WinsockErrorText(11001), "Host not found.");
    EXPECT_EQ(WinsockErrorText(10092), "Winsock.dll version out of range.");
    EXPECT_EQ(WinsockErrorText(10030), "");
    EXPECT_EQ(WinsockErrorText(0), "");
    // An empty text marks an unknown code, so this counts the codes below 12000 that have one. A
    // text added or dropped changes the 52.
    int known = 0;
    for (int code = 0; code < 12000; ++code)
        known += WinsockErrorText(code).empty() ? 0 : 1;
    EXPECT_EQ(known, 52);
}

TEST(Utilities, SocketErrnoValuesMapToWinsockCodes)
{
    // ENOENT has no socket code and 0 is no error. Both give 0, for which WinsockErrorText()
    // returns an empty text.
    const std::pair<int, int> cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {EHOSTUNREACH, 10065},
        {ENETUNREACH, 10051},  {EADDRINUSE, 10048}, {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036},
        {EPIPE, 10058},        {ENOTCONN, 10057},  {EINTR, 10004},       {ENOMEM, 8},
        {ENOENT, 0},           {0, 0},
    };
    for (const auto& [errnoValue, code] : cases)
        EXPECT_EQ(WinsockCodeFromErrno(errnoValue), code) << errnoValue;
    EXPECT_EQ(WinsockErrorText(WinsockCodeFromErrno(ECONNREFUSED)), "Connection refused.");
}

TEST(Utilities, RandomCodeDrawsLettersAndDigitsEvenly)
{
    // A length of 0 is valid and gives an empty code; a negative one throws.
    EXPECT_EQ(RandomCode(0), "");
    EXPECT_THROW(RandomCode(-1), Exception);
    const QRegularExpression alphabet(QStringLiteral("^[A-Z0-9]{8}$"));
    std::set<std::string> codes;
    int letters = 0;
    int total = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string code = RandomCode(8);
        ASSERT_TRUE(alphabet.match(QString::fromLatin1(code.c_str())).hasMatch()) << code;
        codes.insert(code);
        for (char c : code) {
            // About half are expected to be letters, although letters are 26 of the 36 characters:
            // a draw with equal odds for all 36 would give about 11556 of 16000. So letter or
            // digit has equal odds.
            letters += (c >= 'A' && c <= 'Z') ? 1 : 0;
            ++total;
        }
    }
    // 2000 draws from about 2.8e12 codes do not repeat.
    EXPECT_EQ(codes.size(), 2000u);
    // Half letters: 16000 characters, 6 standard deviations is about 380.
    EXPECT_NEAR(letters, total / 2, 400);
    // Each letter and each digit turns up.
    std::set<char> seen;
    // With even draws inside both kinds, a digit comes up about 800 times and a letter about 308
    // times, so a character missing here is no accident.
    for (const std::string& code : codes)
        seen.insert(code.begin(), code.end());
    EXPECT_EQ(seen.size(), 36u);
}

TEST(Utilities, KeepOwnerOnlyMakesOrTightensAFileAndKeepsItsBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The mask drops the file type and leaves the permission bits. EXPECT_EQ is needed because
    // ASSERT_EQ returns without a value, which does not compile in a lambda that returns one.
    const auto mode = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return info.st_mode & 0777;
    };

    // A file that does not exist is made, empty and with its narrow mode.
    const QString missing = folder.filePath(QStringLiteral("new.db"));
    EXPECT_TRUE(KeepOwnerOnly(missing.toStdString()));
    EXPECT_EQ(mode(missing), 0600u);
    EXPECT_EQ(QFileInfo(missing).size(), 0);

    const QString shared = folder.filePath(QStringLiteral("old.db"));
    QFile file(shared);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    // Mode 0644, so that there is something to take away.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_TRUE(KeepOwnerOnly(shared.toStdString()));
    EXPECT_EQ(mode(shared), 0600u);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));

    // A missing folder is not made; the call reports false.
    EXPECT_FALSE(KeepOwnerOnly(folder.filePath(QStringLiteral("no folder/x.db")).toStdString()));
}

TEST(Utilities, VersionValueOfTheProgram)
{
    // Only the form is checked, so a new version number does not break the test. The name of the
    // value is found in any case, and an unknown one gives an empty text.
    const QRegularExpression fourNumbers(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    EXPECT_TRUE(fourNumbers.match(QString::fromLatin1(GetFileVersionValue("FileVersion").c_str())).hasMatch());
    EXPECT_EQ(GetFileVersionValue("fileversion"), GetFileVersionValue("FileVersion"));
    EXPECT_EQ(GetFileVersionValue("NoSuchValue"), "");
}

TEST(Utilities, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(20, 120, 96), 25);
    EXPECT_EQ(MulDiv(8, 120, 96), 10);
    EXPECT_EQ(MulDiv(9, 120, 96), 11);   // 11.25
    EXPECT_EQ(MulDiv(10, 3, 4), 8);      // 7.5
    EXPECT_EQ(MulDiv(-10, 3, 4), -8);
    EXPECT_EQ(MulDiv(10, -3, 4), -8);
    // A divisor of 0 and a result that does not fit give -1: 2000000000 * 4 is 8000000000, above
    // the int limit of 2147483647. A caller cannot tell this from a true -1.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 4, 1), -1);
}

// Stand-ins for the skin's controls with the properties the scaling reads.
namespace scalefake {

// The MEMBER properties read and write the fields directly, so the test sees in the fields what
// the scaling set by property name.
class TbsSkinComboBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool UseSkinSize MEMBER useSkinSize)
    Q_PROPERTY(bool ListBoxUseSkinItemHeight MEMBER listBoxUseSkinItemHeight)
    Q_PROPERTY(QFont DefaultFont MEMBER defaultFont)
    Q_PROPERTY(QFont ListBoxDefaultFont MEMBER listBoxDefaultFont)
    Q_PROPERTY(int DefaultHeight MEMBER defaultHeight)
    Q_PROPERTY(int ListBoxDefaultItemHeight MEMBER listBoxDefaultItemHeight)
public:
    TbsSkinComboBox()
    {
        defaultFont.setPointSize(8);
        listBoxDefaultFont.setPointSize(8);
        resize(120, 20);
    }
    bool useSkinSize = true;
    bool listBoxUseSkinItemHeight = true;
    QFont defaultFont;
    QFont listBoxDefaultFont;
    int defaultHeight = 20;
    int listBoxDefaultItemHeight = 16;
};

class TbsSkinStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont DefaultFont MEMBER defaultFont)
    Q_PROPERTY(int DefaultHeight MEMBER defaultHeight)
public:
    TbsSkinStatusBar() { defaultFont.setPointSize(8); }
    QFont defaultFont;
    int defaultHeight = 20;
};

// A class of its own derived from a skin button scales as the button does.
class TbsSkinButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont DefaultFont MEMBER defaultFont)
public:
    TbsSkinButton() { defaultFont.setPointSize(9); }
    QFont defaultFont;
};
class TqvCommandButton : public TbsSkinButton {
    Q_OBJECT
};

// Has a DefaultFont like the others but is no skin control: the property alone must not get it
// scaled.
class TSomethingElse : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont DefaultFont MEMBER defaultFont)
public:
    TSomethingElse() { defaultFont.setPointSize(8); }
    QFont defaultFont;
};

} // namespace scalefake

TEST(Utilities, ScaleSkinFormScalesSkinnedControlsOnly)
{
    QWidget form;
    // setParent() hands the control to the form, which deletes it at the end of the test.
    auto* combo = new scalefake::TbsSkinComboBox;
    combo->setParent(&form);
    auto* status = new scalefake::TbsSkinStatusBar;
    status->setParent(&form);
    auto* derived = new scalefake::TqvCommandButton;
    derived->setParent(&form);
    auto* other = new scalefake::TSomethingElse;
    other->setParent(&form);
    other->resize(50, 20);

    // The ratio is 1.25: font size 8 becomes 10, height 20 becomes 25, item height 16 becomes 20,
    // and the button's font size 9 gives 11.25, rounded to 11.
    ScaleSkinForm(&form, 120, 96);

    EXPECT_FALSE(combo->useSkinSize);
    EXPECT_FALSE(combo->listBoxUseSkinItemHeight);
    EXPECT_EQ(combo->defaultFont.pointSize(), 10);
    EXPECT_EQ(combo->listBoxDefaultFont.pointSize(), 10);
    EXPECT_EQ(combo->defaultHeight, 25);
    EXPECT_EQ(combo->listBoxDefaultItemHeight, 20);
    EXPECT_EQ(combo->height(), 25);
    EXPECT_EQ(combo->width(), 120); // widths stay
    EXPECT_EQ(status->defaultFont.pointSize(), 8); // the status bar: its height only
    EXPECT_EQ(status->defaultHeight, 25);
    EXPECT_EQ(derived->defaultFont.pointSize(), 11);
    EXPECT_EQ(other->defaultFont.pointSize(), 8);
    EXPECT_EQ(other->height(), 20);
}

#include "Utilities_test.moc"
