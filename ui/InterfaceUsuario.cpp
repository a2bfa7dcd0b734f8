/*
 * Builds the viewer's main window and ties its menus, tree, pages and alarm list to the servers,
 * the GPRS module server and the SMS plug-ins. The constructor works in a fixed order, since each
 * stage uses what earlier ones made: pictures, actions, components, menus, then texts, settings,
 * preferences, sound and communication. The first show restores the stored placement and opens a
 * file named on the command line. Closing first asks CloseDataFile, which can refuse, and then
 * stores the placement. An event filter on the whole application handles wheel, key, hint and
 * resize events before the controls get them.
 */
#include "ui/InterfaceUsuario.h"

#include "comm/GprsServerManager.h"
#include "comm/PackageQueuedEvent.h"
#include "comm/ThreadComunica.h"
#include "components/qvSendMail.h"
#include "components/qvSkinListView.h"
#include "components/qvWavePlayer.h"
#include "core/AlarmeListVwr.h"
#include "core/Formata.h"
#include "core/Geral.h"
#include "core/GrupoServidorList.h"
#include "core/HelpAbout.h"
#include "core/Servidor.h"
#include "core/ServidorList.h"
#include "core/SkinMessage.h"
#include "core/SplashProgress.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "core/ViewRoles.h"
#include "core/qvRegistryStorage.h"
#include "core/qvSqliteStorage.h"
#include "platform/ImageList.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtText.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinData.h"
#include "platform/bsSkinExPanel.h"
#include "ui/DadosConfigViewer.h"
#include "ui/GetSenha.h"
#include "ui/GprsDialogs.h"
#include "ui/GprsViewerAdapter.h"
#include "ui/Languages_form1.h"
#include "ui/MainWindowImages.h"
#include "ui/MruList.h"
#include "ui/PluginManager.h"
#include "ui/TelaMonitor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScrollBar>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

// The constructor does not set it, but the destructor clears it. Code that reaches the window this
// way has to expect null, as TellAddressNotOpened does.
TForm1* Form1 = nullptr;

namespace {

Q_LOGGING_CATEGORY(lcWindow, "tavrol.window")

// Draws each tree node's picture from its ImageIndexRole (the node kinds'
// image indexes), so that the model's image changes show at once.
class TTreeImageDelegate : public QStyledItemDelegate {
public:
    TTreeImageDelegate(const TImageList* images, QObject* parent) : QStyledItemDelegate(parent), m_images(images) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class goes first: it fills the option from the model, and could otherwise
        // replace the picture chosen below.
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant image = index.data(ImageIndexRole);
        // A node without the role, or with an index outside the list, stays as the base class
        // prepared it.
        if (image.isValid() && m_images->IsValidIndex(image.toInt())) {
            option->icon = QIcon(m_images->Image(image.toInt()));
            option->decorationSize = QSize(m_images->Width(), m_images->Height());
            // Without this flag the style takes the item as having no picture and leaves the icon
            // out.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    // Borrowed, not owned: the list is read whenever an item is drawn, so it has to last as long
    // as the tree is painted.
    const TImageList* m_images;
};

// The GPRS module server writes to the monitor only once the support prompt
// made it; until then every line is skipped.
class TMonitorForwarder : public ICommMonitor {
public:
    bool IsMonitoring() override { return frmTelaMonitor && frmTelaMonitor->IsMonitoring(); }
    void PostLine(const std::string& text) override
    {
        if (frmTelaMonitor)
            frmTelaMonitor->PostLine(text);
    }
};

// The handle every plug-in call names the viewer's instance by.
constexpr SmsHandle kApplicationWindowHandle = 1;

QAction* NewAction(QObject* owner, const char* name, const char* caption)
{
    // fromLatin1 turns each byte into one character and loses none. CreateActions relies on this
    // when it gets the bytes back and converts them from Windows-1252.
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TForm1::TForm1(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("TAVROL  Viewer"));
    resize(1024, 720);
    HelpFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    // 1. The form, then one step of the splash screen.
    imgListTreeView = MakeTreeImages();
    imgList18 = MakePanelMarks();
    ImageList1 = MakeToolImages();
    imgListLateral = MakeSideImages();
    // The pictures above must exist by now, as CreateComponents takes icons from them. It also
    // hands the actions to the tool buttons, and CreateMenus puts them into the menus, so the
    // actions come first.
    CreateActions();
    CreateComponents();
    CreateMenus();
    StepSplashProgress();

    // 2. Maximised; the two fixed pages without tabs, the general page active.
    setWindowState(windowState() | Qt::WindowMaximized);
    PgCtrlGrupos->setTabVisible(PgCtrlGrupos->indexOf(tsGeral), false);
    PgCtrlGrupos->setTabVisible(PgCtrlGrupos->indexOf(tsAlarmes), false);
    // After both tabs are hidden, because hiding the current tab makes Qt move on to another one.
    PgCtrlGrupos->setCurrentWidget(tsGeral);

    // 3. The caption with the program's version.
    BaseCaption = FromQString(windowTitle()) + " " + GetFileVersionValue("FileVersion");
    setWindowTitle(ToQString(BaseCaption));
    // 4.
    m_toolButton1Place->setVisible(false);
    ToolButton2->setVisible(false);
    // 5. Qt scales by the screen's pixels per inch itself; the skinned
    // controls follow the global data module's scaling.
    if (dmGlobal && logicalDpiX() != 96)
        dmGlobal->ScaleToScreen(this);
    // 6. The decimal mark is "." (the application object sets the C numeric
    // locale); 7. the window's language.
    m_language = std::make_unique<Language>(Form1Table, Form1TableRows, CurrentLanguageNumber());

    // 8. The viewer's own settings store.
    SQLiteStorage = std::make_unique<TqvSqliteStorage>();
    // It holds the mail login's password: readable by the user only.
    const std::string settingsFile = (dmGlobal ? dmGlobal->DataFolder : std::string()) + Text("CONFIG_FILE");
    // Done before the storage gets the file's name. A failure is logged and the start goes on.
    if (!KeepOwnerOnly(settingsFile))
        qCWarning(lcWindow, "the viewer's settings file cannot be made private to its owner");
    SQLiteStorage->SetDatabaseName(settingsFile);
    SQLiteStorage->SetSubPath("Configs");
    // 9. The preferences.
    Preferences = std::make_unique<TDadosConfigViewer>();
    Preferences->Load(*SQLiteStorage);
    // 10. The alarm sound.
    WavePlayer = std::make_unique<TqvWavePlayer>();
    // Sound and pause both come from the preferences, so these must be loaded before the player is
    // set up.
    WavePlayer->LoadFromStream(Preferences->Sonoro->ArqAudio.get());
    WavePlayer->SetPause(Preferences->Sonoro->TempoEmitirNovamente);
    Muted = false;

    // 11. Texts, actions and the recent files.
    TranslateTexts();
    UpdateActions();
    mruListArquivos = std::make_unique<TJvMruList>(dmGlobal ? dmGlobal->CfgStorage.get() : nullptr, 10);
    mruListArquivos->SetActive(true);
    RefreshMruMenu();

    // 12. The page panels.
    PanelScroll->resize(kPagePanelWidth, tsGeral->height());
    PanelScrollAlarm->resize(kPagePanelWidth, tsAlarmes->height());

    // 13. The GPRS module server, not listening yet.
    GprsServer = new TGprsServerManager(this);
    // The callbacks capture this and work on the window's data. The destructor therefore deletes
    // the server before it frees the data file and the lists.
    GprsServer->OnCliConnect = [this](TGprsServerManager*, std::int32_t id) { GprsClientConnected(id); };
    GprsServer->OnCliDisconnect = [this](TGprsServerManager*, std::int32_t id) { GprsClientDisconnected(id); };
    GprsServer->OnError = [this](TGprsServerManager* sender, const std::exception& error, int code, std::int32_t) {
        GprsServerError(sender, error, code);
    };
    GprsServer->OnStatus = [this](QObject*, const std::string& text) { GprsServerStatus(text); };
    m_monitor = std::make_unique<TMonitorForwarder>();
    GprsServer->SetMainWindow(this);
    GprsServer->SetMonitor(m_monitor.get());
    InstallGprsViewers();
    InstallGprsActions();

    // 14. The SMS plug-in host.
    PluginManager = new TPluginManager(this, ProgramPluginFolder(), kApplicationWindowHandle);
    // Scanned before the paths are stored and before the server receives the host, so that both
    // steps work with the plug-ins found.
    PluginManager->ScanFolder();
    PluginManager->StorePaths(SQLiteStorage.get());
    GprsServer->SetPluginHost(PluginManager);

    InstallDialogs();

    // The local servers' polling threads and their replies' message.
    TThreadComunica::Install();
    SetPackageQueuedReceiver(this);
    // The desktop asks here before it ends the session. When QueryEndSession answers false,
    // because the data file was not closed, the session manager is asked to cancel.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!QueryEndSession())
            manager.cancel();
    });
    // Set on the application so that the wheel is caught over whichever child the pointer is on.
    // It comes late on purpose: eventFilter reads the tree, the pages and the alarm list, which
    // must exist by then.
    qApp->installEventFilter(this);
    // 15.
    InstallSupportShortcut();
}

