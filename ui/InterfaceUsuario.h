#pragma once

// The main window (unit InterfaceUsuario, global Form1): the frame, the open
// data file and the layout (InterfaceUsuario.cpp, InterfaceUsuarioFile.cpp),
// the server tree, pages and server events (InterfaceUsuarioTree.cpp), the
// readings and the alarm list (InterfaceUsuarioAlarms.cpp), the server and
// group actions (InterfaceUsuarioServers.cpp) and what the GPRS module server
// uses of the window (InterfaceUsuarioGprs.cpp). Main thread only, but for
// GprsServerStatus, which the GPRS listener may call from its thread.

#include "comm/CommMonitor.h"
#include "comm/GprsMainWindow.h"
#include "core/Language.h"
#include "platform/DateTime.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class Packages;
class QAction;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class TAlarmeItemVwr;
class TAlarmeListVwr;
class TbsSkinExPanel;
class TbsSkinPanel;
class TConfiguracao;
class TDadosConfigViewer;
class TGprsDialogs;
class TGprsServerManager;
class TGprsViewerAdapter;
class TGrupoServidor;
class TGrupoServidorList;
class TImageList;
class TInstrumento;
class TJvMruList;
class TListItem;
class TqvPanelDisplay;
class TqvSendMail;
class TqvSkinListView;
class TqvSqliteStorage;
class TqvWavePlayer;
class TScrollBox;
class TServidor;
class TServidorGprs;
class TServidorList;
class TServidorLocal;

// The object behind a node of the server tree (a group, a server or an
// instrument, told apart by the node's image), as a pointer value.
inline constexpr int NodeObjectRole = Qt::UserRole + 10;

// Window message 3755: accepted and ignored.
inline constexpr int WM_NOOP_NOTIFY = 3755;

// What the server, server-kind and group dialogs answer, seen from the
// window's actions; the dialogs' own unit fills it in. Each returns the
// dialog's outcome: the kind chooser its modal result (10 local, 2 cancel,
// any other a GPRS module), the editors true for OK.
struct TServerDialogs {
    std::function<int()> ChooseKind;
    std::function<bool(TServidor& server, bool editMode)> EditServer;
    std::function<bool(TGrupoServidor& group, TServidorList& available, TServidorList& members,
                       TServidorList& nonMembers)>
        EditGroup;
};

