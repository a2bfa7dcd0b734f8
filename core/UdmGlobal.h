#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TbsCompressedStoredSkin;
class TbsSkinData;
class TbsSkinInputDialog;
class TbsSkinMessage;
class TCrashAssistant;
class TCrashException;
class TqvRegistryStorage;

// Shell folder numbers that GetSpecialFolder knows.
inline constexpr int CSIDL_PERSONAL = 5;        // the user's documents
inline constexpr int CSIDL_APPDATA = 26;        // per-user application data
inline constexpr int CSIDL_COMMON_APPDATA = 35; // common application data

// The global data module: what every window, dialog, viewer and communication
// object needs (language number, skin, message service, settings, folders)
// and the crash reporter's translated texts and extra report fields. One
// instance, made by the program entry after the splash screen; main thread.
class TdmGlobal : public QObject {
    Q_OBJECT
public:
    explicit TdmGlobal(QObject* owner = nullptr);
    ~TdmGlobal() override;

    // The program's skin, stored, and the skin data every skinned form and
    // control is given (it takes its looks from the stored skin).
    std::unique_ptr<TbsCompressedStoredSkin> bsCompressedStoredSkin;
    std::unique_ptr<TbsSkinData> bsSkinData;
    // Every message and question of the program goes through SkinMsg, every
    // text prompt through SkinQueryInput.
    std::unique_ptr<TbsSkinMessage> SkinMsg;
    std::unique_ptr<TbsSkinInputDialog> SkinQueryInput;
    // The skin's own texts ("KEY=text" lines) in Portuguese, Spanish, French.
    std::vector<std::string> Data_PT_BR;
    std::vector<std::string> Data_Espanhol;
    std::vector<std::string> Data_Frances;
    // Per-user settings under "Software\Quorvel\TavrolViewer".
    std::unique_ptr<TqvRegistryStorage> CfgStorage;

    // The interface language, a LanguageNumber; set once by the constructor.
    std::int32_t CurrentLanguage = 1;
    // The common data folder + "Quorvel/TavrolViewer/", and the per-user one
    // + "Quorvel/ErrorLog/" (the crash reports); both end with "/".
    std::string DataFolder;
    std::string CrashFolder;
    // The (redacted) failed statement of the last data-file error shown,
    // waiting for the next crash report; empty when none.
    std::string SqlErrorText;
    // "KEY=text" lines of the crash texts in the interface language; freed
    // by the destructor.
    std::unique_ptr<std::vector<std::string>> CrashTexts;

    // Shows a data-file error in the crash reporter's box; the failed
    // statement goes into the report, its secrets replaced by "***".
    void ShowDatabaseError(const std::string& message, const std::string& detail);
    // A text value of the product's installation record (machine-wide);
    // false, value unchanged, when the record or the value is missing.
    bool ReadInstallValue(const std::string& valueName, std::string& value) const;
    // The path of a special folder, not created, without a trailing "/";
    // empty for a number it does not know.
    static std::string GetSpecialFolder(int csidl);
    // Scales the form's skinned controls by the screen's pixels per inch
    // over 96; nothing at 96.
    void ScaleToScreen(QObject* form) const;
    void ScaleToScreen(QObject* form, int pixelsPerInch) const;

    void AddCrashText(const std::string& key, const std::string& value);
    // The first crash text of the key (without regard to case); empty when
    // none or once the texts are freed.
    std::string CrashText(const std::string& key) const;

    // The crash reporter's hooks, registered by the constructor.
    void CrashDialogCreated(TCrashAssistant& assistant, TCrashException& e);
    void CrashExceptionHandler(TCrashException& e);
    void CrashContactFormClosed(int action, TCrashException& e);

private:
    std::vector<int> m_crashHandlers;
    bool m_contactPending = false;
};

extern TdmGlobal* dmGlobal;

// The program's skinned message box, SkinMsg of dmGlobal; an unskinned one
// while there is no global data module.
const TbsSkinMessage& SkinMessageBox();

// CurrentLanguage of dmGlobal, or 1 while there is no global data module.
std::int32_t CurrentLanguageNumber();

// The machine-wide interface language ("Lang" of "\Software\Quorvel\Tavrol"):
// 1 to 4, or 1 when the key or value is missing, not an integer or outside.
std::int32_t ReadLanguageSetting();

// The per-user registry key where the crash reporter keeps the remembered
// contact data.
inline constexpr const char* kCrashContactKey = "Software\\Quorvel\\TavrolViewer\\BugReport\\ContactForm";