TForm1::~TForm1()
{
    // Goes first: events sent while the parts below are taken down must not reach eventFilter,
    // which still reads them.
    qApp->removeEventFilter(this);
    // A reply that arrives from now on must not be sent to a window that is going away.
    SetPackageQueuedReceiver(nullptr);
    mruListArquivos->SetActive(false);
    // Before the data file, the monitor forwarder and the plug-in host, all of which the server
    // may still use. The pointer is cleared at once, so that code run by the later steps finds
    // null and not a freed object.
    delete GprsServer;
    GprsServer = nullptr;
    FreeDataFile();
    if (Servers) {
        // From the last to the first, so that a server which leaves the list while it disconnects
        // does not shift those still to be visited.
        for (std::int32_t i = Servers->Count() - 1; i >= 0; --i)
            Servers->Get(i)->DisconnectQuietly();
    }
    Servers.reset();
    Groups.reset();
    Alarms.reset();
    // The player goes before the preferences, whose audio stream it was loaded from.
    WavePlayer.reset();
    Preferences.reset();
    // Safe in this order only because the GPRS server, which was given this host, is already gone.
    delete PluginManager;
    PluginManager = nullptr;
    // Clears the global only if it names this window; another window's entry is left alone.
    if (Form1 == this)
        Form1 = nullptr;
}

std::string TForm1::Text(const char* key) const
{
    // Needs m_language, which the constructor makes after the actions, components and menus. Code
    // that builds those cannot ask for a text here, which is why their first captions are
    // literals.
    return m_language->Text(key);
}

