/*
 * Sets up the services the whole program shares: the skin and its message boxes, the per-user
 * settings, the interface language, the folders and the crash reporter's texts. The constructor's
 * steps depend on their order, since the language must be known before the skin and crash texts
 * are chosen by it. When an error is reported, one hook fills the report's texts and header,
 * another captions the assistant's forms, and a third remembers the contact data once the user is
 * done. The free functions go through the dmGlobal pointer and have an answer ready while it is
 * null.
 */
#include "core/UdmGlobal.h"

#include "core/CrashAssistant.h"
#include "core/CrashReporter.h"
#include "core/Geral.h"
#include "core/Languages.h"
#include "core/QtTranslation.h"
#include "core/SkinMessage.h"
#include "core/SkinTexts.h"
#include "core/qvCreateSQL.h"
#include "core/qvRegistryStorage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "platform/bsCompressedStoredSkin.h"
#include "platform/bsSkinData.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

// The constructor does not set this pointer, so the functions below do not see an object that is
// still being built.
TdmGlobal* dmGlobal = nullptr;

namespace {

constexpr const char* kProductKey = "\\Software\\Quorvel\\Tavrol";
constexpr const char* kInstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5E2B71D8-3C94-4A06-B1F7-62D0AE8C941B}_is1";

// Cuts after the last "/": "/tmp/bug.txt" gives "bug.txt", a text without a slash comes back
// whole, and one that ends in a slash gives an empty name. The constructor uses it to keep the
// report file's name while moving it to the error log folder.
std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const TbsSkinMessage& SkinMessageBox()
{
    // Made at the first call and kept until the program ends, because the function hands out a
    // reference to it.
    static const TbsSkinMessage unskinned(nullptr);
    // The reference to SkinMsg is good only as long as the data module lives, so callers should
    // ask again instead of keeping it.
    return dmGlobal && dmGlobal->SkinMsg ? *dmGlobal->SkinMsg : unskinned;
}

std::int32_t CurrentLanguageNumber()
{
    // The fallback is the same 1 that ReadLanguageSetting gives for a missing or unusable setting.
    return dmGlobal ? dmGlobal->CurrentLanguage : 1;
}

std::int32_t ReadLanguageSetting()
{
    const auto settings = OpenRegistry(RegistryRoot::LocalMachine);
    const QVariant value = settings->value(RegistryGroupPath(kProductKey) + QStringLiteral("/Lang"));
    if (!value.isValid())
        return 1;
    std::optional<std::int32_t> number;
    // Stored integers are converted directly and texts are parsed; a value of any other type
    // leaves the number unset, which ends in language 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toInt();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // The settings file keeps every value as text: an integer value is
        // one whose whole text is a decimal integer.
        number = TryStrToInt(FromQString(value.toString()));
        break;
    default:
        break;
    }
    // The constructor uses the result as a cell index into CrashTextTable without a check of its
    // own, so the range has to be kept here. A stored "3" gives 3, while "7" and "abc" both give
    // 1.
    return number && *number >= 1 && *number <= 4 ? *number : 1;
}

