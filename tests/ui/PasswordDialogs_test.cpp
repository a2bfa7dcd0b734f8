// The data-file options dialog and the password dialogs, driven as a user
// would: every check of the password change with its message, the password
// prompt and its forgotten-password link, and the options dialog's password
// rules over the settings of a real data file.
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinLinkLabel.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinSpinEdit.h"
#include "tests/core/DataFileSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Configuracao.h"
#include "ui/EditarSenha.h"
#include "ui/GetSenha.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

using test::Click;
using test::OnNextModal;
using test::Type;

namespace {

// A data file open with its settings loaded, in English.
class PasswordDialogsTest : public datafile::DataFileTest {
protected:
    // The settings object is built over the open database, so OpenFile has to run before it. The
    // global pointer is set before the test bodies construct their dialogs, and the English titles
    // and messages they compare depend on language 2. If Load fails, the ASSERT ends SetUp and the
    // framework skips the test body.
    void SetUp() override
    {
        module = std::make_unique<TdmGlobal>();
        module->CurrentLanguage = 2;
        dmGlobal = module.get();
        OpenFile();
        settings = std::make_unique<TConfiguracao>(db.get());
        ASSERT_TRUE(settings->Load());
    }
    // The settings go first, while the database they were built over is still open. The global is
    // cleared before the module it points to is destroyed, so it is not left dangling for the next
    // test.
    void TearDown() override
    {
        settings.reset();
        dmGlobal = nullptr;
        module.reset();
    }
    // The texts of the boxes shown so far, and forgets them.
    std::vector<std::string> TakeBoxes()
    {
        // Each box comes back as "title: text", the form the comparisons further down use, and the
        // shared list is empty afterwards.
        return test::TakeBoxes(boxes);
    }

    std::unique_ptr<TdmGlobal> module;
    std::unique_ptr<TConfiguracao> settings;
};

} // namespace