void TForm1::CreateActions()
{
    // These objects are shared by the menu bar, the pop-up menus and the tool bar, so enabling,
    // ticking or renaming an action shows wherever it is offered.
    actFileNew = NewAction(this, "actFileNew", "Novo...");
    actFileOpen = NewAction(this, "actFileOpen", "Abrir...");
    actFileClose = NewAction(this, "actFileClose", "Fechar arquivo");
    actFileOptions = NewAction(this, "actFileOptions", "Propriedades do arquivo");
    actFileViewerOptions = NewAction(this, "actFileViewerOptions", "Prefer\xEAncias");
    actFileExit = NewAction(this, "actFileExit", "Sair");
    actFileExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    actViewServidores = NewAction(this, "actViewServidores", "Lista de Servidores");
    actViewAlarmes = NewAction(this, "actViewAlarmes", "Lista de Alarmes");
    actViewGrupoAlarmes = NewAction(this, "actViewGrupoAlarmes", "Grupo dos Alarmados");
    for (QAction* view : {actViewServidores, actViewAlarmes, actViewGrupoAlarmes})
        view->setCheckable(true);
    // Servers and alarms start ticked, while actViewGrupoAlarmes stays unticked.
    actViewServidores->setChecked(true);
    actViewAlarmes->setChecked(true);
    actServerConnectAll = NewAction(this, "actServerConnectAll", "Conectar em todos");
    actServerConnect = NewAction(this, "actServerConnect", "Conectar");
    actServerDisconnect = NewAction(this, "actServerDisconnect", "Desconectar");
    actServerAdd = NewAction(this, "actServerAdd", "Adicionar servidor");
    actServerEdit = NewAction(this, "actServerEdit", "Editar servidor");
    actServerDrop = NewAction(this, "actServerDrop", "Remover servidor");
    actServerOpenRemote = NewAction(this, "actServerOpenRemote", "Abrir no Tavrol Remote");
    actServGprsFindInstr = NewAction(this, "actServGprsFindInstr", "Procurar instrumentos");
    actServGprsConfigAlrms = NewAction(this, "actServGprsConfigAlrms", "Configurar alarmes");
    actServGprsSyncRTC = NewAction(this, "actServGprsSyncRTC", "Ajustar data e hora");
    actGroupConnectAll = NewAction(this, "actGroupConnectAll", "Conectar em todos");
    actGroupAdd = NewAction(this, "actGroupAdd", "Adicionar grupo");
    actGroupEdit = NewAction(this, "actGroupEdit", "Editar grupo");
    actGroupDrop = NewAction(this, "actGroupDrop", "Remover grupo");
    // The literal is cut in two after \xFA because the d that follows is a hexadecimal digit too
    // and would be read as part of the escape.
    actHelpContents = NewAction(this, "actHelpContents", "Conte\xFA" "do");
    actHelpContents->setShortcut(QKeySequence(Qt::Key_F1));
    actHelpInstrSuportados = NewAction(this, "actHelpInstrSuportados", "Instrumentos Suportados");
    actHelpDynIP = NewAction(this, "actHelpDynIP", "Problemas com IP Din\xE2mico");
    actHelpLinkQuorvel = NewAction(this, "actHelpLinkQuorvel", "");
    actHelpLinkTavrol = NewAction(this, "actHelpLinkTavrol", "");
    actHelpLinkForum = NewAction(this, "actHelpLinkForum", "Quorvel F\xF3rum");
    actHelpAbout = NewAction(this, "actHelpAbout", "Sobre");
    actHelpAbout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    actListaAlarmesCheck = NewAction(this, "actListaAlarmesCheck", "Marcar/Desmarcar");
    actListaAlarmesClearInactive = NewAction(this, "actListaAlarmesClearInactive", "Limpar inativos");
    actListaAlarmesGoTo = NewAction(this, "actListaAlarmesGoTo", "Selecionar instrumento");
    actDeviceVirtualAlarms = NewAction(this, "actDeviceVirtualAlarms", "Alarmes Virtuais");
    actDeviceRename = NewAction(this, "actDeviceRename", "Renomear");
    actDeviceDelete = NewAction(this, "actDeviceDelete", "Excluir");
    // The texts built in are Windows-1252; Qt shows them converted.
    for (QAction* action : findChildren<QAction*>())
        action->setText(ToQString(action->text().toLatin1().toStdString()));

    // The lambdas drop the checked flag that triggered carries. With this as context object, Qt
    // ends the connections when the window is destroyed.
    connect(actFileNew, &QAction::triggered, this, [this] { actFileNewExecute(); });
    connect(actFileOpen, &QAction::triggered, this, [this] { actFileOpenExecute(); });
    connect(actFileClose, &QAction::triggered, this, [this] { actFileCloseExecute(); });
    connect(actFileOptions, &QAction::triggered, this, [this] { actFileOptionsExecute(); });
    connect(actFileViewerOptions, &QAction::triggered, this, [this] { actFileViewerOptionsExecute(); });
    // Through close() and so through closeEvent, which means that leaving by the menu asks the
    // same question as the window's close button.
    connect(actFileExit, &QAction::triggered, this, [this] { close(); });
    connect(actViewServidores, &QAction::triggered, this, [this] { actViewServidoresExecute(); });
    connect(actViewAlarmes, &QAction::triggered, this, [this] { actViewAlarmesExecute(); });
    connect(actViewGrupoAlarmes, &QAction::triggered, this, [this] { actViewGrupoAlarmesExecute(); });
    connect(actServerConnectAll, &QAction::triggered, this, [this] { actServerConnectAllExecute(); });
    connect(actServerConnect, &QAction::triggered, this, [this] { actServerConnectExecute(); });
    connect(actServerDisconnect, &QAction::triggered, this, [this] { actServerDisconnectExecute(); });
    connect(actServerAdd, &QAction::triggered, this, [this] { actServerAddExecute(); });
    connect(actServerEdit, &QAction::triggered, this, [this] { actServerEditExecute(); });
    connect(actServerDrop, &QAction::triggered, this, [this] { actServerDropExecute(); });
    connect(actServerOpenRemote, &QAction::triggered, this, [this] { actServerOpenRemoteExecute(); });
    connect(actGroupConnectAll, &QAction::triggered, this, [this] { actGroupConnectAllExecute(); });
    connect(actGroupAdd, &QAction::triggered, this, [this] { actGroupAddExecute(); });
    connect(actGroupEdit, &QAction::triggered, this, [this] { actGroupEditExecute(); });
    connect(actGroupDrop, &QAction::triggered, this, [this] { actGroupDropExecute(); });
    // The loop variable is captured by value, so each connection keeps its own action and the
    // shared handler can tell by it which entry was chosen. The web links below work the same way.
    for (QAction* help : {actHelpContents, actHelpInstrSuportados, actHelpDynIP})
        connect(help, &QAction::triggered, this, [this, help] { actHelpContentsExecute(help); });
    for (QAction* link : {actHelpLinkQuorvel, actHelpLinkTavrol, actHelpLinkForum})
        connect(link, &QAction::triggered, this, [this, link] { actHelpLinkQuorvelExecute(link); });
    connect(actHelpAbout, &QAction::triggered, this, [this] { actHelpAboutExecute(); });
    connect(actListaAlarmesCheck, &QAction::triggered, this, [this] { actListaAlarmesCheckExecute(); });
    connect(actListaAlarmesClearInactive, &QAction::triggered, this, [this] { actListaAlarmesClearInactiveExecute(); });
    connect(actListaAlarmesGoTo, &QAction::triggered, this, [this] { actListaAlarmesGoToExecute(); });
    // The GPRS operations and the instrument actions are connected in
    // InstallGprsActions; deleting an instrument is never offered.
    actDeviceDelete->setVisible(false);
}