TdmGlobal::TdmGlobal(QObject* owner)
    : QObject(owner), bsCompressedStoredSkin(std::make_unique<TbsCompressedStoredSkin>()),
      bsSkinData(std::make_unique<TbsSkinData>()), CfgStorage(std::make_unique<TqvRegistryStorage>())
{
    setObjectName(QStringLiteral("dmGlobal"));
    // 1. The components: the skin, its texts, the message boxes.
    bsCompressedStoredSkin->Store(TbsSkinData());
    // The stored skin has to be filled before it is applied, since bsSkinData takes its looks from
    // it.
    bsCompressedStoredSkin->ApplyTo(*bsSkinData);
    // The arguments are language numbers. Number 2 has no list, because step 6 hands the skin an
    // empty one for it.
    Data_PT_BR = SkinResourceStrings(1);
    Data_Espanhol = SkinResourceStrings(3);
    Data_Frances = SkinResourceStrings(4);
    // Portuguese serves until step 6, as the language has not been read yet.
    bsSkinData->SetResourceStrings(Data_PT_BR);
    // Both boxes get the raw pointer to bsSkinData. They are declared after it in the class, so
    // they are destroyed before it.
    SkinMsg = std::make_unique<TbsSkinMessage>(bsSkinData.get());
    SkinQueryInput = std::make_unique<TbsSkinInputDialog>(bsSkinData.get());

    // 2. The per-user settings store.
    CfgStorage->SetRootReg(TqvRegKey::hkCurrentUser);
    CfgStorage->SetRootPath("Software\\Quorvel\\TavrolViewer");

    // 3. The crash hooks.
    TCrashReporter& reporter = CrashReporter();
    // The returned ids are kept for the destructor. The lambdas capture this object, so a hook
    // left registered would call into one that is gone.
    m_crashHandlers.push_back(reporter.AddAssistantCreatedHandler(
        [this](TCrashAssistant& assistant, TCrashException& e) { CrashDialogCreated(assistant, e); }));
    m_crashHandlers.push_back(reporter.AddExceptionHandler([this](TCrashException& e) { CrashExceptionHandler(e); }));
    m_crashHandlers.push_back(
        reporter.AddActionHandler([this](int action, TCrashException& e) { CrashContactFormClosed(action, e); }));

    // 4. The crash reporter's file and settings.
    reporter.Settings.BugRepFile = GetSpecialFolder(CSIDL_APPDATA) + "/Quorvel/ErrorLog/" +
                                   FileNameOf(reporter.Settings.BugRepFile);
    reporter.Settings.AutoDelay = 10;
    reporter.Settings.MailAddress = ReadMachineSetting("BugReportMail", "");

    // 5. The interface language.
    CurrentLanguage = ReadLanguageSetting();

    // 6. The skin's texts in that language (English: the skin's own), and
    // Qt's own texts in it too.
    UseQtTranslation(CurrentLanguage);
    switch (CurrentLanguage) {
    case 1:
        bsSkinData->SetResourceStrings(Data_PT_BR);
        break;
    case 3:
        bsSkinData->SetResourceStrings(Data_Espanhol);
        break;
    case 4:
        bsSkinData->SetResourceStrings(Data_Frances);
        break;
    default:
        // Number 2 ends up here; the empty list takes the place of the Portuguese texts set in
        // step 1.
        bsSkinData->SetResourceStrings({});
        break;
    }

    // 7. The folders; one that cannot be made fails its later writers.
    DataFolder = GetSpecialFolder(CSIDL_COMMON_APPDATA) + "/Quorvel/TavrolViewer/";
    // Both folder numbers resolve to the same base, so only the endings keep the two paths apart.
    // GetSpecialFolder returns no trailing slash, hence the leading one in each ending.
    CrashFolder = GetSpecialFolder(CSIDL_APPDATA) + "/Quorvel/ErrorLog/";
    // mkpath also makes missing parent folders and accepts a folder that already exists.
    QDir().mkpath(ToQString(DataFolder));
    QDir().mkpath(ToQString(CrashFolder));

    // 8. The crash texts in the interface language.
    CrashTexts = std::make_unique<std::vector<std::string>>();
    // Cell 0 of a row is the key, and the language number picks the text. The list has to exist by
    // now, because AddCrashText drops its text while there is none.
    for (std::int32_t i = 0; i < CrashTextTableRows; ++i)
        AddCrashText(CrashTextTable[i].cells[0], CrashTextTable[i].cells[CurrentLanguage]);
    // Has to follow the loop, as CrashText gives an empty text for a key that has not been added.
    reporter.SetFatalTexts(CrashText("EXP_TitleBar"), CrashText("EXP_ExceptMsg"), CrashText("EXP_FrozenMsg"),
                           {{"Database Path", DataFolder}});
}

TdmGlobal::~TdmGlobal()
{
    // The hooks go first, so none of them can run against members that are being torn down.
    for (int id : m_crashHandlers)
        CrashReporter().RemoveHandler(id);
    CrashTexts.reset();
    // The test lets a second instance be destroyed without cutting off the one in use.
    if (dmGlobal == this)
        dmGlobal = nullptr;
}