// Each row gets a new dialog, fills it and presses Return in the last field. The result, the
// message and the field left with the focus are then compared with the row.
TEST_F(PasswordDialogsTest, EveryCheckOfAPasswordChangeHasItsMessage)
{
    // An empty current means that no password is set, and the old text is then not typed. The rows
    // fix the rules: "abc" is too short and "abcd" is enough; comparison is case-sensitive, so
    // "Segredo" does not match "segredo"; a provisional password is accepted in place of the
    // current one, but "k7q2zp0a" does not match "K7Q2ZP0A".
    struct Case {
        const char* current;
        const char* provisional;
        const char* old;
        const char* typed;
        const char* retyped;
        const char* message; // nullptr: accepted
        // Name of the field that must hold the focus after a refusal. It is null in the accepted
        // rows, where it is not read.
        const char* focused;
    } cases[] = {
        {"", "", "", "abc", "abc", "New password is invalid!", "edtNewPassword"},
        {"", "", "", "", "", "New password is invalid!", "edtNewPassword"},
        {"", "", "", "abcd", "abcd", nullptr, nullptr},
        {"", "", "", "abcd", "abcD", "New password doesn't match the confirmation field.", "edtRetypePassword"},
        {"segredo", "", "", "abcd", "abcd", "Old password is invalid!", "edtOldPassword"},
        {"segredo", "K7Q2ZP0A", "", "abcd", "abcd", "Old password is invalid!", "edtOldPassword"},
        {"segredo", "", "Segredo", "abcd", "abcd", "Old password is invalid!", "edtOldPassword"},
        {"segredo", "", "segredo", "ab", "ab", "New password is invalid!", "edtNewPassword"},
        {"segredo", "", "segredo", "n\xF3va1", "n\xF3va1", nullptr, nullptr},
        {"segredo", "K7Q2ZP0A", "K7Q2ZP0A", "nova", "nova", nullptr, nullptr},
        {"segredo", "K7Q2ZP0A", "k7q2zp0a", "nova", "nova", "Old password is invalid!", "edtOldPassword"},
    };
    for (const Case& c : cases) {
        TfrmEditarSenha dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Register Access Code"));
        dialog.SetCurrentPassword(c.current);
        dialog.ProvisionalPassword = c.provisional;
        // Without a current password there is nothing to confirm, so the old field and its label
        // are disabled and the focus starts in the new password field instead.
        const bool hasOld = std::string(c.current) != "";
        EXPECT_EQ(dialog.edtOldPassword->isEnabled(), hasOld);
        EXPECT_EQ(dialog.Label1->isEnabled(), hasOld);
        // Filled in while the dialog is open and compared after exec returns.
        std::string focusedOnShow, focusedAfter;
        bool openAfter = false;
        // Armed before exec, which blocks until the dialog closes; the action runs from the event
        // loop inside exec.
        OnNextModal([&](QWidget* shown) {
            // With no focused widget the name stays empty, so the comparison below fails with a
            // message instead of crashing here.
            if (QWidget* focused = shown->focusWidget())
                focusedOnShow = FromQString(focused->objectName());
            if (hasOld)
                Type(shown, "edtOldPassword", ToQString(c.old));
            Type(shown, "edtNewPassword", ToQString(c.typed));
            Type(shown, "edtRetypePassword", ToQString(c.retyped));
            QTest::keyClick(test::Child<QWidget>(shown, "edtRetypePassword"), Qt::Key_Return);
            // Visibility right after Return tells acceptance from refusal: an accepted change has
            // already closed the dialog.
            openAfter = shown->isVisible();
            if (QWidget* focused = shown->focusWidget())
                focusedAfter = FromQString(focused->objectName());
            // A refused dialog is still waiting, and exec would not return unless it were
            // cancelled here.
            if (openAfter)
                Click(shown, "Button2");
        });
        const int result = dialog.exec();
        const std::string what = std::string(c.current) + "/" + c.old + "/" + c.typed;
        EXPECT_EQ(focusedOnShow, hasOld ? "edtOldPassword" : "edtNewPassword") << what;
        if (!c.message) {
            EXPECT_EQ(result, mrOk) << what;
            EXPECT_FALSE(openAfter) << what;
            // NewPassword is read after the dialog has closed and must give back the same 8-bit
            // text, such as the byte F3 in "n\xF3va1".
            EXPECT_EQ(dialog.NewPassword(), c.typed) << what;
            EXPECT_TRUE(boxes.Boxes.empty()) << what;
        } else {
            EXPECT_EQ(result, mrCancel) << what;
            EXPECT_TRUE(openAfter) << what;
            EXPECT_EQ(focusedAfter, c.focused) << what;
            // ASSERT, because the next checks index the first box and would read past an empty
            // list.
            ASSERT_EQ(boxes.Boxes.size(), 1u) << what;
            EXPECT_EQ(boxes.Boxes[0].Type, mtError);
            EXPECT_EQ(boxes.Boxes[0].Title, "Warning");
            EXPECT_EQ(boxes.Boxes[0].Text, c.message) << what;
        }
        // The recorder belongs to the fixture and is shared by all rows; without this the next row
        // would count this row's box too.
        boxes.Boxes.clear();
        // What is typed is never shown.
        EXPECT_EQ(dialog.edtNewPassword->echoMode(), QLineEdit::Password);
    }

    // A character the 8-bit texts cannot hold is not taken: two different
    // passwords never become the same text.
    TfrmEditarSenha dialog;
    dialog.edtNewPassword->setFocus();
    QTest::keyClicks(dialog.edtNewPassword, QStringLiteral("ab"));
    // These two characters are sent as the text of a key event. U+0416 leaves nothing behind and
    // U+20AC becomes the byte 80, so "ab" grows to three bytes, with no substitute character for
    // the one refused.
    QTest::sendKeyEvent(QTest::Click, dialog.edtNewPassword, Qt::Key_unknown, QString(QChar(0x0416)), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, dialog.edtNewPassword, Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier);
    EXPECT_EQ(dialog.NewPassword(), "ab\x80"); // the euro sign is in the code page
}