void TForm1::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("bsSkinMainMenuBar1"));
    // Captions are converted from Windows-1252 right here, since the conversion pass in
    // CreateActions covers actions and has already run. The & marks the letter that opens the menu
    // with Alt.
    auto menu = [&](const char* name, const char* caption) {
        auto* m = new QMenu(ToQString(caption), this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    mnArquivo = menu("mnArquivo", "&Arquivo");
    mnArquivosRecentes = menu("mnArquivosRecentes", "Arquivos Recentes");
    // Nothing is in it yet; the constructor calls RefreshMruMenu once the recent-file list is
    // active.
    mnArquivosRecentes->setEnabled(false);
    mnArquivo->addAction(actFileNew);
    mnArquivo->addAction(actFileOpen);
    mnArquivo->addMenu(mnArquivosRecentes);
    mnArquivo->addAction(actFileClose);
    mnArquivo->addSeparator();
    mnArquivo->addAction(actFileOptions);
    mnArquivo->addAction(actFileViewerOptions);
    mnArquivo->addSeparator();
    mnArquivo->addAction(actFileExit);
    mnExibir = menu("mnExibir", "&Exibir");
    mnExibir->addActions({actViewServidores, actViewAlarmes, actViewGrupoAlarmes});
    mnServidor = menu("mnServidor", "&Servidor");
    mnServidor->addActions({actServerConnectAll, actServerConnect, actServerDisconnect});
    mnServidor->addSeparator();
    mnServidor->addActions({actServerAdd, actServerEdit, actServerDrop});
    mnServidor->addSeparator();
    mnServidor->addActions({actServerOpenRemote, actServGprsFindInstr, actServGprsConfigAlrms, actServGprsSyncRTC});
    mnGrupo = menu("mnGrupo", "&Grupo");
    mnGrupo->addAction(actGroupConnectAll);
    mnGrupo->addSeparator();
    mnGrupo->addActions({actGroupAdd, actGroupEdit, actGroupDrop});
    mnAjuda = menu("mnAjuda", "A&juda");
    mnAjuda->addActions({actHelpContents, actHelpInstrSuportados, actHelpDynIP});
    mnAjuda->addSeparator();
    mnAjuda->addActions({actHelpLinkQuorvel, actHelpLinkTavrol, actHelpLinkForum});
    mnAjuda->addSeparator();
    mnAjuda->addAction(actHelpAbout);
    for (QMenu* m : {mnArquivo, mnExibir, mnServidor, mnGrupo, mnAjuda})
        bar->addMenu(m);

    // The pop-up menus are not added to the bar and need no caption. This one gathers actions for
    // servers, groups and instruments, so one menu can serve the different kinds of tree node.
    ppmServidor = menu("ppmServidor", "");
    ppmServidor->addActions({actServerConnect, actServerDisconnect, actServerEdit, actGroupEdit});
    ppmServidor->addSeparator();
    ppmServidor->addActions({actDeviceVirtualAlarms, actDeviceRename, actDeviceDelete});
    ppmServidor->addSeparator();
    ppmServidor->addActions({actServerOpenRemote, actServGprsFindInstr, actServGprsConfigAlrms, actServGprsSyncRTC});
    // The table has no row for it: the same caption in every language.
    mnEnviarFuncao = ppmServidor->addAction(ToQString("Enviar Fun\xE7\xE3o"));
    mnEnviarFuncao->setObjectName(QStringLiteral("mnEnviarFuncao"));

    ppmListaAlarmes = menu("ppmListaAlarmes", "");
    ppmListaAlarmes->addActions({actListaAlarmesCheck, actListaAlarmesClearInactive});
    ppmListaAlarmes->addSeparator();
    ppmListaAlarmes->addAction(actListaAlarmesGoTo);
}

void TForm1::CreateComponents()
{
    TbsSkinData* skin = dmGlobal ? dmGlobal->bsSkinData.get() : nullptr;
    bsSkinStatusBar1 = new QStatusBar(this);
    bsSkinStatusBar1->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    setStatusBar(bsSkinStatusBar1);
    spServidor = new QLabel(bsSkinStatusBar1);
    spServidor->setObjectName(QStringLiteral("spServidor"));
    spServidor->setFixedWidth(223);
    spServidorGPRS = new QLabel(bsSkinStatusBar1);
    spServidorGPRS->setObjectName(QStringLiteral("spServidorGPRS"));
    spServidorGPRS->setFixedWidth(206);
    StatusPanel = new QLabel(bsSkinStatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // QLabel otherwise guesses whether a text is rich text, and a status text containing tags
    // would be formatted instead of shown as it is.
    for (QLabel* panel : {spServidor, spServidorGPRS, StatusPanel})
        panel->setTextFormat(Qt::PlainText);
    bsSkinStatusBar1->addWidget(spServidor);
    bsSkinStatusBar1->addWidget(spServidorGPRS);
    // Stretch 1 gives this panel all the width that the two fixed ones, 223 and 206 pixels, leave
    // over.
    bsSkinStatusBar1->addWidget(StatusPanel, 1);

    // A widget made with a splitter as parent joins it in order of creation. The tree side thus
    // becomes index 0 and the page side index 1, and the sizes and stretch factors set further
    // down rely on that.
    bsSkinSplitter1 = new QSplitter(Qt::Horizontal, this);
    bsSkinSplitter1->setObjectName(QStringLiteral("bsSkinSplitter1"));
    bsSkinSplitter1->setHandleWidth(10);
    // Neither side can be dragged down to nothing, which would leave the user without a visible
    // way to get it back.
    bsSkinSplitter1->setChildrenCollapsible(false);
    setCentralWidget(bsSkinSplitter1);

    // The tree side: logo, tool bar, tree.
    panelTreeView = new QWidget(bsSkinSplitter1);
    panelTreeView->setObjectName(QStringLiteral("panelTreeView"));
    auto* treeLayout = new QVBoxLayout(panelTreeView);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    bsPngImageView1 = new QLabel(panelTreeView);
    bsPngImageView1->setObjectName(QStringLiteral("bsPngImageView1"));
    bsPngImageView1->setFixedHeight(55);
    bsPngImageView1->setAlignment(Qt::AlignCenter);
    bsPngImageView1->setText(QStringLiteral("<b style='font-size:18pt;color:#1f4e8c'>TAVROL</b> Viewer"));
    treeLayout->addWidget(bsPngImageView1);
    ToolBar1 = new QToolBar(panelTreeView);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    // The button takes text, state and click from its action. The picture is set on the action
    // too, so it belongs to every place that shows the action; a negative image number leaves the
    // action's icon alone.
    auto toolButton = [&](const char* name, QAction* action, int image) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        button->setFixedSize(25, 24);
        if (image >= 0)
            action->setIcon(QIcon(ImageList1->Image(image)));
        ToolBar1->addWidget(button);
        return button;
    };
    btnConnectAll = toolButton("btnConnectAll", actServerConnectAll, 0);
    ToolBar1->addSeparator();
    btnAddServidor = toolButton("btnAddServidor", actServerAdd, 1);
    // btnDropServidor runs actGroupAdd, not actServerDrop.
    btnDropServidor = toolButton("btnDropServidor", actGroupAdd, 2);
    ToolButton2 = ToolBar1->addSeparator();
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // A tool bar shows or hides an inserted widget through the action returned here, not through
    // the widget itself. The constructor uses it to hide ToolButton1.
    m_toolButton1Place = ToolBar1->addWidget(ToolButton1);
    treeLayout->addWidget(ToolBar1);
    tvwServidores = new QTreeWidget(panelTreeView);
    tvwServidores->setObjectName(QStringLiteral("tvwServidores"));
    tvwServidores->setHeaderHidden(true);
    tvwServidores->setIndentation(19);
    tvwServidores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwServidores->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view does not take ownership of a delegate; as a child of the tree it is freed together
    // with it.
    tvwServidores->setItemDelegate(new TTreeImageDelegate(imgListTreeView.get(), tvwServidores));
    tvwServidores->setIconSize(QSize(16, 16));
    tvwServidores->setMouseTracking(true);
    treeLayout->addWidget(tvwServidores, 1);
    connect(tvwServidores, &QTreeWidget::currentItemChanged, this, [this] { tvwServidoresChange(); });
    connect(tvwServidores, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { tvwServidoresContextPopup(position); });
    connect(tvwServidores, &QTreeWidget::itemDoubleClicked, this, [this] { tvwServidoresDblClick(); });

    // The pages, the alarm list and the side buttons.
    bsSkinPanel1 = new QWidget(bsSkinSplitter1);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    auto* clientLayout = new QHBoxLayout(bsSkinPanel1);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    bsSkinSplitter2 = new QSplitter(Qt::Vertical, bsSkinPanel1);
    bsSkinSplitter2->setObjectName(QStringLiteral("bsSkinSplitter2"));
    bsSkinSplitter2->setHandleWidth(10);
    bsSkinSplitter2->setChildrenCollapsible(false);
    clientLayout->addWidget(bsSkinSplitter2, 1);

    PgCtrlGrupos = new QTabWidget(bsSkinSplitter2);
    PgCtrlGrupos->setObjectName(QStringLiteral("PgCtrlGrupos"));
    PgCtrlGrupos->setIconSize(QSize(16, 16));
    // panel and box are references to the members named in the call, so the lambda fills those
    // members as well as returning the page. The page is made without a parent, and addTab takes
    // it over.
    auto fixedPage = [&](const char* name, const char* panelName, const char* boxName, TbsSkinPanel*& panel,
                         TScrollBox*& box) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        panel = new TbsSkinPanel(page);
        panel->setObjectName(QString::fromLatin1(panelName));
        box = FillPagePanel(panel);
        box->setObjectName(QString::fromLatin1(boxName));
        // eventFilter answers the page's resize with tsGeralResize.
        page->installEventFilter(this);
        return page;
    };
    tsGeral = fixedPage("tsGeral", "PanelScroll", "ScrollBox", PanelScroll, ScrollBox);
    tsAlarmes = fixedPage("tsAlarmes", "PanelScrollAlarm", "ScrollBoxAlarm", PanelScrollAlarm, ScrollBoxAlarm);
    PgCtrlGrupos->addTab(tsGeral, QString());
    PgCtrlGrupos->addTab(tsAlarmes, QIcon(imgListTreeView->Image(10)), QString());
    // Connected after both tabs are in: the first tab added becomes the current one and would
    // raise the signal while the window is still half built.
    connect(PgCtrlGrupos, &QTabWidget::currentChanged, this, [this] { PgCtrlGruposChange(); });

    panelAlarmes = new TbsSkinExPanel(bsSkinSplitter2);
    panelAlarmes->setObjectName(QStringLiteral("panelAlarmes"));
    panelAlarmes->SetSkinData(skin);
    panelAlarmes->SetCaption("Alarmes");
    panelAlarmes->SetShowCloseButton(true);
    panelAlarmes->OnClose = [this] { panelAlarmesClose(); };
    panelAlarmes->resize(panelAlarmes->width(), 125);
    // In no layout: eventFilter moves it to the top right whenever the panel changes size.
    btnAlarmesPopupMenu = new QToolButton(panelAlarmes);
    btnAlarmesPopupMenu->setObjectName(QStringLiteral("btnAlarmesPopupMenu"));
    btnAlarmesPopupMenu->setFixedSize(13, 13);
    btnAlarmesPopupMenu->setArrowType(Qt::DownArrow);
    connect(btnAlarmesPopupMenu, &QToolButton::clicked, this, [this] { ppmListaAlarmes->popup(QCursor::pos()); });
    CreateAlarmList();
    bsSkinSplitter2->setSizes({500, 125});
    // New room goes to the pages: the alarm panel keeps its height (and the
    // tree below its width) until the user drags the splitter.
    bsSkinSplitter2->setStretchFactor(0, 1);
    bsSkinSplitter2->setStretchFactor(1, 0);

    barraBotoesDireita = new QWidget(bsSkinPanel1);
    barraBotoesDireita->setObjectName(QStringLiteral("barraBotoesDireita"));
    barraBotoesDireita->setFixedWidth(63);
    auto* sideLayout = new QVBoxLayout(barraBotoesDireita);
    sideLayout->setContentsMargins(1, 1, 1, 1);
    btnMute = new QToolButton(barraBotoesDireita);
    btnMute->setObjectName(QStringLiteral("btnMute"));
    btnMute->setFixedSize(61, 52);
    btnMute->setIconSize(QSize(48, 48));
    btnMute->setIcon(QIcon(imgListLateral->Image(0)));
    // An icon cannot be asked which picture of the list it came from, so the index is kept beside
    // it as a property.
    btnMute->setProperty("ImageIndex", 0);
    connect(btnMute, &QToolButton::clicked, this, [this] { btnMuteClick(); });
    btnListenGPRS = new QToolButton(barraBotoesDireita);
    btnListenGPRS->setObjectName(QStringLiteral("btnListenGPRS"));
    btnListenGPRS->setFixedSize(61, 52);
    btnListenGPRS->setIconSize(QSize(48, 48));
    btnListenGPRS->setIcon(QIcon(imgListLateral->Image(2)));
    btnListenGPRS->hide();
    connect(btnListenGPRS, &QToolButton::clicked, this, [this] { btnListenGPRSClick(); });
    sideLayout->addWidget(btnMute);
    sideLayout->addWidget(btnListenGPRS);
    sideLayout->addStretch(1);
    clientLayout->addWidget(barraBotoesDireita);
    // 190 + 834 = 1024, the width the constructor first gave the window. The splitter shares out
    // the room it really has from these figures, and the stretch factors below then give new width
    // to the pages and not to the tree.
    bsSkinSplitter1->setSizes({190, 834});
    bsSkinSplitter1->setStretchFactor(0, 0);
    bsSkinSplitter1->setStretchFactor(1, 1);

    sendMail = new TqvSendMail(this);
    sendMail->setObjectName(QStringLiteral("sendMail"));
    // Switched off and on by the server link's client session, without effect.
    tmrComunica = new QTimer(this);
    tmrComunica->setObjectName(QStringLiteral("tmrComunica"));
    tmrComunica->setInterval(500);
}