void TdmGlobal::ShowDatabaseError(const std::string& message, const std::string& detail)
{
    // Must be set before the exception is handed over, because CrashExceptionHandler puts this
    // text into the report. Redacting here means the statement is not kept in its raw form.
    SqlErrorText = RedactSqlSecrets(detail);
    // The exception is packed for the reporter and not thrown, so callers need no handler for it.
    CrashReporter().HandleException(std::make_exception_ptr(Exception(message)), nullptr);
}

bool TdmGlobal::ReadInstallValue(const std::string& valueName, std::string& value) const
{
    const auto settings = OpenRegistry(RegistryRoot::LocalMachine);
    const QString key = RegistryGroupPath(kInstallKey) + QLatin1Char('/') + ToQString(valueName);
    // Asking with contains tells a missing value from an empty one: a value that exists but is
    // empty gives true and an empty text.
    if (!settings->contains(key))
        return false;
    value = FromQString(settings->value(key).toString());
    return true;
}

std::string TdmGlobal::GetSpecialFolder(int csidl)
{
    QString path;
    switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    default:
        return {};
    }
    // The size test spares the root: "/home/u/" becomes "/home/u", but "/" stays. An empty path
    // passes through unchanged.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return FromQString(path);
}

void TdmGlobal::ScaleToScreen(QObject* form) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 makes the overload below do nothing. Rounding comes before its
    // comparison, so a screen reporting 96.2 is not scaled.
    ScaleToScreen(form, screen ? qRound(screen->logicalDotsPerInch()) : 96);
}

void TdmGlobal::ScaleToScreen(QObject* form, int pixelsPerInch) const
{
    // The last two arguments form the ratio: 120 over 96 enlarges by a quarter.
    if (pixelsPerInch != 96)
        ScaleSkinForm(form, pixelsPerInch, 96);
}

void TdmGlobal::AddCrashText(const std::string& key, const std::string& value)
{
    // The key must not contain "=", since CrashText ends the key at the first one.
    if (CrashTexts)
        CrashTexts->push_back(AnsiUpperCase(key) + "=" + value);
}