TEST_F(PasswordDialogsTest, ThePromptAndItsForgottenPasswordLink)
{
    TfrmGetSenha prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Access Code"));
    EXPECT_EQ(prompt.CodLab->text(), QStringLiteral("Type the access password:"));
    EXPECT_EQ(prompt.Codigo->echoMode(), QLineEdit::Password);
    prompt.SetForgotLinkVisible(false);
    EXPECT_EQ(prompt.height(), 100);
    // isVisibleTo asks whether the link would show if the prompt did. Plain isVisible would be
    // false for both settings, since the prompt has not been opened yet.
    EXPECT_FALSE(prompt.llSenha->isVisibleTo(&prompt));
    prompt.SetForgotLinkVisible(true);
    EXPECT_EQ(prompt.height(), 135);
    // At y 105 the link lies below the 100 pixel height of the short form, so showing it also
    // needs the taller form of 135.
    EXPECT_EQ(prompt.llSenha->y(), 105);
    EXPECT_EQ(prompt.llSenha->text(), QStringLiteral("Forgot my password"));

    // No to the question: the prompt stays, nothing decided.
    boxes.Answer(mrNo);
    bool openAfterNo = false;
    // The link is clicked twice in one run of the prompt: the first click is answered No and must
    // leave the prompt open, the second is answered Yes and closes it.
    OnNextModal([&](QWidget* shown) {
        QTest::mouseClick(prompt.llSenha, Qt::LeftButton);
        openAfterNo = shown->isVisible();
        EXPECT_EQ(prompt.DialogResult, TfrmGetSenha::ResultNone);
        boxes.Answer(mrYes);
        QTest::mouseClick(prompt.llSenha, Qt::LeftButton);
    });
    prompt.exec();
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(prompt.DialogResult, TfrmGetSenha::ResultForgotten);
    // One question for each click. ASSERT guards the indexing that follows.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtConfirmation);
    EXPECT_EQ(boxes.Boxes[0].Text,
              "A temporary password will be sent to the supervisor's e-mail. Do you want to send it now?");
    EXPECT_EQ(boxes.Boxes[0].Buttons.size(), 2u);

    // OK with the typed password; Esc and Cancel.
    for (const char* how : {"Enter", "Esc", "Button2"}) {
        TfrmGetSenha asked;
        OnNextModal([how](QWidget* shown) {
            Type(shown, "Codigo", QStringLiteral("abc1"));
            if (std::string(how) == "Enter")
                QTest::keyClick(test::Child<QWidget>(shown, "Codigo"), Qt::Key_Return);
            else if (std::string(how) == "Esc")
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                Click(shown, how);
        });
        asked.exec();
        EXPECT_EQ(asked.DialogResult, std::string(how) == "Enter" ? TfrmGetSenha::ResultOk : TfrmGetSenha::ResultCancel)
            << how;
        // The typed text can still be read after a cancel, so a caller has to look at DialogResult
        // before using Password().
        EXPECT_EQ(asked.Password(), "abc1");
    }
}

