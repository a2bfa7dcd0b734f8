#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Language;
class QAction;
class QLabel;
class QScrollArea;
class QWidget;
class TbsSkinAnimateGauge;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinComboBox;
class TbsSkinEdit;
class TbsSkinGroupBox;
class TbsSkinNotebook;
class TbsSkinNumericEdit;
class TbsSkinOpenSoundDialog;
class TbsSkinPageControl;
class TbsSkinPanel;
class TbsSkinPasswordEdit;
class TbsSkinPopupMenu;
class TbsSkinSpeedButton;
class TbsSkinSpinEdit;
class TbsSkinTabSheet;
class TDadosConfigViewer;
class TqvSendMail;
class TqvSqliteStorage;
class TqvWavePlayer;

// The viewer's preferences window: the alarm sound (a WAV file, its test,
// the pause before it plays again), the way e-mail is sent (an SMTP server
// with presets and a test message, or a mail program of the desktop) and
// the SMS plug-ins (the default one, the installed ones with a configuration
// button for each that has a window). It edits a snapshot of the
// preferences given to SetData; OK builds the result (GetData) and
// IsChanged says whether it differs. Created for one use, main thread only;
// the plug-in list lives in an in-memory table while the window exists, so
// there is one window at a time. The SMTP password is typed masked and is
// never logged; the test message runs on the event loop and the window stays
// usable while it goes out.
class TfrmCfgViewer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCfgViewer(QWidget* owner = nullptr);
    ~TfrmCfgViewer() override;

    TbsSkinPageControl* bsSkinPageControl1 = nullptr;
    TbsSkinTabSheet* bsSkinTabSheet1 = nullptr;
    TbsSkinTabSheet* bsSkinTabSheet2 = nullptr;
    TbsSkinTabSheet* tsPlugins = nullptr;
    TbsSkinPanel* bsSkinPanel1 = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    // The sound page.
    TbsSkinGroupBox* cbEmitirSom = nullptr;
    TbsSkinEdit* edArqAudio = nullptr;
    TbsSkinSpeedButton* btnAbrirArqAudio = nullptr;
    TbsSkinButton* btnTestarSom = nullptr;
    QLabel* lblTempoArq = nullptr;
    QLabel* Label6 = nullptr;
    TbsSkinSpinEdit* edIntervaloSom = nullptr;
    QLabel* Label3 = nullptr;
    // The e-mail page.
    TbsSkinCheckRadioBox* ckEnviaSMTP = nullptr;
    TbsSkinCheckRadioBox* ckEnviaOutlook = nullptr;
    TbsSkinNotebook* ntbConfigSMTP = nullptr;
    QLabel* Label2 = nullptr;
    TbsSkinEdit* edNome = nullptr;
    QLabel* Label4 = nullptr;
    TbsSkinEdit* edEndereco = nullptr;
    QLabel* Label5 = nullptr;
    TbsSkinEdit* edSmtpServer = nullptr;
    QLabel* Label7 = nullptr;
    TbsSkinNumericEdit* edSmtpPort = nullptr;
    TbsSkinGroupBox* cbAutenticacao = nullptr;
    QLabel* Label8 = nullptr;
    TbsSkinEdit* edUsuario = nullptr;
    QLabel* Label9 = nullptr;
    TbsSkinPasswordEdit* edSenha = nullptr;
    TbsSkinCheckRadioBox* ckUseSSL = nullptr;
    TbsSkinButton* btnTestarEmail = nullptr;
    // Runs while the test message goes out.
    TbsSkinAnimateGauge* gaugeTestarEmail = nullptr;
    QLabel* Label1 = nullptr;
    TbsSkinComboBox* cmbMapiClient = nullptr;
    // The plug-ins page: one panel per plug-in in the grid.
    QLabel* lblPluginPadrao = nullptr;
    TbsSkinComboBox* cmbPadrao = nullptr;
    QScrollArea* bsSkinDBCtrlGrid1 = nullptr;
    // Other components.
    TbsSkinOpenSoundDialog* openArqAudio = nullptr;
    TbsSkinPopupMenu* mnServidores = nullptr;
    TqvSendMail* sendMail = nullptr;

    // The viewer's settings store the plug-ins' items are kept in (the main
    // window's); not owned. Without it a plug-in's window opens with no
    // stored items and nothing is stored.
    TqvSqliteStorage* SettingsStore = nullptr;

    // Copies the preferences into the snapshot and shows them.
    void SetData(const TDadosConfigViewer& preferences);
    // The preferences OK built; defaults until then. Owned by the window.
    const TDadosConfigViewer& GetData() const { return *Result; }
    // OK built a result that differs from the snapshot; false after Cancel.
    bool IsChanged() const { return Changed; }
    int ShowModal() { return exec(); }

    void btnOKClick();
    void btnCancelClick();
    void btnAbrirArqAudioClick();
    void btnTestarSomClick();
    void btnTestarEmailClick();
    // Configures the plug-in of the grid's row.
    void btnConfigClick(int row);
    // The grid's rows: the plug-ins' names in table order.
    std::vector<std::string> GridNames() const;

    // The SMTP presets file: "smtpserver.cfg" in PresetsFolder, by default
    // (empty) the program's folder.
    static std::string PresetsFileName();
    static inline std::string PresetsFolder;
    // The text of lblTempoArq for a duration: the seconds fill the pattern's
    // digit places from the right ("Duration: 00:05" for 5).
    static std::string FormatDuration(const std::string& pattern, double seconds);

public slots:
    void reject() override;

private:
    void BuildSoundPage();
    void BuildMailPage();
    void BuildPluginsPage();
    void LoadPresets();
    void ListMapiClients();
    void FillPluginTable();
    static void ClosePluginTable();
    void FillGrid();
    void PlaceIntervalControls();
    void ShowDuration();
    void StopSoundTest();
    void ApplyPreset(int index);
    void EmitirSomToggled(bool on);
    void SendMailError(int errorCode, const std::string& errorText);
    void SendMailFinished();
    void SetSending(bool sending);
    // Builds Result; false when the chosen sound cannot be read.
    bool BuildResult();
    bool Warn(const std::string& text, const std::string& title);

    std::string SoundPath;
    double SoundDuration = 0;
    bool Changed = false;
    std::unique_ptr<TDadosConfigViewer> Snapshot;
    std::unique_ptr<TDadosConfigViewer> Result;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<TqvWavePlayer> TestPlayer;
    std::string LastRecipient;
    std::int32_t m_shownLanguage = 0;

    struct Preset {
        std::string name;
        std::string host;
        std::int32_t port = 25;
        bool authenticate = false;
        std::string user;
        std::string password;
        bool ssl = false;
    };
    std::vector<Preset> m_presets;
    QAction* m_presetsButton = nullptr;
    std::vector<QWidget*> m_gridPanels;
};

extern TfrmCfgViewer* frmCfgViewer;