std::string TdmGlobal::CrashText(const std::string& key) const
{
    if (!CrashTexts)
        return {};
    for (const std::string& line : *CrashTexts) {
        // Only the first "=" separates, so a text may hold more of them: the line "A=b=c" gives
        // "b=c" for the key "A".
        const auto eq = line.find('=');
        if (eq != std::string::npos && AnsiSameText(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

void TdmGlobal::CrashDialogCreated(TCrashAssistant& assistant, TCrashException&)
{
    for (int i = 0; i < assistant.FormCount(); ++i) {
        TCrashAssistantForm& form = *assistant.Forms(i);
        // The three button captions go to every form; the name then decides about the rest, and a
        // form with another name gets nothing more.
        form.ContinueCaption = CrashText("BTN_CONTINUE");
        form.SkipCaption = CrashText("BTN_SKIP");
        form.CancelCaption = CrashText("BTN_CANCEL");
        const std::string name = form.Name();
        if (name == "ContactForm") {
            form.Message = CrashText("CONTACT_CAPTION");
            form.Title = CrashText("CONTACT_TITLE");
            form.SetChildText("Label1", CrashText("CONTACT_NAME"));
            form.SetChildText("Label2", CrashText("CONTACT_MAIL"));
            form.SetChildText("Label3", CrashText("CONTACT_COMPANY"));
            form.SetChildText("Label4", CrashText("CONTACT_LOCATION"));
            form.SetChildText("Label5", CrashText("CONTACT_FONE"));
            form.SetChildText("MemCheck", CrashText("CONTACT_MEM_CHECK"));
            // The remembered data is filled in only while the box is ticked and the registry group
            // holds some value. Before anything has been remembered, the edits keep what they
            // have.
            if (form.Checked("MemCheck")) {
                const auto settings = OpenRegistry(RegistryRoot::CurrentUser);
                settings->beginGroup(RegistryGroupPath(kCrashContactKey));
                if (!settings->childKeys().isEmpty()) {
                    // The three value names must match those that CrashContactFormClosed writes.
                    form.SetChildText("CompanyEdit", FromQString(settings->value(QStringLiteral("RememberCompany")).toString()));
                    form.SetChildText("LocalEdit", FromQString(settings->value(QStringLiteral("RememberLocal")).toString()));
                    form.SetChildText("FoneEdit", FromQString(settings->value(QStringLiteral("RememberFone")).toString()));
                }
            }
        } else if (name == "DetailsForm") {
            form.Message = CrashText("DETAIL_CAPTION");
            form.Title = CrashText("DETAIL_TITLE");
            form.SetChildText("Label1", CrashText("DETAIL_DESCRIPTION"));
        } else if (name == "ScrShotForm") {
            form.Message = CrashText("IMAGE_CAPTION");
            form.Title = CrashText("IMAGE_TITLE");
            form.SetChildText("AttachCheck", CrashText("IMAGE_ATTACH"));
            form.SetChildText("Label1", CrashText("IMAGE_EDIT"));
        }
    }
}

void TdmGlobal::CrashExceptionHandler(TCrashException& e)
{
    // Each name is looked up with "EXP_" in front; one without such an entry gets an empty text.
    for (const std::string& name : CrashBoxTextNames())
        e.Texts[name] = CrashText("EXP_" + name);
    // Comes after the loop so that it replaces an entry the loop may have made under the same
    // name. The translated lead-in goes directly before the exception's own message.
    e.Texts["ExceptMsg"] = CrashText("EXP_ExceptMsg") + e.ExceptMessage;

    // The cast gives null for no object and for one that is no widget, and isWindow leaves out
    // child controls, so only top-level windows are named.
    if (const auto* form = qobject_cast<const QWidget*>(e.RelatedObject.data()); form && form->isWindow())
        e.BugReportHeader.emplace_back("Related Object", FromQString(form->objectName()));
    // The screen's active control and the pending statement belong to the
    // main thread.
    if (e.MainThread) {
        if (const QWidget* control = QApplication::focusWidget())
            e.BugReportHeader.emplace_back("Active Control", FromQString(control->objectName()));
        // Clearing the statement once it is reported keeps it out of later, unrelated reports. An
        // exception on another thread leaves it waiting for the next one on the main thread.
        if (!SqlErrorText.empty()) {
            e.BugReportHeader.emplace_back("SQL error", SqlErrorText);
            SqlErrorText.clear();
        }
    }
    e.BugReportHeader.emplace_back("Database Path", DataFolder);
}

void TdmGlobal::CrashContactFormClosed(int action, TCrashException& e)
{
    // Finishing the assistant only sets the flag; the contact data is stored when a later action
    // continues, restarts or closes the program. Other actions in between leave the flag as it is.
    if (action == TCrashReporter::actSendAssistantDone) {
        m_contactPending = true;
        return;
    }
    if (action != TCrashReporter::actContinue && action != TCrashReporter::actRestart &&
        action != TCrashReporter::actClose)
        return;
    if (m_contactPending) {
        const TCrashAssistant* assistant = e.GetAssistant("SendAssistant");
        const TCrashAssistantForm* contact = assistant ? assistant->FormByName("ContactForm") : nullptr;
        // With the box unticked nothing is written, and values remembered earlier stay in the
        // registry.
        if (contact && contact->Checked("MemCheck")) {
            const auto settings = OpenRegistry(RegistryRoot::CurrentUser);
            settings->beginGroup(RegistryGroupPath(kCrashContactKey));
            settings->setValue(QStringLiteral("RememberCompany"), ToQString(contact->ChildText("CompanyEdit")));
            settings->setValue(QStringLiteral("RememberLocal"), ToQString(contact->ChildText("LocalEdit")));
            settings->setValue(QStringLiteral("RememberFone"), ToQString(contact->ChildText("FoneEdit")));
        }
    }
    // Reset even when nothing was stored, so the next report does not count as having a finished
    // assistant.
    m_contactPending = false;
}