TEST_F(PasswordDialogsTest, AFileWithoutPasswordTakesTheValuesAtOnceAndARegisteredOneIsNotAskedAgain)
{
    // The name is kept as plain text and the e-mail enciphered; the dialog must show both
    // readable. No password is set, which leaves registering as the one enabled password button.
    settings->AdmName = "Ana";
    settings->AdmEmail = EncryptStoredText("ana@example.com");
    settings->GprsPort = 5009;
    TfrmConfiguracao dialog;
    dialog.ConfigToChange = settings.get();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Configuration"));
    int prompts = 0;
    OnNextModal([&](QWidget* shown) {
        EXPECT_EQ(dialog.edtNome->text(), QStringLiteral("Ana"));
        EXPECT_EQ(dialog.edtEmail->text(), QStringLiteral("ana@example.com"));
        EXPECT_TRUE(dialog.btnCadastrar->isEnabled());
        EXPECT_FALSE(dialog.btnAlterar->isEnabled());
        EXPECT_FALSE(dialog.btnRemover->isEnabled());
        EXPECT_FALSE(dialog.ckSenhaSair->isEnabled());
        EXPECT_EQ(dialog.edtPortaGPRS->Value(), 5009);
        Type(shown, "edtNome", QStringLiteral("Beatriz"));
        Type(shown, "edtEmail", QStringLiteral("bia@example.com"));
        dialog.ckAguardarGPRS->click();
        Type(shown, "edtPortaGPRS", QStringLiteral("6010"));
        // Registers a password in the dialog.
        OnNextModal([&](QWidget* editor) {
            ++prompts;
            Type(editor, "edtNewPassword", QStringLiteral("nova1"));
            Type(editor, "edtRetypePassword", QStringLiteral("nova1"));
            Click(editor, "Button1");
        });
        Click(shown, "btnCadastrar");
        EXPECT_FALSE(dialog.btnCadastrar->isEnabled());
        EXPECT_TRUE(dialog.btnAlterar->isEnabled());
        EXPECT_TRUE(dialog.ckSenhaSair->isEnabled());
        dialog.ckSenhaSair->click();
        // OK does not ask the password just registered.
        QPointer<QTimer> unexpected = OnNextModal([&](QWidget* other) {
            ++prompts;
            other->close();
        });
        Click(shown, "btnOK");
        delete unexpected.data();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // The single count is the editor that registered the password; a prompt at OK would make it
    // two.
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(settings->AdmName, "Beatriz");
    // Comparing enciphered texts works because the same plain text enciphers to the same stored
    // text.
    EXPECT_EQ(settings->AdmEmail, EncryptStoredText("bia@example.com"));
    EXPECT_EQ(settings->AdmPassword, EncryptStoredText("nova1"));
    EXPECT_TRUE(settings->PwToClose);
    EXPECT_TRUE(settings->WaitGprs);
    EXPECT_EQ(settings->GprsPort, 6010);
}

// Digits are taken while the number stays within 65535. "65536" stops at 6553, because the last 6
// would pass the limit; "4294967297" stops at 42949, because 429496 is already too large. Zero and
// -1 end up as the lower limit, 1.
TEST_F(PasswordDialogsTest, TheGprsPortTakesOnlyTcpPorts)
{
    const struct {
        const char* typed;
        std::int32_t taken;
    } cases[] = {{"1", 1},         {"65535", 65535}, {"0", 1},        {"-1", 1},
                 {"65536", 6553},  {"70000", 7000},  {"99999", 9999}, {"4294967297", 42949}};
    for (const auto& c : cases) {
        TfrmConfiguracao dialog;
        dialog.ConfigToChange = settings.get();
        OnNextModal([&](QWidget* shown) {
            Type(shown, "edtPortaGPRS", QString::fromLatin1(c.typed));
            Click(shown, "btnOK");
        });
        // OK succeeds for all these entries: an out-of-range entry is brought into range as it is
        // typed, not refused with a message.
        EXPECT_EQ(dialog.ShowModal(), mrOk) << c.typed;
        EXPECT_EQ(settings->GprsPort, c.taken) << c.typed;
    }
    // A port outside the range from the file shows as the nearer end.
    for (const std::int32_t stored : {-1, 0, 70000}) {
        settings->GprsPort = stored;
        TfrmConfiguracao dialog;
        dialog.ConfigToChange = settings.get();
        OnNextModal([&](QWidget* shown) {
            // -1 and 0 show as 1, and 70000 shows as 65535.
            EXPECT_EQ(dialog.edtPortaGPRS->Value(), stored > 0 ? 65535 : 1) << stored;
            Click(shown, "btnCancelar");
        });
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
        // The adjustment is for display: after Cancel the settings still hold the out-of-range
        // value.
        EXPECT_EQ(settings->GprsPort, stored);
    }
}

TEST_F(PasswordDialogsTest, WithAPasswordRemovingAndOkAskItFirst)
{
    settings->AdmPassword = EncryptStoredText("segredo");
    settings->PwToClose = true;
    settings->AdmName = "Ana";
    TfrmConfiguracao dialog;
    dialog.ConfigToChange = settings.get();
    // Answers the next password prompt: nullopt cancels it.
    auto answerPrompt = [](std::optional<QString> typed) {
        OnNextModal([typed](QWidget* prompt) {
            // Opened from the options dialog, the prompt does not offer the forgotten-password
            // link.
            EXPECT_FALSE(qobject_cast<TfrmGetSenha*>(prompt)->llSenha->isVisibleTo(prompt));
            if (!typed) {
                QTest::keyClick(prompt, Qt::Key_Escape);
                return;
            }
            Type(prompt, "Codigo", *typed);
            QTest::keyClick(test::Child<QWidget>(prompt, "Codigo"), Qt::Key_Return);
        });
    };
    bool openAfterWrongOk = false, openAfterCancelledOk = false;
    OnNextModal([&](QWidget* shown) {
        EXPECT_FALSE(dialog.btnCadastrar->isEnabled());
        EXPECT_TRUE(dialog.btnRemover->isEnabled());
        EXPECT_TRUE(dialog.ckSenhaSair->Checked());
        // A wrong password leaves it, with the message.
        answerPrompt(QStringLiteral("Segredo"));
        Click(shown, "btnRemover");
        EXPECT_EQ(settings->AdmPassword, EncryptStoredText("segredo"));
        EXPECT_EQ(TakeBoxes(), std::vector<std::string> {"File Configuration: Database password is invalid!"});
        EXPECT_EQ(boxes.Boxes.size(), 0u);

        // OK: a wrong or cancelled prompt keeps the dialog open, the copy unchanged.
        Type(shown, "edtNome", QStringLiteral("Carla"));
        answerPrompt(QStringLiteral("errada"));
        Click(shown, "btnOK");
        openAfterWrongOk = shown->isVisible();
        // Cancelling is treated like a wrong password: it gives the same message, hence two equal
        // boxes below.
        answerPrompt(std::nullopt);
        Click(shown, "btnOK");
        openAfterCancelledOk = shown->isVisible();
        EXPECT_EQ(settings->AdmName, "Ana");
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string> {"File Configuration: Database password is invalid!",
                                                          "File Configuration: Database password is invalid!"}));

        // The right one removes it; OK then asks nothing.
        answerPrompt(QStringLiteral("segredo"));
        Click(shown, "btnRemover");
        // Removing takes effect on the settings right away, before OK, unlike the name, which
        // waits for it.
        EXPECT_EQ(settings->AdmPassword, "");
        EXPECT_TRUE(dialog.btnCadastrar->isEnabled());
        EXPECT_FALSE(dialog.ckSenhaSair->isEnabled());
        // No answer is armed here. With the password gone, OK must close the dialog without a
        // prompt.
        Click(shown, "btnOK");
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(openAfterWrongOk);
    EXPECT_TRUE(openAfterCancelledOk);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(settings->AdmName, "Carla");
}

TEST_F(PasswordDialogsTest, TheProvisionalPasswordOpensTheOptionsAndChangesThePassword)
{
    // Both passwords are in force together: the registered one and the provisional one set beside
    // it.
    settings->AdmPassword = EncryptStoredText("segredo");
    settings->SetTemporaryPassword("K7Q2ZP0A");
    TfrmConfiguracao dialog;
    dialog.ConfigToChange = settings.get();
    OnNextModal([&](QWidget* shown) {
        OnNextModal([](QWidget* editor) {
            // The provisional password stands in for the old one, although the registered password
            // is "segredo".
            Type(editor, "edtOldPassword", QStringLiteral("K7Q2ZP0A"));
            Type(editor, "edtNewPassword", QStringLiteral("outra"));
            Type(editor, "edtRetypePassword", QStringLiteral("outra"));
            Click(editor, "Button1");
        });
        Click(shown, "btnAlterar");
        Click(shown, "btnOK"); // a password entered here is not asked again
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(settings->AdmPassword, EncryptStoredText("outra"));

    // Opened again, the provisional password answers the prompt at OK.
    TfrmConfiguracao again;
    again.ConfigToChange = settings.get();
    OnNextModal([&](QWidget* shown) {
        OnNextModal([](QWidget* prompt) {
            Type(prompt, "Codigo", QStringLiteral("K7Q2ZP0A"));
            Click(prompt, "Button1");
        });
        Click(shown, "btnOK");
    });
    EXPECT_EQ(again.ShowModal(), mrOk);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PasswordDialogsTest, CancelAndAMissingSettingsObject)
{
    TfrmConfiguracao dialog;
    // ShowModal must throw before a window opens, since no action is armed to close one. The same
    // dialog is then used normally once its settings are assigned.
    try {
        dialog.ShowModal();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Property 'ConfigToChange' must be assigned.");
    }
    dialog.ConfigToChange = settings.get();
    OnNextModal([](QWidget* shown) {
        Type(shown, "edtNome", QStringLiteral("Outro"));
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // The name was empty after loading, so an empty name shows that the typed "Outro" was dropped.
    EXPECT_EQ(settings->AdmName, "");
}