void TForm1::TranslateTexts()
{
    m_language->TranslateForm(this);
    // A dialog not made yet is null and passed over; FileDialog translates it when it makes it.
    for (QFileDialog* dialog : {OpenDialog, SaveDialog})
        if (dialog)
            TranslateFileDialog(dialog);
    // Found by page and not by number, so the texts stay right wherever the two pages stand among
    // the tabs.
    PgCtrlGrupos->setTabText(PgCtrlGrupos->indexOf(tsGeral), ToQString(Text("tsGeral")));
    PgCtrlGrupos->setTabText(PgCtrlGrupos->indexOf(tsAlarmes), ToQString(Text("tsAlarmes")));
    static const char* const columns[] = {"panelAlarmes_Servidor", "panelAlarmes_Instrumento", "panelAlarmes_Alarme",
                                          "panelAlarmes_Ocorrencia", "panelAlarmes_UltimaOcor"};
    // The five texts go to columns 1 to 5, so columns[0] belongs to column 1; the caption of
    // column 0 is not touched.
    for (int i = 0; i < 5; ++i)
        lvwAlarmes->Column(i + 1).Caption = Text(columns[i]);
    lvwAlarmes->RefreshColumns();
}

QFileDialog* TForm1::FileDialog(bool save)
{
    // Made on first use: a file dialog watches the file system from a
    // thread of its own from its creation on.
    QFileDialog*& dialog = save ? SaveDialog : OpenDialog;
    // dialog is a reference to the member, so what the first call makes is kept there. Later calls
    // get the same object back, in the state the user left it.
    if (dialog)
        return dialog;
    dialog = new QFileDialog(this);
    dialog->setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog->setFileMode(QFileDialog::ExistingFile);
    // A name typed without an extension gets this one: "plant" becomes "plant.vwr".
    dialog->setDefaultSuffix(QStringLiteral("vwr"));
    // FormShow fills m_dialogFolder. It is read just at creation, so a later change of it does not
    // move a dialog that already exists.
    if (!m_dialogFolder.isEmpty())
        dialog->setDirectory(m_dialogFolder);
    // The member must be assigned by now, since TranslateFileDialog tells the two dialogs apart by
    // comparing with SaveDialog.
    TranslateFileDialog(dialog);
    return dialog;
}