class TForm1 : public QMainWindow, public IGprsMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // Components, by their names.
    QStatusBar* bsSkinStatusBar1 = nullptr;
    QLabel* spServidor = nullptr;
    QLabel* spServidorGPRS = nullptr;
    QLabel* StatusPanel = nullptr;
    QWidget* panelTreeView = nullptr;
    QLabel* bsPngImageView1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnConnectAll = nullptr;
    QToolButton* btnAddServidor = nullptr;
    QToolButton* btnDropServidor = nullptr;
    QAction* ToolButton2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QTreeWidget* tvwServidores = nullptr;
    QSplitter* bsSkinSplitter1 = nullptr;
    QWidget* bsSkinPanel1 = nullptr;
    QSplitter* bsSkinSplitter2 = nullptr;
    QTabWidget* PgCtrlGrupos = nullptr;
    QWidget* tsGeral = nullptr;
    TbsSkinPanel* PanelScroll = nullptr;
    TScrollBox* ScrollBox = nullptr;
    QWidget* tsAlarmes = nullptr;
    TbsSkinPanel* PanelScrollAlarm = nullptr;
    TScrollBox* ScrollBoxAlarm = nullptr;
    TbsSkinExPanel* panelAlarmes = nullptr;
    QToolButton* btnAlarmesPopupMenu = nullptr;
    TqvSkinListView* lvwAlarmes = nullptr;
    QWidget* barraBotoesDireita = nullptr;
    QToolButton* btnMute = nullptr;
    QToolButton* btnListenGPRS = nullptr;
    // Made on first use (FileDialog).
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    std::unique_ptr<TJvMruList> mruListArquivos;
    std::unique_ptr<TqvSqliteStorage> SQLiteStorage;
    TqvSendMail* sendMail = nullptr;
    QTimer* tmrComunica = nullptr;
    std::unique_ptr<TImageList> imgListTreeView;
    std::unique_ptr<TImageList> imgList18;
    std::unique_ptr<TImageList> ImageList1;
    std::unique_ptr<TImageList> imgListLateral;

    // Menus and actions.
    QMenu* mnArquivo = nullptr;
    QMenu* mnArquivosRecentes = nullptr;
    QMenu* mnExibir = nullptr;
    QMenu* mnServidor = nullptr;
    QMenu* mnGrupo = nullptr;
    QMenu* mnAjuda = nullptr;
    QMenu* ppmServidor = nullptr;
    QMenu* ppmListaAlarmes = nullptr;
    QAction* mnEnviarFuncao = nullptr;
    QAction *actFileNew = nullptr, *actFileOpen = nullptr, *actFileClose = nullptr, *actFileOptions = nullptr,
            *actFileViewerOptions = nullptr, *actFileExit = nullptr;
    QAction *actViewServidores = nullptr, *actViewAlarmes = nullptr, *actViewGrupoAlarmes = nullptr;
    QAction *actServerConnectAll = nullptr, *actServerConnect = nullptr, *actServerDisconnect = nullptr,
            *actServerAdd = nullptr, *actServerEdit = nullptr, *actServerDrop = nullptr,
            *actServerOpenRemote = nullptr, *actServGprsFindInstr = nullptr, *actServGprsConfigAlrms = nullptr,
            *actServGprsSyncRTC = nullptr;
    QAction *actGroupConnectAll = nullptr, *actGroupAdd = nullptr, *actGroupEdit = nullptr, *actGroupDrop = nullptr;
    QAction *actHelpContents = nullptr, *actHelpInstrSuportados = nullptr, *actHelpDynIP = nullptr,
            *actHelpLinkQuorvel = nullptr, *actHelpLinkTavrol = nullptr, *actHelpLinkForum = nullptr,
            *actHelpAbout = nullptr;
    QAction *actListaAlarmesCheck = nullptr, *actListaAlarmesClearInactive = nullptr,
            *actListaAlarmesGoTo = nullptr;
    QAction *actDeviceVirtualAlarms = nullptr, *actDeviceRename = nullptr, *actDeviceDelete = nullptr;

    // Run-time state.
    std::string BaseCaption;
    // Created on the first successful open, kept (emptied) afterwards.
    std::unique_ptr<TConfiguracao> Config;
    std::unique_ptr<TDadosConfigViewer> Preferences;
    std::unique_ptr<TServidorList> Servers;
    std::unique_ptr<TGrupoServidorList> Groups;
    std::unique_ptr<TAlarmeListVwr> Alarms;
    std::unique_ptr<TqvWavePlayer> WavePlayer;
    bool Muted = false;
    // The server, kind and group dialogs.
    TServerDialogs ServerDialogs;
    // The preferences window (frmCfgViewer) over the preferences: true when
    // the user changed them, which the record then holds.
    std::function<bool(TDadosConfigViewer& preferences)> PreferencesDialog;

    const Language& Lang() const { return *m_language; }
    std::string Text(const char* key) const;

    // Frame, data file and layout.
    bool OpenDataFile(const std::string& path);
    bool CloseDataFile();
    int AskPassword(bool showForgotLink);
    void SaveLayout();
    void LoadLayout();
    void TranslateTexts();
    void RefreshMruMenu();
    void MruItemClick(QAction* item);
    void mruListArquivosEnumText(const std::string& value, int index);
    void actFileOpenExecute();
    void actFileNewExecute();
    void actFileCloseExecute();
    void actFileOptionsExecute();
    void actFileViewerOptionsExecute();
    void actHelpContentsExecute(QAction* sender);
    void actHelpLinkQuorvelExecute(QAction* sender);
    void actHelpAboutExecute();
    // The help page of a help context (5 the contents, 680 the supported
    // instruments, 1150 dynamic IP; any other the contents) in HelpFolder:
    // the page of the language's folder (pt-BR, en, es, fr), or of the
    // Portuguese one where that language has none.
    QString HelpPage(std::int32_t context, std::int32_t languageNumber) const;
    // The help beside the program (help/ in the program's folder).
    QString HelpFolder;
    // Opens an address in the desktop's browser: a help page beside the
    // program or a web address of the window's table. A missing page, or an
    // address nothing opens, is told in a box that names it. Every address
    // the window opens goes through here.
    bool OpenAddress(const QUrl& url);
    // Opens an address for OpenAddress; unset, the desktop opens it
    // (tests put their own hand here).
    std::function<bool(const QUrl& url)> OpenUrl;
    // Tells, in the main window's box, an address whose opener did not
    // start when others opened it (the plug-ins' links, which go through
    // QDesktopServices); nothing while there is no main window.
    static void TellAddressNotOpened(const QUrl& url);
    // The desktop session is ending: false when the open file refuses to close.
    bool QueryEndSession();
    // The ask-the-close-password time limit at the session's end (15 s).
    int EndSessionPromptTimeout = 15000;

    // Tree, pages and server events.
    QTreeWidgetItem* AddServerNode(QTreeWidgetItem* parent, TServidor* server);
    QTreeWidgetItem* AddInstrumentNode(TServidor* server, TInstrumento* instrument);
    void DeleteInstrumentNode(TServidor* server, TInstrumento* instrument);
    QTreeWidgetItem* FindInstrumentNode(TServidor* server, std::int32_t id) const;
    void AddGroupViews(TGrupoServidor* group);
    void RemoveGroupViews(TGrupoServidor* group);
    TGrupoServidor* FindGroup(std::int32_t id) const;
    void ConnectServer(TServidor* server);
    TbsSkinPanel* GetServerPanel(TServidor* server) override;
    TbsSkinExPanel* CreateServerPanel(TScrollBox* box, const std::string& caption);
    bool FitPanelHeight(TbsSkinPanel* panel);
    TScrollBox* CreateGroupPage(QWidget* page);
    // Skins a page's panel, lowered, and fills it with a white scroll box,
    // which it returns.
    static TScrollBox* FillPagePanel(TbsSkinPanel* panel);
    void UpdateGeneralTab();
    void RefreshGroupImage(std::int32_t groupId);
    void RefreshGroupImage(TGrupoServidor* group);
    void SetInstrumentNodeImage(QTreeWidgetItem* node, std::int32_t status);
    void GoToInstrument(TInstrumento* instrument);
    void SelectInstrumentPanel(TInstrumento* instrument);
    void UpdateActions();
    static int NodeImage(const QTreeWidgetItem* node);
    static bool IsGroupNode(const QTreeWidgetItem* node);
    static bool IsServerNode(const QTreeWidgetItem* node);
    static bool IsInstrumentNode(const QTreeWidgetItem* node);
    static QTreeWidgetItem* GetServerNode(QTreeWidgetItem* node);
    static QTreeWidgetItem* GetGroupNode(QTreeWidgetItem* node);
    TGrupoServidor* GetGroupOfNode(QTreeWidgetItem* node) const;
    static TServidor* ServerOfNode(const QTreeWidgetItem* node);
    static TInstrumento* InstrumentOfNode(const QTreeWidgetItem* node);
    void ServerConnected(TServidor* sender);
    void ServerDisconnected(TServidor* sender);
    void ServerConnectionLost(TServidor* sender);
    void ServerGroupChanged(TServidor* sender, std::int32_t oldId, std::int32_t newId);
    void InstrumentAdded(TServidor* sender, TInstrumento* instrument);
    void InstrumentRemoved(TServidor* sender, TInstrumento* instrument);
    void InstrumentDestroyed(TInstrumento* instrument);
    void GprsConnectRequest(TServidorGprs* server);
    void GprsDisconnectRequest(TServidorGprs* server);
    void ServerPanelDblClick(TbsSkinExPanel* panel);
    void InstrumentPanelClick(QObject* sender);
    void tvwServidoresChange();
    void tvwServidoresContextPopup(const QPoint& position);
    void tvwServidoresDblClick();
    // The tree's hint at a point of its viewport: a server node's shows the
    // server's name and where it is reached. False for any other place,
    // which keeps the tree's own hint.
    bool bsSkinHint1ShowHint(const QPoint& position, const QPoint& globalPosition);
    void PgCtrlGruposChange();
    void tsGeralResize(QWidget* page);
    void actViewServidoresExecute();
    void actViewAlarmesExecute();
    void actViewGrupoAlarmesExecute();

    // Readings and alarm list.
    bool HandleMessage(QEvent* message);
    void DrainServerQueue(TServidorLocal* server);
    void ProcessPackage(TServidorLocal* server, Packages* package);
    void AddAlarm(TServidor* server, const TAlarmeItemVwr& item) override;
    bool DeactivateAlarm(TServidor* server, const TAlarmeItemVwr& item, bool copyTime) override;
    void MergeServerAlarms(TServidor* server, TAlarmeListVwr& alarms, TDateTime time) override;
    void UpdateAlarmIcons(TServidor* server) override;
    void UpdateAlarmSound() override;
    void UpdateAlarmActions();
    void lvwAlarmesClick();
    void lvwAlarmesDblClick();
    void actListaAlarmesCheckExecute();
    void actListaAlarmesClearInactiveExecute();
    void actListaAlarmesGoToExecute();
    void btnMuteClick();
    void panelAlarmesClose();
    // Ctrl+C: the selected rows as tab-separated text.
    QString SelectedAlarmsText() const;
    // The item of an alarm row; nil for none.
    static TAlarmeItemVwr* ItemOfRow(const TListItem* row);

    // Server and group actions.
    void ApplyGroupMembers(TGrupoServidor* group, TServidorList& members, TServidorList& nonMembers);
    void actServerAddExecute();
    void actServerEditExecute();
    void actServerDropExecute();
    void actServerConnectExecute();
    void actServerDisconnectExecute();
    void actServerConnectAllExecute();
    void actServerOpenRemoteExecute();
    void actGroupAddExecute();
    void actGroupEditExecute();
    void actGroupDropExecute();
    void actGroupConnectAllExecute();
    // The remote program's arguments for a local server, the instrument's
    // database id when one is selected (negative: none).
    static QStringList RemoteArguments(const TServidorLocal& server, std::int32_t selectedId);

    // The GPRS module server's events and what it uses of the window.
    void UpdateGprsStatus();
    void btnListenGPRSClick();
    // Starts the module server on the data file's port; a port outside
    // 1..65535 is refused without listening, and the status panel says so.
    bool ListenGprs(std::int32_t port);
    // The server, kind and group dialogs and the preferences window.
    void InstallDialogs();
    // The GPRS module server reaches the viewers of the model registry.
    void InstallGprsViewers();
    void GprsClientConnected(std::int32_t id);
    void GprsClientDisconnected(std::int32_t id);
    void GprsServerError(QObject* sender, const std::exception& error, int code);
    void GprsServerStatus(const std::string& text);
    // The provisional password by e-mail, and the hidden support prompt
    // (Ctrl+Shift+F12) that docks the communication monitor.
    void MailProvisionalPassword();
    void sendMailError(int errorCode, const std::string& errorText);
    void sendMailSendFinished();
    void InstallSupportShortcut();
    void ApplicationShortCut(const QKeyEvent& key, bool& handled);
    void SupportPrompt();
    // Docks the communication monitor at the bottom of the pages' panel,
    // below a bar that sizes it.
    void DockMonitor();
    // The bar above the docked monitor, made by the first docking.
    QWidget* MonitorSplitter = nullptr;
    void SetStatusText(const std::string& text) override;
    std::string DefaultSmsPluginId() override;
    TqvSqliteStorage* SettingsStore() override { return SQLiteStorage.get(); }
    std::unique_ptr<IGprsProgress> CreateProgress() override;
    bool ConfirmLostInstruments(const TInstrumentoList& instruments, TInstrumentoList& removed) override;

    // The GPRS operations and the instrument actions of the tree, and the
    // module server's own windows (InterfaceUsuarioGprs.cpp).
    void InstallGprsActions();
    TServidorGprs* SelectedGprsServer() const;
    void actServGprsFindInstrExecute();
    void actServGprsConfigAlrmsExecute();
    void actServGprsSyncRTCExecute();
    void mnEnviarFuncaoClick();
    void actDeviceRenameExecute();
    void actDeviceVirtualAlarmsExecute();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFileDialog* FileDialog(bool save);
    void TranslateFileDialog(QFileDialog* dialog);
    void CreateComponents();
    void CreateActions();
    void CreateMenus();
    void CreateAlarmList();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    bool FormMouseWheel(QWidget* under, int delta, Qt::KeyboardModifiers modifiers);
    void ShowError(const std::string& text, const std::string& title);
    // The box of an address the desktop's opener did not start for.
    void ShowAddressNotOpened(const QUrl& url);
    void FreeDataFile();
    TScrollBox* ScrollBoxOfServer(const TServidor* server) const;
    void MovePanelTo(TbsSkinPanel* panel, TScrollBox* box);
    void ShowAlarmPagePanel(TqvPanelDisplay* panel, bool show);
    TServidor* SelectedServer() const;
    QTreeWidgetItem* SelectedNode() const;
    int ScaledAlarmPanelsTop() const;

    std::unique_ptr<Language> m_language;
    // ToolButton1's place on ToolBar1. A tool bar shows and hides the
    // widgets it holds by their places: a widget hidden by itself comes back
    // at the tool bar's next layout.
    QAction* m_toolButton1Place = nullptr;
    // The width of the pages' panels (PanelScroll's); a page narrower than
    // this shows its panel at the page's width, scrolling sideways.
    static constexpr int kPagePanelWidth = 720;
    // Forwards the GPRS module server's monitor lines to frmTelaMonitor once
    // the support prompt made it.
    std::unique_ptr<ICommMonitor> m_monitor;
    std::unique_ptr<TGprsViewerAdapter> m_viewerAdapter;
    // The time-out dialog and hidden rule editors of the module server;
    // freed after it, as a member.
    std::unique_ptr<TGprsDialogs> m_gprsDialogs;
    // The folder both file dialogs start in ("NAVIGATE_FOLDER").
    QString m_dialogFolder;
    // The file last chosen in each file dialog; a later cancel keeps it.
    QString m_openFileName;
    QString m_saveFileName;
    bool m_shown = false;
    bool m_closing = false;
};

extern TForm1* Form1;