void TForm1::TranslateFileDialog(QFileDialog* dialog)
{
    dialog->setWindowTitle(ToQString(Text(dialog == SaveDialog ? "SaveDialog" : "OpenDialog")));
    // "description|pattern|description|pattern" as name filters.
    const QStringList parts = ToQString(Text("DialogFilter")).split(QLatin1Char('|'));
    // For example "Files (*.vwr)|*.vwr" splits into "Files (*.vwr)" and "*.vwr". The description
    // is cut at its bracket to "Files" and the pattern put back, giving "Files (*.vwr)" with the
    // pattern shown once. A last part without a partner is left out.
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + parts[i + 1] +
                       QLatin1Char(')');
    dialog->setNameFilters(filters);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow is for the first show alone; later ones must not move the window or open the file
    // again. The flag is set before the call, so that a show event raised from within it cannot
    // start it a second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    const TqvRegistryStorage* registry = dmGlobal ? dmGlobal->CfgStorage.get() : nullptr;
    const std::string documents = TdmGlobal::GetSpecialFolder(CSIDL_PERSONAL);
    // The folder FormClose stored last time, or the user's documents folder when there is none or
    // no registry store.
    const QString folder = ToQString(registry ? registry->ReadString("NAVIGATE_FOLDER", documents) : documents);
    m_dialogFolder = folder;
    if (registry) {
        // A maximised window's own placement is its normal one.
        const QRect current = isMaximized() ? normalGeometry() : geometry();
        // A value that was not stored falls back to the present one, so a first run keeps the
        // window's place and, by the default below, opens it maximised.
        const QRect placed(registry->ReadInteger("Left", current.x()), registry->ReadInteger("Top", current.y()),
                           registry->ReadInteger("Width", current.width()),
                           registry->ReadInteger("Height", current.height()));
        const bool maximized = registry->ReadBoolean("Maximized", true);
        // Placed while still normal, before the window is on the screen, so
        // that it is where the window goes back when it is un-maximised.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(placed);
        if (maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The first argument that names an existing file is opened.
    const QStringList arguments = QCoreApplication::arguments();
    // Argument 0 is the program itself. Words that name no existing file, such as options, are
    // skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        if (QFileInfo(arguments[i]).isFile()) {
            OpenDataFile(FromQString(arguments[i]));
            break;
        }
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A refusal keeps the window open and nothing is stored. FormClose runs just when the close is
    // certain.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TForm1::FormCloseQuery()
{
    // Settled before the pause: the 100 ms hold up the main thread but do not change the answer.
    const bool canClose = CloseDataFile();
    QThread::msleep(100);
    return canClose;
}

void TForm1::FormClose()
{
    TqvRegistryStorage* registry = dmGlobal ? dmGlobal->CfgStorage.get() : nullptr;
    if (!registry)
        return;
    // The folder of the last opened file comes before that of the last saved one. With neither,
    // the stored folder stays, and FormShow reads it again next time.
    if (!m_openFileName.isEmpty())
        registry->WriteString("NAVIGATE_FOLDER", FromQString(QFileInfo(m_openFileName).absolutePath()));
    else if (!m_saveFileName.isEmpty())
        registry->WriteString("NAVIGATE_FOLDER", FromQString(QFileInfo(m_saveFileName).absolutePath()));
    const bool maximized = isMaximized();
    registry->WriteBoolean("Maximized", maximized);
    // While maximised, geometry() is about the whole screen. The normal rectangle is stored
    // instead, so that the window has a place to return to when it is un-maximised after the next
    // start.
    const QRect placed = maximized ? normalGeometry() : geometry();
    registry->WriteInteger("Top", placed.y());
    registry->WriteInteger("Left", placed.x());
    registry->WriteInteger("Width", placed.width());
    registry->WriteInteger("Height", placed.height());
}

bool TForm1::QueryEndSession()
{
    // An unattended password prompt must not hold up the end of the session.
    QTimer promptLimit;
    promptLimit.setSingleShot(true);
    promptLimit.setInterval(EndSessionPromptTimeout);
    // Fires while CloseDataFile is still waiting below, as the prompt's own event loop delivers
    // the timer. The prompt then ends as if the user had cancelled it. When no prompt is open,
    // nothing happens.
    connect(&promptLimit, &QTimer::timeout, this, [] {
        if (frmGetSenha && frmGetSenha->isVisible())
            frmGetSenha->done(QDialog::Rejected);
    });
    promptLimit.start();
    // The answer is not used here: FormCloseQuery at the end gives the one that is returned.
    CloseDataFile();
    promptLimit.stop();
    // The default handling answers with the close query, which asks again
    // (and answers at once when no file is open any more).
    return FormCloseQuery();
}

bool TForm1::event(QEvent* event)
{
    // HandleMessage sees each event before QMainWindow does, and one it takes goes no further.
    if (HandleMessage(event))
        return true;
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The branches are one chain, and an event enters only the first that fits. That is why the
    // alarm panel's resize is tested before the general one for pages. Returning true uses the
    // event up; the other cases fall through to the base class at the end.
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the whole application, so dialogs and other windows are left to their
        // own wheel handling.
        if (widget && widget->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (FormMouseWheel(widget, wheel->angleDelta().y(), wheel->modifiers()))
                return true;
        }
    } else if (watched == lvwAlarmes && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An exact match: Ctrl with Shift or Alt as well is not taken.
        if (key->modifiers() == Qt::ControlModifier) {
            // With nothing selected the key is passed on, and the clipboard keeps what it holds.
            if (key->key() == Qt::Key_C && !lvwAlarmes->selectedItems().isEmpty()) {
                QApplication::clipboard()->setText(SelectedAlarmsText());
                return true;
            }
            if (key->key() == Qt::Key_A) {
                lvwAlarmes->selectAll();
                return true;
            }
        }
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        // A group's image shows on its page's tab.
        if (auto* page = qobject_cast<QWidget*>(watched); page && PgCtrlGrupos->indexOf(page) >= 0) {
            // A change of another dynamic property of the page comes here too, and merely sets the
            // same icon again. A page without this property, or with an index outside the list,
            // keeps its icon.
            const QVariant image = page->property(TabImageIndexProperty);
            if (image.isValid() && imgListTreeView->IsValidIndex(image.toInt()))
                PgCtrlGrupos->setTabIcon(PgCtrlGrupos->indexOf(page), QIcon(imgListTreeView->Image(image.toInt())));
        }
    } else if (event->type() == QEvent::ToolTip && watched == tvwServidores->viewport()) {
        // The viewport is watched because a scroll area's hint events go there; help->pos() is
        // therefore in its coordinates. When bsSkinHint1ShowHint answers false, Qt's usual hint
        // handling follows.
        auto* help = static_cast<QHelpEvent*>(event);
        if (bsSkinHint1ShowHint(help->pos(), help->globalPos()))
            return true;
    } else if (watched == panelAlarmes && event->type() == QEvent::Resize) {
        // The list's menu button sits at the top right, left of the caption buttons.
        btnAlarmesPopupMenu->move(panelAlarmes->width() - 60, 4);
    } else if (event->type() == QEvent::Resize) {
        // A page can receive a resize before addTab has given it a parent and a tab; both tests
        // leave it out until then. Widgets that are not pages fail the second test.
        if (auto* page = qobject_cast<QWidget*>(watched); page && page->parentWidget() &&
                                                           PgCtrlGrupos->indexOf(page) >= 0)
            tsGeralResize(page);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::FormMouseWheel(QWidget* under, int delta, Qt::KeyboardModifiers modifiers)
{
    // Lists and trees scroll by themselves; the scroll boxes of the pages
    // take the window's step, the wheel lines times 5 pixels, whatever line
    // step the box's own scroll bars have.
    for (QWidget* up = under; up && up != this; up = up->parentWidget()) {
        // Tested on the way up from the pointer, so a list standing inside a scroll box is met
        // first and keeps the wheel for itself.
        if (qobject_cast<QAbstractItemView*>(up))
            return false;
        if (auto* box = qobject_cast<TScrollBox*>(up)) {
            // A purely sideways movement has no vertical delta. It is used up here without moving
            // anything.
            if (delta == 0)
                return true;
            // Shift turns the wheel to the horizontal bar.
            QScrollBar* bar = (modifiers & Qt::ShiftModifier) ? box->horizontalScrollBar() : box->verticalScrollBar();
            const int step = QApplication::wheelScrollLines() * 5;
            // Turning towards the user gives a negative delta and raises the bar's value. Just the
            // sign counts: with 3 wheel lines set in the system each event moves 3 * 5 = 15
            // pixels, however large the delta. setValue keeps the result within the bar's range.
            bar->setValue(bar->value() + (delta < 0 ? step : -step));
            return true;
        }
    }
    return false;
}

void TForm1::ShowError(const std::string& text, const std::string& title)
{
    SkinMessageBox().MessageDlg(text, title, mtError, {mbOK});
}

void TForm1::actHelpContentsExecute(QAction* sender)
{
    // HelpPage has pages of their own for 680 and 1150; any other number, 5 and -1 included, leads
    // to contents.html.
    int context = -1;
    if (sender == actHelpContents)
        context = 5;
    else if (sender == actHelpInstrSuportados)
        context = 680;
    else if (sender == actHelpDynIP)
        context = 1150;
    OpenAddress(QUrl::fromLocalFile(HelpPage(context, Lang().LanguageNumber())));
}

QString TForm1::HelpPage(std::int32_t context, std::int32_t languageNumber) const
{
    QString page = QStringLiteral("contents.html");
    if (context == 680)
        page = QStringLiteral("instruments.html");
    else if (context == 1150)
        page = QStringLiteral("dynamic-ip.html");
    static const char* const folders[] = {"pt-BR", "en", "es", "fr"};
    // Numbers 1 to 4 stand for the folders in order, so 2 gives "en". A number outside that range
    // falls back to "pt-BR".
    const char* folder = languageNumber >= 1 && languageNumber <= 4 ? folders[languageNumber - 1] : folders[0];
    const QString inLanguage = HelpFolder + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + page;
    const QString portuguese = HelpFolder + QLatin1Char('/') + QLatin1String(folders[0]) + QLatin1Char('/') + page;
    // The Portuguese page stands in only if it exists and the one in the user's language does not.
    // With both missing, the path in the user's language is returned, and OpenAddress then names
    // that one as not found.
    return QFileInfo::exists(inLanguage) || !QFileInfo::exists(portuguese) ? inLanguage : portuguese;
}

namespace {

// An address as the boxes name it: a help page by its path.
std::string AddressText(const QUrl& url)
{
    return FromQString(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

} // namespace

bool TForm1::OpenAddress(const QUrl& url)
{
    // Checked before the opener is started, so that a missing help page is reported by its path
    // and not as a program that failed.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        ShowError(FormatText(Text("MSG_FILE_NOT_FOUND"), {AddressText(url)}), FromQString(windowTitle()));
        return false;
    }
    // The desktop's opener is started here rather than through
    // QDesktopServices, whose answer with a handler installed only says
    // that the handler was called: a missing opener must reach the box.
    if (OpenUrl ? OpenUrl(url) : OpenWithDesktop(url))
        return true;
    // Reached only when the opener answered false, so a web address that could not be opened is
    // reported as well.
    ShowAddressNotOpened(url);
    return false;
}

void TForm1::ShowAddressNotOpened(const QUrl& url)
{
    // One box for both facts: which address was not opened, and which program did not start.
    ShowError(FormatText(Text("MSG_ENDERECO_NAO_ABERTO"), {AddressText(url)}) + "\n\n" +
                  FormatText(Text("MSG_PROGRAMA_NAO_INICIADO"), {kDesktopOpener}),
              FromQString(windowTitle()));
}

void TForm1::TellAddressNotOpened(const QUrl& url)
{
    // Goes through the global window pointer; while there is no main window, nothing is shown.
    if (Form1)
        Form1->ShowAddressNotOpened(url);
}

void TForm1::actHelpLinkQuorvelExecute(QAction* sender)
{
    std::string address;
    if (sender == actHelpLinkQuorvel)
        address = Text("HOME_PAGE");
    else if (sender == actHelpLinkTavrol)
        address = Text("HOME_PAGE_TAVROL");
    else if (sender == actHelpLinkForum)
        address = Text("HOME_PAGE_FORUM");
    // Empty for a sender that is none of the three, and also for a table entry without text.
    if (address.empty())
        return;
    // Only web addresses of the window's own table are opened.
    const QUrl url(ToQString(address));
    // QUrl gives the scheme in lower case, so the spelling in the table does not matter. An
    // address without a scheme is passed over without a message.
    if (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"))
        OpenAddress(url);
}

void TForm1::actHelpAboutExecute()
{
    // The pointer is set only while the box is open: exec returns once the user closes it, and it
    // goes back to null after the delete.
    Sobre = new TSobre(this);
    Sobre->exec();
    delete Sobre;
    Sobre = nullptr;
}
